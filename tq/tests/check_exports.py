#!/usr/bin/env python3
"""Checks the export directory of TQ.dll with the cross toolchain's objdump: the
module name "TQ.dll" and every function under its plain name at its ordinal."""
import os
import re
import subprocess
import sys

EXPECTED = {
    1: "tqIsTWAINAvailable", 2: "tqIsDSEvent", 3: "tqSelectDS", 4: "tqOpenDS", 5: "tqEnableDS",
    6: "tqDisableDS", 7: "tqCloseDS", 8: "tqCapNegotiate", 9: "tqIsADFAvailable",
    10: "tqIsADFPaperLoaded", 11: "tqIsPaperLoaded", 12: "tqGetADFEnable", 13: "tqSetADFEnable",
    14: "tqGetBrightness", 15: "tqSetBrightness", 16: "tqGetContrast", 17: "tqSetContrast",
    18: "tqGetHighlight", 19: "tqSetHighlight", 20: "tqGetShadow", 21: "tqSetShadow",
    22: "tqGetGamma", 23: "tqSetGamma", 24: "tqGetUnit", 25: "tqGetMaxArea", 26: "tqGetPixelFlavor",
    27: "tqGetPixelType", 28: "tqSetPixelType", 29: "tqGetSupportedPixelType",
    30: "tqSetSupportedPixelType", 31: "tqGetPaperSize", 32: "tqSetPaperSize",
    33: "tqGetSupportedPaperSize", 34: "tqSetSupportedPaperSize", 35: "tqGetXferMech",
    36: "tqSetXferMech", 37: "tqGetXResolution", 38: "tqSetXResolution", 39: "tqGetYResolution",
    40: "tqSetYResolution", 41: "tqIsThisDPIAvailable", 42: "tqGetXScale", 43: "tqSetXScale",
    44: "tqGetYScale", 45: "tqSetYScale", 46: "tqCancelThisXfer", 47: "tqCancelAllXfer",
    48: "tqSetImageLayout", 49: "tqGetMemXferSize", 50: "tqGetDSPalette", 51: "tqVimbleScan",
    52: "tqGetXferCount", 53: "tqGetDSProductName", 54: "tqGetPendingCount", 55: "tqSetThreshold",
    56: "tqSetIndicatorEnable", 57: "tqSetBitDepth", 58: "tqSetUnit", 59: "tqFindDataSource",
    100: "DisableWnds", 101: "tqSetOneFileOnly",
}

dll = os.path.join(os.environ["SUITE_BIN_UNIX"], "TQ.dll")
dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", dll], capture_output=True, text=True, check=True).stdout

failures = []
name = re.search(r"^Name\s+[0-9a-fA-F]+ (\S+)$", dump, re.M)
if not name or name.group(1) != "TQ.dll":
    failures.append(f"export directory name is {name.group(1) if name else None!r}, not 'TQ.dll'")
base = re.search(r"^Ordinal Base\s+(\d+)$", dump, re.M)
base = int(base.group(1)) if base else 1
table = dump.split("[Ordinal/Name Pointer] Table", 1)[-1]
found = {}
for index, export in re.findall(r"^\s+\[\s*(\d+)\] (\S+)$", table, re.M):
    found[export] = int(index) + base
if len(found) != len(EXPECTED):
    failures.append(f"{len(found)} named exports, expected {len(EXPECTED)}")
for ordinal, export in EXPECTED.items():
    if found.get(export) != ordinal:
        failures.append(f"{export} at ordinal {found.get(export)}, expected {ordinal}")

for failure in failures:
    print("check_exports:", failure)
sys.exit(1 if failures else 0)
