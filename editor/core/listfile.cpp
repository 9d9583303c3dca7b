/*
 * Carries a picture named on the command line into a document by way of a text list of "!" lines.
 * WriteSelectList makes such a list from the words of a line, and ReadImageListFile takes the
 * first usable name out of one; both ask IsExistingFile before they accept a name.
 * PlaceListPicture is a separate last step that needs just the picture's path and an open
 * document.
 */
#include "listfile.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "doccore.h"
#include "drawimage.h"

BOOL IsExistingFile(LPCSTR lpszPath) {
  if (lpszPath == nullptr || *lpszPath == '\0') return FALSE;
  DWORD dwAttributes = INVALID_FILE_ATTRIBUTES;
  size_t length = strlen(lpszPath);
  if (length < MAX_PATH) {
    dwAttributes = ::GetFileAttributesA(lpszPath);
  } else if (length < 32000 && lpszPath[1] == ':' && lpszPath[2] == '\\') {
    // Past the ANSI calls' limit: the wide call with the long-path prefix.
    std::wstring wide(L"\\\\?\\");
    // The length -1 makes n count the terminating null as well; appending through c_str() below
    // drops it again.
    int n = ::MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, nullptr, 0);
    if (n > 0) {
      std::wstring rest(n, L'\0');
      ::MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, &rest[0], n);
      wide += rest.c_str();
      dwAttributes = ::GetFileAttributesW(wide.c_str());
    }
  }
  return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL ReadImageListFile(const CString& path, const CString& progDir, CString& picture) {
  if (path.IsEmpty()) return FALSE;
  FILE* file = fopen(path, "rt");
  if (file == nullptr) return FALSE;
  // At most kMaxListLine characters at a time: a longer line comes in pieces.
  char line[kMaxListLine + 1];
  BOOL bFound = FALSE;
  while (!bFound && fgets(line, sizeof line, file) != nullptr) {
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    // A 300-character line arrives as 259 characters and then the rest, which is skipped here
    // unless it happens to start with "!".
    if (line[0] != '!') continue;
    // "!.\PICS\A.BMP" loses three characters and becomes progDir + "PICS\A.BMP". With nothing
    // after those three the candidate is empty and fails the test below.
    CString candidate = line[1] == '.' ? (length > 3 ? progDir + (line + 3) : CString()) : CString(line + 1);
    if (IsExistingFile(candidate)) {
      picture = candidate;
      bFound = TRUE;
    }
  }
  fclose(file);
  return bFound;
}

int WriteSelectList(const CString& line, const CString& progDir) {
  if (line.IsEmpty()) return 0;
  CString listPath = progDir + "select.lst";
  FILE* file = fopen(listPath, "wt");
  if (file == nullptr) return 0;
  int written = 0;
  int start = 0;
  for (;;) {
    int space = line.Find(' ', start);
    CString word = space < 0 ? line.Mid(start) : line.Mid(start, space - start);
    if (!word.IsEmpty() && IsExistingFile(word)) {
      fprintf(file, "!%s\n", static_cast<LPCSTR>(word));
      written++;
    }
    if (space < 0) break;
    start = space + 1;
  }
  fclose(file);
  // Deleting has to wait for fclose, as Windows refuses to delete a file that fopen still holds.
  if (written == 0) ::DeleteFileA(listPath);
  return written;
}

BOOL PlaceListPicture(CDtpDocCore* pDoc, const CString& picture) {
  if (pDoc == nullptr || picture.IsEmpty()) return FALSE;
  CDtpPage* pPage = pDoc->GetPage(0);
  if (pPage == nullptr) return FALSE;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CDrawImage* pImage = dynamic_cast<CDrawImage*>(pPage->m_objects.GetNext(pos));
    if (pImage == nullptr) continue;
    int nKind = pImage->GetFrameKind();
    if (nKind == kFrameBackdrop || nKind == kFramePageFrame) continue;
    // A failed import ends the search; later frames are not tried.
    if (!pImage->ImportPicture(picture)) return FALSE;
    pImage->m_nFrameKind = kFrameImport;
    return TRUE;
  }
  return FALSE;
}
