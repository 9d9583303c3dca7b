// The picture hand-over of the command line: the list file another program
// (the scanner button's launcher) writes before it starts the editor, the list
// the editor writes from plain file arguments, and the placing of the handed
// picture into a document's first picture frame.
#pragma once

#include "fwcore.h"

class CDtpDocCore;

// The longest piece of a list file read as one line: a longer line is read
// on in further pieces, each taken as a line of its own.
constexpr int kMaxListLine = 259;

// TRUE for an existing file (not a folder), whatever the length of its path.
BOOL IsExistingFile(LPCSTR lpszPath);

// The first picture a list file names that exists: lines of "!" and a full
// path, or "!", a full stop, one more character and a path below progDir.
// The sender's header line and lines of any other form are skipped. FALSE,
// and picture unchanged, for a file that cannot be read or names no existing
// picture.
BOOL ReadImageListFile(const CString& path, const CString& progDir, CString& picture);

// The existing files among the words of a command line without switches,
// written as picture lines to progDir + "select.lst" (no file is left when
// none exists). The number of lines written.
int WriteSelectList(const CString& line, const CString& progDir);

// Places the picture into the first picture frame of page 0 that is neither a
// backdrop nor a page frame; that frame becomes an imported picture. FALSE,
// and nothing changed, when there is no such frame or the picture cannot be
// opened.
BOOL PlaceListPicture(CDtpDocCore* pDoc, const CString& picture);
