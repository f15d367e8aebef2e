#!/usr/bin/env python3
"""Writes the tree of the launcher search's memory benchmark: 100,100 empty folders two levels deep,
with Fambrelune.exe alone in the folder a depth-first search meets last.

Usage: make_folder_tree.py <empty folder>. Prints that last folder's path below the root, Windows
style, with its trailing backslash.
"""
import sys
from pathlib import Path

OUTER = 100
INNER = 1000
PROGRAM_FILE = "Fambrelune.exe"


def main():
    root = Path(sys.argv[1])
    for outer in range(OUTER):
        folder = root / f"D{outer:03}"
        folder.mkdir(parents=True)
        for inner in range(INNER):
            (folder / f"S{inner:03}").mkdir()
    last = Path(f"D{OUTER - 1:03}") / f"S{INNER - 1:03}"
    (root / last / PROGRAM_FILE).touch()
    print("\\".join(last.parts) + "\\")


if __name__ == "__main__":
    main()
