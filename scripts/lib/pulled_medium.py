"""The launcher's medium pulled out of the running emulated 32-bit PC, and the machine's power cut,
at chosen and seeded random moments of the launcher's write-back of a large settings file.

The stick is a USB disk of the emulated PC, its image a file here. Each run starts from the same
populated image: the launcher finds its remembered folder stale, searches the stick, starts the
program and writes the folder it found back. A pull removes the USB device through the emulator's
monitor (QMP device_del); a cut kills the emulator. Afterwards the image is checked here
(fsck.vfat -n or fsck.exfat -n) and its settings file read back: it must hold its old bytes or the
complete new content, unless the file system itself was left damaged, which is reported with the
damage. The launcher must end by itself, with no box, after every pull.

Run by scripts/test-pulls, which passes the emulated machine's command line after "--".
"""

import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SETTINGS = "Fambrelune.ini"
ROOT_NAMES = {"Outils", "Fambrélune", SETTINGS}
READY_LIMIT = 600
RUN_LIMIT = 120

# The chosen moments of a pull: a step of the write-back as the guest's watcher reports it, then a
# part of the time the run left alone took from that step to the next.
# The copy is created, written in one call that returns once its bytes are on the stick (sync),
# read back through the profile functions and renamed over the settings file.
CHOSEN_PULLS = [
    ("CREATE", 0.0),  # the copy just made, still empty
    ("CREATE", 0.33),  # its bytes partly on the stick
    ("CREATE", 0.67),
    ("MODIFY", 0.0),  # written, not yet read back
    ("MODIFY", 0.5),  # being read back
    ("MODIFY", 0.9),
    ("MODIFY", 0.97),  # about to be renamed
    ("MODIFY", 1.0),  # being renamed
    ("MOVED_TO", 0.0),  # just renamed over the settings file
    ("ended", 0.0),  # the launcher has ended
]


