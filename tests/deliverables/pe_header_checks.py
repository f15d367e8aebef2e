#!/usr/bin/env python3
"""Checks what the PE headers of the shipped programs promise, read from Linux.

Usage: pe_header_checks.py <i386|x86-64> <source folder> <program>...
Prints one PASS or FAIL line per check and ends with status 1 when any check fails.
"""
import struct
import sys
from pathlib import Path

MACHINES = {"i386": 0x014C, "x86-64": 0x8664}
GUI_SUBSYSTEM = 2
# Windows Vista: the programs call what it brought, so an older Windows must refuse them.
MINIMUM_WINDOWS = (6, 0)
MAX_SIZE = 256 * 1024
# DLLs every supported Windows has; anything else would have to be shipped beside the program.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "comctl32.dll", "shlwapi.dll", "version.dll", "msvcrt.dll",
}
IMPORT_DIRECTORY, RESOURCE_DIRECTORY, DEBUG_DIRECTORY, DELAY_IMPORT_DIRECTORY = 1, 2, 6, 13


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, section_count, self.time_stamp, self.symbol_table, self.symbol_count,
         optional_size, _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        directory_count = struct.unpack_from("<I", data, directories - 4)[0]
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(directory_count)]
        self.sections = []
        for i in range(section_count):
            raw_name, virtual_size, address, raw_size, raw_at = struct.unpack_from(
                "<8sIIII", data, optional + optional_size + 40 * i)
            self.sections.append((self.section_name(raw_name), address, max(virtual_size, raw_size), raw_at))

    def section_name(self, raw_name):
        name = raw_name.rstrip(b"\0").decode("latin-1")
        # Names longer than eight characters live in the symbol table's string table.
        if name.startswith("/") and self.symbol_table:
            at = self.symbol_table + 18 * self.symbol_count + int(name[1:])
            name = self.data[at:self.data.index(b"\0", at)].decode("latin-1")
        return name

    def offset(self, rva):
        for _, address, size, raw_at in self.sections:
            if address <= rva < address + size:
                return raw_at + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def text_at(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("latin-1")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        names = []
        for index, size, name_field in ((IMPORT_DIRECTORY, 20, 12), (DELAY_IMPORT_DIRECTORY, 32, 4)):
            rva = self.directory(index)[0]
            while rva:
                entry = self.data[self.offset(rva):self.offset(rva) + size]
                if not any(entry):
                    break
                names.append(self.text_at(struct.unpack_from("<I", entry, name_field)[0]))
                rva += size
        return names

    def resource_time_stamps(self):
        start = self.directory(RESOURCE_DIRECTORY)[0]
        if not start:
            return []
        base = self.offset(start)
        stamps, pending = [], [0]
        while pending:
            at = base + pending.pop()
            _, stamp, _, _, named, numbered = struct.unpack_from("<IIHHHH", self.data, at)
            stamps.append(stamp)
            for i in range(named + numbered):
                target = struct.unpack_from("<I", self.data, at + 16 + 8 * i + 4)[0]
                if target & 0x80000000:
                    pending.append(target & 0x7FFFFFFF)
        return stamps


def checks(program, machine, source_folder):
    data = program.read_bytes()
    pe = PeFile(data)
    machine_names = {code: name for name, code in MACHINES.items()}
    yield (pe.machine == MACHINES[machine], f"machine is {machine}",
           machine_names.get(pe.machine, f"{pe.machine:#x}"))
    yield pe.subsystem == GUI_SUBSYSTEM, "GUI subsystem", f"subsystem {pe.subsystem}"
    versions = f"subsystem {'.'.join(map(str, pe.subsystem_version))}, OS {'.'.join(map(str, pe.os_version))}"
    yield (pe.subsystem_version == MINIMUM_WINDOWS and pe.os_version == MINIMUM_WINDOWS,
           "needs Windows Vista (subsystem and OS versions 6.0)", versions)
    dlls = pe.imported_dlls()
    foreign = [dll for dll in dlls if dll.lower() not in SYSTEM_DLLS]
    yield not foreign, "imports only DLLs that come with Windows", ", ".join(foreign or dlls)
    stamps = [pe.time_stamp] + pe.resource_time_stamps()
    yield not any(stamps), "no time stamp in the file or resource headers", \
        ", ".join(f"{stamp:#x}" for stamp in stamps if stamp) or "all zero"
    debug_sections = [name for name, *_ in pe.sections if name.startswith((".debug", ".zdebug", "/"))]
    stripped = pe.symbol_table == 0 and pe.symbol_count == 0 and not debug_sections \
        and pe.directory(DEBUG_DIRECTORY)[1] == 0
    yield stripped, "stripped: no symbols, debug sections or debug directory", \
        f"{pe.symbol_count} symbols, sections {', '.join(name for name, *_ in pe.sections)}"
    yield len(data) <= MAX_SIZE, f"at most {MAX_SIZE:,} bytes", f"{len(data):,} bytes"
    folder = str(source_folder).encode()
    holds_folder = folder in data or str(source_folder).encode("utf-16-le") in data
    yield not holds_folder, "names no source or build folder", f"{source_folder} {'found' if holds_folder else 'absent'}"


def main():
    machine, source_folder, programs = sys.argv[1], Path(sys.argv[2]).resolve(), sys.argv[3:]
    failures = 0
    for program in programs:
        try:
            results = list(checks(Path(program), machine, source_folder))
        except (OSError, ValueError, struct.error) as error:
            results = [(False, "readable PE file", str(error))]
        for passed, check, detail in results:
            failures += not passed
            print(f"  {'PASS' if passed else 'FAIL'}  {program}: {check} ({detail})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
