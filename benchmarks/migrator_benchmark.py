#!/usr/bin/env python3
"""Times ReprisePrefs against `reg copy /s` of the same registry tree, and ReprisePrefs on that
tree against a tree twice its size, all as whole processes under Wine, in alternating rounds.

Usage: migrator_benchmark.py <wine64> <ReprisePrefs.exe> <work folder> <rounds>
Runs in the Wine prefix named by WINEPREFIX, whose wineserver must stay alive between steps, and
leaves HKCU\\Software\\ORVE empty; it refuses any prefix but the throwaway one THROWAWAY_WINE_PREFIX
names.
"""
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ORVE = r"HKCU\Software\ORVE"
SOURCE = ORVE + r"\Fambrelune2021"
TARGET = ORVE + r"\Fambrelune2022"
COPY = ORVE + r"\Copie"
# The tree is one lot; twice the tree is a second lot of the same shape beside it, added for the
# rounds that need it and removed after, so that all three timings can take turns.
FIRST_LOT = r"\Lot1"
SECOND_LOT = r"\Lot2"
GROUPS = 100
KEYS_PER_GROUP = 100
VALUES_PER_KEY = 10


def escaped(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def expandable(text):
    data = (text + "\0").encode("utf-16-le")
    return "hex(2):" + ",".join(f"{byte:02x}" for byte in data)


def key_values(number):
    """The ten values of one key: five texts, four numbers, and one that is now and then an
    expandable text or a name the migrator leaves behind."""
    lines = []
    for index in range(5):
        text = "Réglage %d.%d de l'utilisateur, C:\\Données\\Projet %d" % (number, index, number)
        lines.append('"Texte%d"="%s"' % (index, escaped(text)))
    for index in range(4):
        lines.append('"Nombre%d"=dword:%08x' % (index, (number * 7 + index) & 0xFFFFFFFF))
    if number % 50 == 0:
        lines.append('"Chemin"=' + expandable("%%USERPROFILE%%\\Documents\\Projet %d" % number))
    elif number % 50 == 25:
        lines.append('"IntervalVerifMAJ"=dword:%08x' % number)
    else:
        lines.append('"Libelle"="%s"' % escaped("Libellé %d" % number))
    return lines


def write_lot(path, lot):
    """A file for `regedit /s`: UTF-16LE with its byte order mark, as regedit exports them."""
    root = "HKEY_CURRENT_USER" + SOURCE[len("HKCU") :] + lot
    lines = ["Windows Registry Editor Version 5.00", "", "[%s]" % root, ""]
    for group in range(GROUPS):
        group_key = "%s\\Groupe%03d" % (root, group)
        lines += ["[%s]" % group_key, ""]
        for key in range(KEYS_PER_GROUP):
            lines.append("[%s\\Cle%02d]" % (group_key, key))
            lines += key_values(group * KEYS_PER_GROUP + key)
            lines.append("")
    path.write_bytes(("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def windows_path(path):
    return "Z:" + str(path.resolve()).replace("/", "\\")


def describe_tree(lots):
    keys = lots * (1 + GROUPS + GROUPS * KEYS_PER_GROUP)
    return "%d keys, %d values" % (keys, lots * GROUPS * KEYS_PER_GROUP * VALUES_PER_KEY)


class Wine:
    def __init__(self, wine64):
        self.wine64 = wine64
        # A failing program's error box then fails at once instead of waiting for a click.
        self.environment = {name: value for name, value in os.environ.items() if name != "DISPLAY"}

    def run(self, *arguments, check=True):
        return subprocess.run(
            [self.wine64, *arguments],
            env=self.environment,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            check=check,
        )

    def seconds(self, *arguments):
        start = time.perf_counter()
        self.run(*arguments)
        return time.perf_counter() - start

    def delete_key(self, key):
        self.run("reg", "delete", key, "/f", check=False)

    def check_copied(self, root, lot, what):
        # Guards against timing a run that stopped early: the lot's last key is written last.
        last_key = "%s%s\\Groupe%03d\\Cle%02d" % (root, lot, GROUPS - 1, KEYS_PER_GROUP - 1)
        if self.run("reg", "query", last_key, "/v", "Texte4", check=False).returncode != 0:
            sys.exit("%s did not copy the whole tree" % what)


def refuse_outside_throwaway_prefix():
    # It deletes HKCU\Software\ORVE: never in a prefix that holds a user's own settings.
    prefix = os.environ.get("WINEPREFIX", "").rstrip("/")
    throwaway = os.environ.get("THROWAWAY_WINE_PREFIX", "").rstrip("/")
    if not throwaway or prefix != throwaway:
        sys.exit(
            "Refusing to run: the benchmark deletes %s, so it runs only in the throwaway Wine prefix that "
            "THROWAWAY_WINE_PREFIX names and WINEPREFIX selects (scripts/bench makes one)." % ORVE
        )


def main():
    refuse_outside_throwaway_prefix()
    wine64, migrator, work, rounds = sys.argv[1], sys.argv[2], Path(sys.argv[3]), int(sys.argv[4])
    wine = Wine(wine64)
    work.mkdir(parents=True, exist_ok=True)
    first_lot_file, second_lot_file = work / "lot1.reg", work / "lot2.reg"
    write_lot(first_lot_file, FIRST_LOT)
    write_lot(second_lot_file, SECOND_LOT)

    wine.delete_key(ORVE)
    print("Seeding %s: %s" % (SOURCE, describe_tree(1)), flush=True)
    print("  regedit /s took %.2f s" % wine.seconds("regedit", "/s", windows_path(first_lot_file)), flush=True)

    # Each timed run starts from an empty target and leaves nothing behind, so that every run
    # meets a registry of the same size.
    def time_into_empty_key(key, arguments, last_lot, what):
        wine.delete_key(key)
        elapsed = wine.seconds(*arguments)
        wine.check_copied(key, last_lot, what)
        wine.delete_key(key)
        return elapsed

    def time_migrator():
        return time_into_empty_key(TARGET, [migrator], FIRST_LOT, "ReprisePrefs")

    def time_reg_copy():
        return time_into_empty_key(COPY, ["reg", "copy", SOURCE, COPY, "/s", "/f"], FIRST_LOT, "reg copy")

    def time_migrator_on_twice_the_tree():
        wine.run("regedit", "/s", windows_path(second_lot_file))
        elapsed = time_into_empty_key(TARGET, [migrator], SECOND_LOT, "ReprisePrefs")
        wine.delete_key(SOURCE + SECOND_LOT)
        return elapsed

    times = {"single": [], "copy": [], "double": []}
    steps = [("single", time_migrator), ("copy", time_reg_copy), ("double", time_migrator_on_twice_the_tree)]
    for round_number in range(rounds):
        # Taking turns at going first spreads any drift of the machine's speed over all three.
        for name, step in steps if round_number % 2 == 0 else reversed(steps):
            times[name].append(step())
        print(
            "  round %d: ReprisePrefs %.2f s, reg copy %.2f s, ReprisePrefs on twice the tree %.2f s"
            % (round_number + 1, times["single"][-1], times["copy"][-1], times["double"][-1]),
            flush=True,
        )
    wine.delete_key(ORVE)

    single, copy, double = (statistics.median(times[name]) for name in ("single", "copy", "double"))
    print("Settings migration, %s (twice: %s), %d rounds" % (describe_tree(1), describe_tree(2), rounds))
    print("  ReprisePrefs median             %7.2f s" % single)
    print("  reg copy /s median              %7.2f s" % copy)
    print("  ratio ReprisePrefs / reg copy   %7.3f (target at most 1.0)" % (single / copy))
    print("  ReprisePrefs, twice the tree    %7.2f s" % double)
    print("  ratio twice / once              %7.3f (target at most 2.2)" % (double / single))


if __name__ == "__main__":
    main()
