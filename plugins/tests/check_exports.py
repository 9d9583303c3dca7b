#!/usr/bin/env python3
"""Export tables of the plug-ins in both builds, as objdump -p shows them: every
name at its ordinal, nothing else exported. Usage: check_exports.py <x64 bin> <x86 bin>
(the 32-bit folder is checked when that build is there)."""
import sys

import checkkit

COMMON = {
    "fioReadPalette": 1, "fioReadHeader": 2, "fioReadImg": 3, "fioSavePalette": 4,
    "fioSaveHeader": 5, "fioSaveImg": 6, "fioSaveData": 7, "fioIsCorrectHeader": 8,
    "fioNeedSaveOption": 9, "fioNeedReadOption": 10, "fioSetSaveOption": 11,
    "fioSetReadOption": 12, "fioReadDIBImg": 41, "fioSaveDIBImg": 42,
    "fioSetWaitingCallback": 43, "fioSetSubformat": 50, "fioGetSubformat": 51,
    "fioGetCap": 52, "fioGetErrorCode": 55, "fioReadDIBImgExt": 61, "fioSaveDIBImgExt": 62,
    "fioReadHeaderExt": 63, "fioSaveHeaderExt": 64,
}
EXPECTED = {
    "bmpcodec.dll": dict(COMMON, **{"_fioEncodeImgExt@28": 13, "_fioGetError@0": 14,
                                    "_fioSavePaletteExt@12": 15, "fioDecodeImg": 53,
                                    "fioEncodeImg": 54}),
    "gifcodec.dll": dict(COMMON, **{"_fioGetError@0": 13, "fioWriteOptionDlg": 44}),
}
# The plug-ins standing in for the outside ones answer the BMP plug-in's calls.
for dll in ("jpgcodec.dll", "tifcodec.dll", "pcxcodec.dll", "tgacodec.dll"):
    EXPECTED[dll] = EXPECTED["bmpcodec.dll"]


failures = []
for path, _, got, want in checkkit.built_dlls(sys.argv[1], sys.argv[2], EXPECTED, "check_exports", failures):
    if got != want:
        for name in sorted(set(got) | set(want)):
            if got.get(name) != want.get(name):
                failures.append(f"{path}: {name} at {got.get(name)}, wanted {want.get(name)}")
checkkit.report("check_exports", failures, sys.stdout)
