/*
 * Collects the installed TrueType families through a font enumerator and serves them to face and
 * size combo boxes. Build runs in two passes: AddFamily gathers one face per name, then, once the
 * faces are sorted, AddStyle is run for each face to gather its sizes. The combo methods find a
 * face by the text selected in the combo and a size by the number in the size box. The shared list
 * exists only between OpenAppFontList and CloseAppFontList, and the first AppFontList call in
 * between builds it.
 */
#include "fontlist.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CFontSize, CObject)
IMPLEMENT_DYNAMIC(CFontFace, CObject)
IMPLEMENT_DYNAMIC(CFontList, CObArray)

const int CFontList::kStandardSizes[19] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 36, 40, 48, 72};

// When no context can be created, m_hIC stays NULL and both queries answer 0, which Build takes as
// a failed enumeration and leaves the list empty.
CDisplayFontEnumerator::CDisplayFontEnumerator() : m_hIC(CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {}

CDisplayFontEnumerator::~CDisplayFontEnumerator() {
  if (m_hIC != nullptr) DeleteDC(m_hIC);
}

int CDisplayFontEnumerator::EnumFamilies(LPCSTR lpszFamily, FONTENUMPROCA lpProc, LPARAM lParam) {
  if (m_hIC == nullptr) return 0;
  return EnumFontFamiliesA(m_hIC, lpszFamily, lpProc, lParam);
}

int CDisplayFontEnumerator::PixelsPerInch() { return m_hIC != nullptr ? GetDeviceCaps(m_hIC, LOGPIXELSY) : 0; }

// A longer name is cut to LF_FACESIZE - 1 characters, so m_szName always ends in a zero.
CFontFace::CFontFace(LPCSTR lpszName, BYTE nCharSet) : m_nFontType(TRUETYPE_FONTTYPE), m_nCharSet(nCharSet) {
  lstrcpynA(m_szName, lpszName, LF_FACESIZE);
}

// CObArray holds bare pointers and deletes nothing itself, so the face owns its sizes and frees
// them here.
CFontFace::~CFontFace() {
  for (int i = 0; i < m_sizes.GetSize(); i++) delete m_sizes.GetAt(i);
  m_sizes.RemoveAll();
}

CFontSize* CFontFace::FindSize(int nSize) const {
  for (int i = 0; i < GetSizeCount(); i++)
    if (GetSize(i)->m_nSize == nSize) return GetSize(i);
  return nullptr;
}

CFontList::CFontList() {
  CDisplayFontEnumerator display;
  Build(display);
}

CFontList::CFontList(CFontEnumerator& fonts) { Build(fonts); }

CFontList::~CFontList() {
  for (int i = 0; i < GetSize(); i++) delete GetAt(i);
  RemoveAll();
}

namespace {

// What the style callback needs besides the face.
struct StyleContext {
  CFontFace* face;
  int pixelsPerInch;
};

}  // namespace

int CALLBACK CFontList::AddFamily(const LOGFONTA* lpLogFont, const TEXTMETRICA*, DWORD nFontType, LPARAM lParam) {
  // Only TrueType families scale cleanly on screen and printer alike; raster,
  // vector and printer-only families are left out.
  // Wine reports a family once for each character set it covers; the face
  // keeps the first.
  CFontList* pList = reinterpret_cast<CFontList*>(lParam);
  if (nFontType == TRUETYPE_FONTTYPE && pList->FindFace(lpLogFont->lfFaceName) == nullptr) {
    pList->Add(new CFontFace(lpLogFont->lfFaceName, lpLogFont->lfCharSet));
  }
  // Nonzero asks for the next family; 0 would end the enumeration and also read as failure in
  // Build.
  return 1;
}

int CALLBACK CFontList::AddStyle(const LOGFONTA* lpLogFont, const TEXTMETRICA* lpMetric, DWORD nFontType,
                                 LPARAM lParam) {
  StyleContext* context = reinterpret_cast<StyleContext*>(lParam);
  CFontFace* face = context->face;
  // Each size keeps the LOGFONT of the first style that offered it, so a face's
  // sizes show its regular style when the family lists that first.
  if ((nFontType & TRUETYPE_FONTTYPE) != 0 || nFontType == 0) {
    for (int size : kStandardSizes) {
      if (face->FindSize(size) != nullptr) continue;
      LOGFONTA lf = *lpLogFont;
      // A negative height asks for the character height without internal leading. The point number
      // goes in unscaled, so size 12 is stored as -12, and width 0 lets the font keep its natural
      // proportions.
      lf.lfHeight = -size;
      lf.lfWidth = 0;
      face->m_sizes.Add(new CFontSize(lf, size));
    }
  } else {
    // A raster font sharing the family's name comes in its one height.
    int pixels = lpMetric->tmHeight - lpMetric->tmInternalLeading;
    // 16 pixels at 96 per inch give 16 * 72 / 96 = 12 points. Without a known resolution the pixel
    // count itself serves as the size.
    int size = context->pixelsPerInch > 0 ? MulDiv(pixels, 72, context->pixelsPerInch) : pixels;
    if (size > 0 && face->FindSize(size) == nullptr) face->m_sizes.Add(new CFontSize(*lpLogFont, size));
  }
  return 1;
}

void CFontList::Build(CFontEnumerator& fonts) {
  if (fonts.EnumFamilies(nullptr, reinterpret_cast<FONTENUMPROCA>(AddFamily), reinterpret_cast<LPARAM>(this)) == 0)
    return;

  // Byte-wise name order, as the font dialogs have always listed them.
  for (int i = 0; i + 1 < GetSize(); i++) {
    int least = i;
    for (int j = i + 1; j < GetSize(); j++)
      if (strcmp(GetFace(j)->m_szName, GetFace(least)->m_szName) < 0) least = j;
    if (least != i) {
      CObject* swap = GetAt(i);
      SetAt(i, GetAt(least));
      SetAt(least, swap);
    }
  }

  const int pixelsPerInch = fonts.PixelsPerInch();
  for (int i = 0; i < GetSize(); i++) {
    StyleContext context = {GetFace(i), pixelsPerInch};
    int result = fonts.EnumFamilies(context.face->m_szName, reinterpret_cast<FONTENUMPROCA>(AddStyle),
                                    reinterpret_cast<LPARAM>(&context));
    // Insertion sort into ascending order, since raster sizes may be appended after the standard
    // ones. FillSizeCombo depends on this order when it picks the last size not above the current
    // number.
    CObArray& sizes = context.face->m_sizes;
    for (int j = 1; j < sizes.GetSize(); j++) {
      CObject* moving = sizes.GetAt(j);
      int k = j;
      for (; k > 0 && static_cast<CFontSize*>(sizes.GetAt(k - 1))->m_nSize > static_cast<CFontSize*>(moving)->m_nSize;
           k--)
        sizes.SetAt(k, sizes.GetAt(k - 1));
      sizes.SetAt(k, moving);
    }
    // The sizes gathered so far are sorted before leaving; the faces after this one stay in the
    // list with no sizes.
    if (result == 0) return;
  }
}

// The match is exact and case-sensitive.
CFontFace* CFontList::FindFace(LPCSTR lpszName) const {
  for (int i = 0; i < GetSize(); i++)
    if (strcmp(GetFace(i)->m_szName, lpszName) == 0) return GetFace(i);
  return nullptr;
}

void CFontList::FillFaceCombo(CComboBox* pFaceCombo, BOOL bBig5Only) {
  pFaceCombo->ResetContent();
  for (int i = 0; i < GetSize(); i++) {
    CFontFace* face = GetFace(i);
    if (!bBig5Only || face->m_nCharSet == CHINESEBIG5_CHARSET) pFaceCombo->AddString(face->m_szName);
  }
}

// Looks the face up by its text, because a combo filled with Big5 faces only has other indexes
// than the list.
CFontFace* CFontList::SelectedFace(CComboBox* pFaceCombo) const {
  int selected = pFaceCombo->GetCurSel();
  if (selected == CB_ERR) return nullptr;
  CString name;
  pFaceCombo->GetLBText(selected, name);
  return FindFace(name);
}

namespace {

// Text without a leading number gives 0, below any stored size: FillSizeCombo then falls back to
// the first entry and GetSelectedHeight finds nothing.
int ComboNumber(CComboBox* pCombo) {
  CString text;
  pCombo->GetWindowText(text);
  return atoi(text);
}

}  // namespace

void CFontList::FillSizeCombo(CComboBox* pFaceCombo, CComboBox* pSizeCombo, LOGFONTA* pLogFont) {
  CFontFace* face = SelectedFace(pFaceCombo);
  if (face == nullptr) return;
  // Must be read before ResetContent, which also clears the combo's edit text.
  const int current = ComboNumber(pSizeCombo);
  pSizeCombo->ResetContent();
  lstrcpynA(pLogFont->lfFaceName, face->m_szName, LF_FACESIZE);
  int selected = -1;
  for (int i = 0; i < face->GetSizeCount(); i++) {
    char text[16];
    wsprintfA(text, "%d", face->GetSize(i)->m_nSize);
    pSizeCombo->AddString(text);
    // With the standard sizes and a current number of 13, the last match is 12 at index 4. That
    // index is later used in the combo, so the combo must keep the order of insertion.
    if (face->GetSize(i)->m_nSize <= current) selected = i;
  }
  if (face->GetSizeCount() == 0) return;
  if (selected < 0) selected = 0;
  // The height is not copied; GetSelectedHeight supplies it.
  const LOGFONTA& chosen = face->GetSize(selected)->m_lf;
  pLogFont->lfCharSet = chosen.lfCharSet;
  pLogFont->lfOutPrecision = chosen.lfOutPrecision;
  pLogFont->lfPitchAndFamily = chosen.lfPitchAndFamily;
  pSizeCombo->SetCurSel(selected);
}

void CFontList::GetSelectedHeight(CComboBox* pFaceCombo, CComboBox* pSizeCombo, int* pHeight) {
  CFontFace* face = SelectedFace(pFaceCombo);
  if (face == nullptr) return;
  CFontSize* size = face->FindSize(ComboNumber(pSizeCombo));
  if (size != nullptr) *pHeight = size->m_lf.lfHeight;
}

CFontList* g_pFontList = nullptr;

namespace {
bool g_bAppFontListOpen = false;
}  // namespace

CFontList* AppFontList() {
  if (g_pFontList == nullptr && g_bAppFontListOpen) g_pFontList = new CFontList;
  return g_pFontList;
}

void OpenAppFontList() { g_bAppFontListOpen = true; }

// Clearing the flag first makes later AppFontList calls return NULL instead of building a new
// list.
void CloseAppFontList() {
  g_bAppFontListOpen = false;
  delete g_pFontList;
  g_pFontList = nullptr;
}
