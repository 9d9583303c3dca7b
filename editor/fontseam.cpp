#include "fontseam.h"

#if __has_include("fontlist.h")
#include "fontlist.h"

CFontList* NewFontList() { return new CFontList; }
void DeleteFontList(CFontList* pList) { delete pList; }
#else
// Until the font family list is part of the document library the frame has none.
CFontList* NewFontList() { return nullptr; }
void DeleteFontList(CFontList*) {}
#endif
