#!/usr/bin/env python3
"""Checks what package_test wrote, with a reader of the package layout of its own:
the viewer's bytes, the 16-byte marker, the command record, the entries (data
size, flag, name length, name, data) up to the end of the file. Then Linux unzip
tests each package, Python's zipfile compares the members with the source
files, and diff -r compares the trees the viewer and unpack.dll produced."""
import io
import os
import re
import struct
import subprocess
import sys
import zipfile

OUT = os.environ["SUITE_TESTOUT_UNIX"]
INSTALL = os.environ["SUITE_INSTALL_UNIX"]
BIN = os.environ["SUITE_BIN_UNIX"]
MARKER = b"\xffQuenlor\xffViewer\xff"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read(path):
    with open(path, "rb") as f:
        return f.read()


def read_package(path, viewer, flagged=True):
    """(command, [(name, flag, data)]) of a package written around `viewer`."""
    data = read(path)
    size = len(viewer)
    check(data[:size] == viewer, f"{path}: does not begin with the viewer's bytes")
    check(data.find(MARKER) == size, f"{path}: first marker at {data.find(MARKER)}, not {size}")
    at = size + 16
    (length,) = struct.unpack_from("<H", data, at)
    at += 2
    command = data[at:at + length]
    at += length
    entries = []
    while at < len(data):
        if flagged:
            check(at + 10 <= len(data), f"{path}: entry header cut at {at}")
            data_size, flag, name_length = struct.unpack_from("<IIH", data, at)
            at += 10
        else:
            data_size, = struct.unpack_from("<I", data, at)
            # A 16-bit folder record has no flag word: u32 0, u16 length, name ending in "\".
            (name_length,) = struct.unpack_from("<H", data, at + 4)
            name = data[at + 6:at + 6 + name_length]
            if data_size == 0 and name.endswith(b"\\"):
                entries.append((name, None, b""))
                at += 6 + name_length
                continue
            flag, name_length = struct.unpack_from("<IH", data, at + 4)
            at += 10
        name = data[at:at + name_length]
        at += name_length
        body = data[at:at + data_size]
        check(len(body) == data_size, f"{path}: entry {name!r} cut short")
        at += data_size
        entries.append((name, flag, body))
    check(at == len(data), f"{path}: entries do not end at the end of the file")
    return command, entries


