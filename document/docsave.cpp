/*
 * Maps document kinds to application modes and save extensions, and file name endings to picture
 * formats; ProposeSaveName and ExportFormatOfName build on the two lookups.
 */
#include "docsave.h"

#include <string.h>

#include "doccore.h"
#include "imaging.h"

BOOL KindOpensInMode(int nKind, int nMode) {
  int nOwnMode;
  switch (nKind) {
    case kDocPoster: nOwnMode = 3; break;
    case kDocCard: nOwnMode = 0; break;
    case kDocCalendar: nOwnMode = 1; break;
    case kDocSticker: nOwnMode = 2; break;
    default: return FALSE;
  }
  return nMode == -1 || nMode == nOwnMode;
}

LPCSTR DefaultExtensionOfKind(int nKind) {
  // Slot 0 is a filler so that the kind is the index: kDocCalendar, 5, gives "ETC".
  static const char* const kExtensions[] = {nullptr, "ETS", "ETG", "ETL", "ETE", "ETC", "ETB", "ETK", "ETT"};
  return nKind >= 1 && nKind <= 8 ? kExtensions[nKind] : nullptr;
}

int ProposeSaveName(const CString& title, int nKind, CString& name) {
  if (nKind == kDocNone) return kProposeNothing;
  LPCSTR lpszExt = DefaultExtensionOfKind(nKind);
  if (lpszExt == nullptr) return kProposeInvalidKind;
  // A poster titled "Sales 2024" is offered as "Sales.ETS"; a title that starts with one of these
  // characters leaves just ".ETS".
  int nCut = title.FindOneOf(" #%;/\\");
  name = nCut >= 0 ? title.Left(nCut) : title;
  name += '.';
  name += lpszExt;
  return kProposeName;
}

const ImageFormatEntry ImageFormatTable[7] = {
    {"BMP", IMG_FORMAT_BMP}, {"EPS", IMG_FORMAT_EPS}, {"JPG", IMG_FORMAT_JPEG}, {"PCX", IMG_FORMAT_PCX},
    {"TGA", IMG_FORMAT_TGA}, {"TIF", IMG_FORMAT_TIFF}, {"", 0}};

int FindImageFormat(LPCSTR text) {
  int i = 0;
  for (; ImageFormatTable[i].ext[0] != '\0'; i++)
    if (text != nullptr && strcmp(text, ImageFormatTable[i].ext) == 0) break;
  return i;
}

// "photo.jpeg" ends in PEG, which is not listed, so the end entry's code 0 comes back. A name of
// three characters or fewer is looked up whole.
int ExportFormatOfName(LPCSTR lpszName) {
  if (lpszName == nullptr) return 0;
  size_t length = strlen(lpszName);
  CString ext(length > 3 ? lpszName + length - 3 : lpszName);
  ext.MakeUpper();
  return ImageFormatTable[FindImageFormat(ext)].code;
}

CDtpAppLink* CDtpAppLink::Get() { return dynamic_cast<CDtpAppLink*>(AfxGetApp()); }
