#!/usr/bin/env python3
"""Export tables of both builds of the mail bridge (bin/Quenmail32.dll and
bin/variant/Quenmail32.dll), as objdump -p shows them, in the 64-bit and the
32-bit build: the module name, every name undecorated and nothing else.
Usage: check_exports.py <x64 bin> <x86 bin> (the 32-bit folder is checked when
that build is there)."""
import os
import re
import subprocess
import sys

COMMON = {"IsMailSystemExist", "MailSvr_SendFiles", "MailSvr_Terminate", "MailSvr_LaunchMail",
          "TimerWndProc", "DdeCallback"}
EXPECTED = {
    "Quenmail32.dll": COMMON | {"msMail_SendFiles", "Load_MAPI"},
    os.path.join("variant", "Quenmail32.dll"): COMMON | {"mapiMail_SendFiles"},
}


def exports(objdump, path):
    text = subprocess.run([objdump, "-p", path], capture_output=True, text=True,
                          check=True).stdout
    name = re.search(r"^Name\s+[0-9a-fA-F]+ (\S+)$", text, re.M)
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return (name.group(1) if name else None), set(re.findall(r"\[\s*\d+\]\s+(\S+)", table))


failures = []
folders = [("x86_64-w64-mingw32-objdump", sys.argv[1])]
if os.path.isdir(sys.argv[2]):
    folders.append(("i686-w64-mingw32-objdump", sys.argv[2]))
else:
    print("check_exports: no 32-bit build in", sys.argv[2], "- checked the 64-bit one only")
for objdump, folder in folders:
    for dll, want in EXPECTED.items():
        path = os.path.join(folder, dll)
        if not os.path.exists(path):
            failures.append(f"{path} missing")
            continue
        module, got = exports(objdump, path)
        before = len(failures)
        if module != "Quenmail32.dll":
            failures.append(f"{path}: export directory names {module!r}")
        for name in sorted(want - got):
            failures.append(f"{path}: {name} not exported")
        for name in sorted(got - want):
            failures.append(f"{path}: {name} exported, not wanted")
        if len(failures) == before:
            print(f"check_exports: {path}: {', '.join(sorted(got))}")
for f in failures:
    print("check_exports:", f)
sys.exit(1 if failures else 0)
