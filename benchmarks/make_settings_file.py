#!/usr/bin/env python3
"""Writes a settings file of 100,000 entries for the benchmark of a start that rewrites it: the
entries in as many sections as asked, then the launcher's section, whose remembered folder lacks
its trailing backslash so that every start writes it back. In the ANSI code page with CR LF, as
the profile functions write, and last written a day ago, as a file written at an earlier start.

Usage: make_settings_file.py <file> <sections> <the folder, without its trailing backslash>
"""
import os
import sys
import time

ENTRIES = 100_000


def main():
    path, sections, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    per_section = ENTRIES // sections
    lines = ["; réglages du support"]
    for section in range(sections):
        lines.append("[Notes%d]" % section)
        first = section * per_section
        lines += ["k%d=valeur %d" % (number, number * 7) for number in range(first, first + per_section)]
    lines += ["[Fambrelune]", "Executable=" + folder]
    with open(path, "wb") as settings:
        settings.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    day_ago = time.time() - 86400
    os.utime(path, (day_ago, day_ago))


if __name__ == "__main__":
    main()