class Guest:
    """The emulated machine: its monitor (QMP) and the guest's control line (second serial port)."""

    def __init__(self, command, work, devices=()):
        self.monitor_path = os.path.join(work, "monitor.sock")
        self.control_path = os.path.join(work, "control.sock")
        for path in (self.monitor_path, self.control_path):
            if os.path.exists(path):
                os.remove(path)
        command = command + [
            "-device", "qemu-xhci,id=xhci",
            "-qmp", "unix:%s,server=on,wait=off" % self.monitor_path,
            "-chardev", "socket,id=control,path=%s,server=on,wait=off" % self.control_path,
            "-serial", "chardev:control",
        ] + list(devices)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL)
        self.monitor = self._connect(self.monitor_path)
        self.monitor_buffer = b""
        self.events = []
        self._monitor_read()  # the greeting
        self.ask("qmp_capabilities")
        self.control = self._connect(self.control_path)
        self.control_buffer = b""
        self.stick_number = 0

    def _connect(self, path):
        deadline = time.monotonic() + 30
        while True:
            try:
                connection = socket.socket(socket.AF_UNIX)
                connection.connect(path)
                return connection
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("the emulated machine's socket %s did not open" % path)
                time.sleep(0.1)

    def _monitor_read(self):
        while b"\n" not in self.monitor_buffer:
            data = self.monitor.recv(65536)
            if not data:
                raise RuntimeError("the emulator's monitor closed")
            self.monitor_buffer += data
        line, self.monitor_buffer = self.monitor_buffer.split(b"\n", 1)
        return json.loads(line)

    def ask(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.monitor.sendall(json.dumps(message).encode() + b"\n")
        while True:
            reply = self._monitor_read()
            if "event" in reply:
                self.events.append(reply)
            elif "error" in reply:
                raise RuntimeError("%s: %s" % (command, reply["error"].get("desc")))
            else:
                return reply.get("return")

    def attach(self, image):
        """Plugs a USB stick holding the image in."""
        self.stick_number += 1
        drive = "stick%d" % self.stick_number
        self.ask("human-monitor-command",
                 **{"command-line": "drive_add 0 if=none,id=%s,file=%s,format=raw,cache=writethrough" % (drive, image)})
        self.ask("device_add", driver="usb-storage", bus="xhci.0", drive=drive, id=drive + "-device")

    def pull(self):
        """Pulls the stick out and waits until the emulator has let go of its image."""
        device = "stick%d-device" % self.stick_number
        self.ask("device_del", id=device)
        deadline = time.monotonic() + 30
        self.monitor.settimeout(1)
        try:
            while time.monotonic() < deadline:
                if any(e["event"] == "DEVICE_DELETED" and e.get("data", {}).get("device") == device
                       for e in self.events):
                    return
                try:
                    reply = self._monitor_read()
                except socket.timeout:
                    continue
                if "event" in reply:
                    self.events.append(reply)
        finally:
            self.monitor.settimeout(None)
        raise RuntimeError("the stick was not removed within 30 s")

    def say(self, line):
        self.control.sendall(line.encode() + b"\n")

    def hear(self, limit):
        """The guest's next line and when it came, or None after `limit` seconds."""
        deadline = time.monotonic() + limit
        while b"\n" not in self.control_buffer:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            self.control.settimeout(remaining)
            try:
                data = self.control.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise RuntimeError("the guest's control line closed")
            self.control_buffer += data
        line, self.control_buffer = self.control_buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace").strip(), time.monotonic()

    def wait_for(self, word, limit):
        while True:
            heard = self.hear(limit)
            if heard is None:
                raise RuntimeError("the guest did not say %r within %d s" % (word, limit))
            if heard[0].split(" ", 1)[0] == word:
                return heard
            if heard[0].startswith("failed"):
                raise RuntimeError("the guest says: " + heard[0])

    def cut(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def end(self):
        self.say("quit")
        try:
            self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.cut()


def write_settings_file(path):
    """A large settings file as a user's medium may hold: the launcher's stale entry first, then
    20,000 entries of other programs in 100 sections, in the ANSI code page with CR LF."""
    lines = ["; réglages du support", "[Fambrelune]", "Executable=E:\\Ancien\\"]
    for section in range(100):
        lines.append("[Section%03d]" % section)
        lines += ["Cle%05d=Valeur numéro %d du réglage" % (key, key) for key in range(section * 200, section * 200 + 200)]
    with open(path, "wb") as settings:
        settings.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def make_blank_image(path, medium):
    with open(path, "wb") as image:
        image.truncate(128 * 1024 * 1024)
    if medium == "fat32":
        subprocess.run(["mkfs.vfat", "-F", "32", "-n", "FAMBRELUNE", path], check=True, stdout=subprocess.DEVNULL)
    else:
        subprocess.run(["mkfs.exfat", "-L", "FAMBRELUNE", path], check=True, stdout=subprocess.DEVNULL)


# What fsck.vfat -n says of any volume that was not unmounted: the dirty bit, which Linux also sets
# in the boot sector's byte 65 (so the backup differs there), and a stale free-cluster hint.
FAT_UNMOUNTED_MARKS = (
    "Dirty bit is set.", "Automatically removing dirty bit.", "There are differences between boot sector and its backup.",
    "This is mostly harmless. Differences: (offset:original/backup)", "65:01/00", "Not automatically fixing this.",
    "Free cluster summary wrong", "Auto-correcting.",
)


def check_file_system(image, medium):
    """What the file system checker finds beyond the marks of a volume not unmounted; empty when none."""
    if medium == "fat32":
        result = subprocess.run(["fsck.vfat", "-n", image], capture_output=True, text=True, errors="replace")
        lines = [line.strip() for line in result.stdout.splitlines()[1:]]
        return [line for line in lines
                if line and line != "Leaving filesystem unchanged." and not line.startswith(image + ":")
                and not any(line.startswith(mark) for mark in FAT_UNMOUNTED_MARKS)]
    result = subprocess.run(["fsck.exfat", "-n", image], capture_output=True, text=True, errors="replace")
    lines = [line.strip() for line in result.stdout.splitlines() if line.strip()]
    found = [line for line in lines if not line.startswith("exfatprogs version") and " clean. " not in line]
    if result.returncode != 0 and not found:
        found = ["fsck.exfat -n exit status %d" % result.returncode]
    return found


class Unreadable(Exception):
    pass


def read_files(image, medium):
    """The settings file's bytes (None when missing) and the root's names, as the host reads the image."""
    if medium == "fat32":
        environment = dict(os.environ, MTOOLS_SKIP_CHECK="1", LC_ALL="C.UTF-8")
        listing = subprocess.run(["mdir", "-b", "-i", image, "::/"], capture_output=True, env=environment)
        if listing.returncode != 0:
            raise Unreadable(listing.stderr.decode("utf-8", "replace").strip())
        names = [line.decode("utf-8", "replace").rstrip("/").split("/")[-1]
                 for line in listing.stdout.splitlines() if line.strip()]
        content = None
        if SETTINGS in names:
            read = subprocess.run(["mtype", "-i", image, "::/" + SETTINGS], capture_output=True, env=environment)
            if read.returncode != 0:
                raise Unreadable(read.stderr.decode("utf-8", "replace").strip())
            content = read.stdout
        return content, names
    folder = tempfile.mkdtemp()
    loop = subprocess.run(["losetup", "-f", "--show", "--read-only", image], capture_output=True, text=True,
                          check=True).stdout.strip()
    try:
        mounted = subprocess.run(["mount.exfat-fuse", "-o", "ro", loop, folder], capture_output=True, text=True)
        if mounted.returncode != 0:
            raise Unreadable((mounted.stderr.strip().splitlines() or ["exit status %d" % mounted.returncode])[-1])
        try:
            names = os.listdir(folder)
            content = None
            if SETTINGS in names:
                with open(os.path.join(folder, SETTINGS), "rb") as settings:
                    content = settings.read()
            return content, names
        finally:
            subprocess.run(["fusermount", "-u", folder], check=False)
    finally:
        subprocess.run(["losetup", "-d", loop], check=False)
        os.rmdir(folder)


def read_back(image, medium):
    """read_files of the image; where the host's reader refuses it, of a copy the checker repaired,
    which is what the medium holds once checked. Also says why the image itself couldn't be read."""
    try:
        return read_files(image, medium) + (None,)
    except Unreadable as refusal:
        repaired = image + ".repaired"
        shutil.copyfile(image, repaired)
        try:
            subprocess.run(["fsck.vfat", "-a", repaired] if medium == "fat32" else ["fsck.exfat", "-y", repaired],
                           capture_output=True)
            return read_files(repaired, medium) + (str(refusal),)
        finally:
            os.remove(repaired)


class Run:
    def __init__(self, series, number, moment):
        self.series, self.number, self.moment = series, number, moment
        self.before = "nothing"  # the write-back's last event before the pull or cut
        self.launcher = "n/a"
        self.damage = []
        self.settings = "?"
        self.leftovers = []

    def judge(self, image, medium, old, new):
        self.damage = check_file_system(image, medium)
        content, names, refusal = read_back(image, medium)
        if refusal is not None:
            self.damage.append("unreadable here before repair (%s)" % refusal)
        self.leftovers = sorted(set(names) - ROOT_NAMES)
        self.settings = ("missing" if content is None else "old" if content == old else "new" if content == new
                         else "mixed (%d bytes)" % len(content))

    def faults(self):
        found = []
        if self.settings not in ("old", "new") and not self.damage:
            found.append("the settings file is %s on a file system that checks clean" % self.settings)
        if self.launcher not in ("n/a", "ended"):
            found.append("the launcher " + self.launcher)
        return found

    def line(self):
        step, delay = self.moment
        return "  %-5s %2d  at %-16s after %-9s launcher %-6s settings %-7s fs %s%s" % (
            self.series, self.number, "%s+%.2fs" % (step, delay), self.before, self.launcher, self.settings,
            "damaged: " + "; ".join(self.damage) if self.damage else "clean",
            "  left: " + ", ".join(self.leftovers) if self.leftovers else "")


def launcher_outcome(ended_line):
    printed = ended_line.split(" ", 1)[1] if " " in ended_line else ""
    if "ran too long" in printed:
        return "hung"
    if "error box" in printed:
        return "box"
    return "ended" if "exit code 0" in printed else "exit: " + printed


class Timeline:
    """When each step of the write-back came in a run left alone."""

    ORDER = ["CREATE", "MODIFY", "MOVED_TO", "ended"]

    def __init__(self):
        self.at = {}

    def note(self, step, when):
        self.at.setdefault(step, when)

    def step_time(self, step):
        """From the step to the next one."""
        following = self.ORDER[self.ORDER.index(step) + 1] if step != "ended" else step
        return self.at[following] - self.at[step]

    def whole_time(self):
        return self.at["ended"] - self.at["CREATE"]


def write_back_step(line):
    """The step of the write-back a line of the guest shows, or None."""
    if line.startswith("ended"):
        return "ended"
    parts = line.split(" ", 2)
    if len(parts) < 3 or parts[0] != "event":
        return None
    kinds, name = parts[1].split(","), parts[2]
    if name.startswith(SETTINGS + ".new") and "CREATE" in kinds:
        return "CREATE"
    if name.startswith(SETTINGS + ".new") and "MODIFY" in kinds:
        return "MODIFY"
    if name == SETTINGS and "MOVED_TO" in kinds:
        return "MOVED_TO"
    return None


def run_launcher(guest, medium, run, act=None, timeline=None):
    """Starts the launcher from the stick and, at the run's moment (a step, then a delay), calls
    act(); notes each step in the timeline. Returns the guest's "ended" line, or None once the
    machine was cut. The guest keeps the stick until told to let it go, so a moment after the
    launcher's end finds it as the launcher left it."""
    guest.say("run " + medium)
    guest.wait_for("started", 60)
    anchor, delay = run.moment
    deadline, acted, ended = None, act is None, None
    while not (acted and (ended is not None or run.series == "cut")):
        waiting_for_the_moment = deadline is not None and not acted
        heard = guest.hear(max(0.0, deadline - time.monotonic()) if waiting_for_the_moment else RUN_LIMIT)
        if heard is None:
            if not waiting_for_the_moment:
                raise RuntimeError("the launcher's run said nothing for %d s" % RUN_LIMIT)
            act()
            acted = True
            continue
        line, when = heard
        if line.startswith("failed"):
            raise RuntimeError("the guest says: " + line)
        step = write_back_step(line)
        if step is None:
            continue
        if step == "ended":
            ended = line
            if deadline is None and not acted:
                # The launcher ended short of the moment's step: the moment comes now.
                deadline = when
        if timeline is not None:
            timeline.note(step, when)
        if not acted:
            run.before = step
        if step == anchor and deadline is None:
            deadline = when + delay
    return ended


def calibrate(guest, medium, image, old):
    """A run left alone: the new content, and when each step of the write-back came."""
    guest.attach(image)
    timeline = Timeline()
    calibration = Run("alone", 0, ("none", 0.0))
    calibration.launcher = launcher_outcome(run_launcher(guest, medium, calibration, timeline=timeline))
    guest.say("release")
    guest.wait_for("unmounted", 60)
    guest.pull()
    new, _ = read_files(image, medium)
    calibration.judge(image, medium, old, new)
    missing = [step for step in Timeline.ORDER if step not in timeline.at]
    if calibration.launcher != "ended" or new is None or new == old or calibration.leftovers or missing:
        print(calibration.line())
        raise RuntimeError("the launcher's run left alone did not write the folder back as expected" +
                           (" (the watcher missed %s)" % ", ".join(missing) if missing else ""))
    print("The write-back left alone: the copy written %.2f s after its creation, renamed %.2f s later, "
          "the launcher ended %.2f s after that; the settings file went from %d bytes to %d" % (
              timeline.step_time("CREATE"), timeline.step_time("MODIFY"), timeline.step_time("MOVED_TO"),
              len(old), len(new)), flush=True)
    return timeline, new


def pull_series(machine, work, medium, pulls, randomness, template, image, old):
    """One boot: the stick populated, a run left alone, then the pulls. Returns the runs, the
    timeline of the run left alone and the new content."""
    print("Booting the emulated PC for the pulls", flush=True)
    guest = Guest(machine, work)
    runs = []
    try:
        guest.wait_for("ready", READY_LIMIT)
        guest.attach(template)
        guest.say("populate " + medium)
        guest.wait_for("populated", 300)
        guest.pull()
        shutil.copyfile(template, image)
        timeline, new = calibrate(guest, medium, image, old)
        moments = [(step, part * timeline.step_time(step)) for step, part in CHOSEN_PULLS[:pulls]]
        while len(moments) < pulls:
            moments.append(("CREATE", randomness.uniform(0, 1.2 * timeline.whole_time())))
        for number, moment in enumerate(moments, 1):
            shutil.copyfile(template, image)
            guest.attach(image)
            run = Run("pull", number, moment)
            run.launcher = launcher_outcome(run_launcher(guest, medium, run, act=guest.pull))
            guest.say("release")
            guest.wait_for("unmounted", 60)
            run.judge(image, medium, old, new)
            print(run.line(), flush=True)
            runs.append(run)
    except BaseException:
        guest.cut()
        raise
    guest.end()
    return runs, timeline, new


def cut_series(machine, work, medium, cuts, randomness, timeline, template, image, old, new):
    """A boot for each cut, the stick plugged in from the start."""
    runs = []
    for number in range(1, cuts + 1):
        shutil.copyfile(template, image)
        run = Run("cut", number, ("CREATE", randomness.uniform(0, 1.2 * timeline.whole_time())))
        guest = Guest(machine, work, ["-drive", "if=none,id=stick0,file=%s,format=raw,cache=writethrough" % image,
                                      "-device", "usb-storage,bus=xhci.0,drive=stick0,id=stick0-device"])
        try:
            guest.wait_for("ready", READY_LIMIT)
            run_launcher(guest, medium, run, act=guest.cut)
        finally:
            if guest.process.poll() is None:
                guest.cut()
        run.judge(image, medium, old, new)
        print(run.line(), flush=True)
        runs.append(run)
    return runs


def report(runs):
    """Prints each fault and the counts of both series; true when there is no fault."""
    faults = [(run, fault) for run in runs for fault in run.faults()]
    counts = []
    for series in ("pull", "cut"):
        chosen = [run for run in runs if run.series == series]
        count = lambda test: sum(1 for run in chosen if test(run))
        figures = "%d %ss: %d old, %d new, %d missing or mixed, %d damaged file systems, %d left a copy" % (
            len(chosen), series, count(lambda r: r.settings == "old"), count(lambda r: r.settings == "new"),
            count(lambda r: r.settings not in ("old", "new")), count(lambda r: r.damage),
            count(lambda r: r.leftovers))
        if series == "pull":
            figures += ", %d hangs, %d boxes" % (count(lambda r: r.launcher == "hung"),
                                                 count(lambda r: r.launcher == "box"))
        counts.append(figures)
    for run, fault in faults:
        print("FAULT: %s %d: %s" % (run.series, run.number, fault))
    print("Counts: " + "; ".join(counts))
    return not faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--medium", choices=("fat32", "exfat"), required=True)
    parser.add_argument("--pulls", type=int, default=20)
    parser.add_argument("--cuts", type=int, default=10)
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("machine", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    machine = arguments.machine[1:] if arguments.machine[:1] == ["--"] else arguments.machine
    medium, work = arguments.medium, arguments.work
    randomness = random.Random(arguments.seed)
    settings_path = os.path.join(work, "job", "stick", SETTINGS)
    write_settings_file(settings_path)
    with open(settings_path, "rb") as settings:
        old = settings.read()
    template = os.path.join(work, "populated.img")
    image = os.path.join(work, "stick.img")
    make_blank_image(template, medium)

    runs, timeline, new = pull_series(machine, work, medium, arguments.pulls, randomness, template, image, old)
    runs += cut_series(machine, work, medium, arguments.cuts, randomness, timeline, template, image, old, new)
    return 0 if report(runs) else 1


if __name__ == "__main__":
    sys.exit(main())
