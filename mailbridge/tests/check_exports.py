#!/usr/bin/env python3
"""Export tables of both builds of the mail bridge (bin/Quenmail32.dll and
bin/variant/Quenmail32.dll), as objdump -p shows them, in the 64-bit and the
32-bit build: the module name, every name undecorated and nothing else.
Usage: check_exports.py <x64 bin> <x86 bin> (the 32-bit folder is checked when
that build is there)."""
import os
import sys

import checkkit

COMMON = {"IsMailSystemExist", "MailSvr_SendFiles", "MailSvr_Terminate", "MailSvr_LaunchMail",
          "TimerWndProc", "DdeCallback"}
EXPECTED = {
    "Quenmail32.dll": COMMON | {"msMail_SendFiles", "Load_MAPI"},
    os.path.join("variant", "Quenmail32.dll"): COMMON | {"mapiMail_SendFiles"},
}


failures = []
for path, module, names, want in checkkit.built_dlls(sys.argv[1], sys.argv[2], EXPECTED, "check_exports",
                                                     failures):
    got = set(names)
    before = len(failures)
    if module != "Quenmail32.dll":
        failures.append(f"{path}: export directory names {module!r}")
    for name in sorted(want - got):
        failures.append(f"{path}: {name} not exported")
    for name in sorted(got - want):
        failures.append(f"{path}: {name} exported, not wanted")
    if len(failures) == before:
        print(f"check_exports: {path}: {', '.join(sorted(got))}")
checkkit.report("check_exports", failures, sys.stdout)
