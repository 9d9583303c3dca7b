// The package builder "Bindoro32.dll" (cwBindoro32).
//
// Both functions read a packer settings file ([Parcelo] SrcDir, DestDir,
// CmdLine; [Source Files] "Source Files", file1..fileN); a NULL or empty path
// means "ZOVeru.ini" beside the library. They keep the caller's current folder.
#pragma once
#include <windows.h>

#ifdef BINDORO_BUILD
#define BINDORO_API extern "C"
#else
#define BINDORO_API extern "C" __declspec(dllimport)
#endif

// Builds a 32-bit self-showing package. `zipOption` goes into the zip block's
// single-file field (1 when the settings name one file, 0 for a folder). The
// mail dispatcher passes a third value, always 1; it is accepted and has no
// meaning, so the dispatcher's three-argument call is exact in both builds.
// Result: 1 on success and when there is nothing to pack, 0 on failure.
BINDORO_API int __cdecl MakeEXE32(LPCSTR settingsPath, int zipOption, int reserved);

// Builds a 16-bit package around "Pandor.exe" and "lzexpand.dlx" from the
// library's folder (neither is part of the suite). Result: 1 on success, 0 on
// failure and when there is nothing to pack.
BINDORO_API int __cdecl MakeEXE(LPCSTR settingsPath);
