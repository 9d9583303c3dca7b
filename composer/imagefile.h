// Picture files through the image plug-ins, one plug-in per file type loaded
// from the program folder for one operation; and small helpers for packed DIBs.
#pragma once
#include <windows.h>

#include "card.h"

// File type codes (the first byte of an ImageDesc).
enum ImageFileType : int {
  kNoImageType = 0,
  kTiffType = 1,
  kPcxType = 2,
  kBmpType = 3,
  kJpegType = 4,
  kTargaType = 5,
};

int PluginIndexFromExt(const char* path);
BOOL ProbeImageFile(const char* path, ImageDesc* desc);
BOOL IsImageFile(const char* path);
// A new movable block of bytesPerLine x height bytes, top row first unless
// keepBottomUp; 0 after the failure was reported. The desk's list entries and
// previews are drawn over and over: they read without a report.
HGLOBAL ReadImageFile(HWND owner, const char* path, ImageDesc* desc, BOOL showProgress, BOOL keepBottomUp,
                      BOOL report = TRUE);
// Turns the rows of a block over in place: top row first becomes bottom row
// first and back.
void FlipRows(HGLOBAL block, size_t rowBytes, int height);
// The block's rows are bottom row first; the block stays the caller's.
BOOL SaveImageFile(const char* path, int fileType, int subformat, const ImageDesc* desc, HGLOBAL block);
int WINAPI ProgressToStatus(int first, int last, int current);
// The plug-in file of a file type in the program folder; FALSE for a type
// without one or a path that does not fit.
BOOL ImagePluginPath(int fileType, char* path, size_t size);

BOOL DibInfo(HGLOBAL dib, BITMAPINFOHEADER* header);
WORD PaletteSize(const void* header);
WORD DibNumColors(const void* header);