def source_files(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            files[os.path.relpath(path, root).replace(os.sep, "/")] = read(path)
    return files


def check_32bit_package(name, command, expected_members):
    path = os.path.join(OUT, name)
    if not check(os.path.exists(path), f"{name}: missing"):
        return
    viewer = read(os.path.join(INSTALL, "Pandor32.exe"))
    stored, entries = read_package(path, viewer)
    check(stored == command, f"{name}: command {stored!r}, expected {command!r}")
    if not check(len(entries) == 2, f"{name}: {len(entries)} entries, expected 2"):
        return
    (lib_name, lib_flag, lib_data), (zip_name, zip_flag, zip_data) = entries
    check(lib_name == b"unpack.dll" and lib_flag == 0, f"{name}: first entry {lib_name!r} flag {lib_flag}")
    check(lib_data == read(os.path.join(INSTALL, "unpack.dll")), f"{name}: carried unpack.dll differs")
    check(re.fullmatch(rb"ZIP\d{5}\.zip", zip_name) is not None and zip_flag == 1,
          f"{name}: second entry {zip_name!r} flag {zip_flag}")
    # The package ends with the archive, so Linux unzip reads it in place (it
    # notes the viewer's bytes in front of it as a warning, exit code 1).
    test = subprocess.run(["unzip", "-t", path], capture_output=True, text=True)
    check(test.returncode in (0, 1) and "No errors detected" in test.stdout,
          f"{name}: unzip -t failed: {test.stdout[-500:]} {test.stderr[-500:]}")
    with zipfile.ZipFile(io.BytesIO(zip_data)) as archive:
        check(archive.testzip() is None, f"{name}: damaged member")
        members = {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}
    check(set(members) == set(expected_members),
          f"{name}: members {sorted(members)}, expected {sorted(expected_members)}")
    for member, data in expected_members.items():
        check(members.get(member) == data, f"{name}: member {member} differs from its source")


def diff_trees(a, b):
    result = subprocess.run(["diff", "-r", a, b], capture_output=True, text=True)
    check(result.returncode == 0, f"diff -r {a} {b}:\n{result.stdout[:2000]}{result.stderr[:500]}")


def check_16bit_package():
    path = os.path.join(OUT, "pkg16.exe")
    if not check(os.path.exists(path), "pkg16.exe: missing"):
        return
    with zipfile.ZipFile(path) as outer:
        names = outer.namelist()
        if not check(len(names) == 1 and re.fullmatch(r"ZIP\d{5}\.exe", names[0]) is not None,
                     f"pkg16.exe: members {names}"):
            return
        inner = outer.read(names[0])
    inner_path = os.path.join(OUT, "pkg16-inner.bin")
    with open(inner_path, "wb") as f:
        f.write(inner)
    viewer = read(os.path.join(OUT, "builder copy", "Pandor.exe"))
    command, entries = read_package(inner_path, viewer, flagged=False)
    check(command == b"card0001.htm", f"pkg16: command {command!r}")
    check(entries and entries[0][0] == b"lzexpand.dlx" and entries[0][2] == b"expander stand-in",
          "pkg16: first entry is not lzexpand.dlx")
    folders = [e[0] for e in entries if e[1] is None]
    files = [e for e in entries[1:] if e[1] is not None]
    source = source_files(os.path.join(OUT, "source"))
    check(sorted(e[2] for e in files) == sorted(source.values()),
          "pkg16: file entries do not carry exactly the source files")
    # Every file in a sub-folder comes after that sub-folder's record.
    seen = set()
    for name, flag, _ in entries:
        if flag is None:
            seen.add(name)
        elif b"\\" in name:
            check(name.rsplit(b"\\", 1)[0] + b"\\" in seen, f"pkg16: {name!r} before its folder")
    check(len(folders) == 5, f"pkg16: folder records {folders}")


def main():
    source_root = os.path.join(OUT, "source")
    source = source_files(source_root)

    # The marker is built at run time; the viewer's own file never holds it.
    for folder in (INSTALL, BIN):
        check(MARKER not in read(os.path.join(folder, "Pandor32.exe")), f"marker inside {folder}/Pandor32.exe")

    check_32bit_package("pkg_folder.exe", b"", source)
    check_32bit_package("pkg_list.exe", b"photo.jpg",
                        {"photo.jpg": source["photo.jpg"],
                         "name with blanks.txt": source["name with blanks.txt"]})
    check_32bit_package("pkg_gap.exe", b"photo.jpg", {"photo.jpg": source["photo.jpg"]})
    diff_trees(source_root, os.path.join(OUT, "unpacked folder"))
    check_16bit_package()

    fixtures = os.path.join(BIN, "package-fixtures")
    for name in ("deflated", "stored"):
        diff_trees(os.path.join(fixtures, "tree"), os.path.join(OUT, "linux", name))
    check(source_files(os.path.join(OUT, "linux", "nodirs")) == source_files(os.path.join(fixtures, "tree")),
          "nodirs.zip: files differ from the tree")

    # The zip layer's choice of means per member, read by Linux unzip.
    kinds = os.path.join(OUT, "kinds.zip")
    test = subprocess.run(["unzip", "-t", kinds], capture_output=True, text=True)
    check(test.returncode == 0, f"kinds.zip: unzip -t failed: {test.stdout[-500:]} {test.stderr[-500:]}")
    with zipfile.ZipFile(kinds) as archive:
        check({name: archive.read(name) for name in archive.namelist()} == source_files(os.path.join(OUT, "kinds")),
              "kinds.zip: members differ from the folder")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
