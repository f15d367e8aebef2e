#!/usr/bin/env python3
"""Writes the launcher search benchmark's tree: 1,110 folders three levels deep and about 100,000
empty files, with Fambrelune.exe alone in the folder a depth-first search meets last.

Usage: make_file_tree.py <empty folder>. Prints that last folder's path below the root, Windows
style, with its trailing backslash.
"""
import sys
from pathlib import Path

BRANCHING = 10
LEVELS = 3
FILES_IN_INNER_FOLDER = 10
FILES_IN_LEAF_FOLDER = 99
PROGRAM_FILE = "Fambrelune.exe"


def folder_name(index):
    return f"Dossier{index}"


def file_name(index):
    # Listings come sorted by name ignoring case: "Donnee..." is met before "Fambrelune.exe".
    return f"Donnee{index:03}.dat"


def fill(folder, level):
    folder.mkdir(exist_ok=True)
    is_leaf = level == LEVELS
    for index in range(FILES_IN_LEAF_FOLDER if is_leaf else FILES_IN_INNER_FOLDER):
        (folder / file_name(index)).touch()
    if not is_leaf:
        for index in range(BRANCHING):
            fill(folder / folder_name(index), level + 1)


def main():
    root = Path(sys.argv[1])
    fill(root, 0)
    last = [folder_name(BRANCHING - 1)] * LEVELS
    (root.joinpath(*last) / PROGRAM_FILE).touch()
    print("\\".join(last) + "\\")


if __name__ == "__main__":
    main()
