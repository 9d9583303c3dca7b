// Opening, saving and exporting the editor's document.
#include <utility>

#include "docsave.h"
#include "dtpdoc.h"
#include "imaging.h"

namespace {

BOOL FileExists(LPCSTR lpszPath) { return ::GetFileAttributesA(lpszPath) != INVALID_FILE_ATTRIBUTES; }

// A memory DC compatible with the screen holding a bitmap of the screen's
// format, given back (bitmap deselected) when it goes.
class CSheetCanvas {
 public:
  CSheetCanvas(int cx, int cy) {
    HDC hScreen = ::GetDC(nullptr);
    m_hDC = ::CreateCompatibleDC(hScreen);
    if (m_hDC != nullptr && cx > 0 && cy > 0) m_hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    ::ReleaseDC(nullptr, hScreen);
    if (m_hBitmap != nullptr) m_hOld = ::SelectObject(m_hDC, m_hBitmap);
  }
  ~CSheetCanvas() {
    Release();
    if (m_hBitmap != nullptr) ::DeleteObject(m_hBitmap);
    if (m_hDC != nullptr) ::DeleteDC(m_hDC);
  }
  CSheetCanvas(const CSheetCanvas&) = delete;
  CSheetCanvas& operator=(const CSheetCanvas&) = delete;

  BOOL IsReady() const { return m_hBitmap != nullptr; }
  HDC GetDC() const { return m_hDC; }
  // The bitmap taken out of the DC, so that its bits can be read.
  HBITMAP Release() {
    if (m_hOld != nullptr) {
      ::SelectObject(m_hDC, m_hOld);
      m_hOld = nullptr;
    }
    return m_hBitmap;
  }

 private:
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
};

// The picture of a canvas as an imaging-library bitmap.
int CanvasToBitmap(CSheetCanvas& canvas, HPALETTE hPalette, ImgBitmap* pBitmap) {
  ::SetMapMode(canvas.GetDC(), MM_TEXT);
  return ImgFromDeviceBitmap(canvas.Release(), pBitmap, hPalette);
}

// A file this call created and could not complete is removed; a file that was
// there before is never touched.
void RemoveIfCreated(LPCSTR lpszPath, BOOL bExisted) {
  if (!bExisted && FileExists(lpszPath)) ::DeleteFileA(lpszPath);
}

}  // namespace

// ----- the application -------------------------------------------------------------

int CDtpDocument::GetAppMode() {
  CDtpAppLink* pLink = CDtpAppLink::Get();
  return pLink != nullptr ? pLink->GetAppMode() : -1;
}

BOOL CDtpDocument::PromptSaveFileName(LPSTR lpszPath) {
  CDtpAppLink* pLink = CDtpAppLink::Get();
  return pLink != nullptr && pLink->PromptSaveFileName(lpszPath);
}

HPALETTE CDtpDocument::GetFramePalette() {
  CDtpAppLink* pLink = CDtpAppLink::Get();
  return pLink != nullptr ? pLink->GetFramePalette() : nullptr;
}

CDtpViewBase* CDtpDocument::GetFirstEditingView() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;)
    if (auto* pView = dynamic_cast<CDtpViewBase*>(GetNextView(pos))) return pView;
  return nullptr;
}

// ----- open ------------------------------------------------------------------------

void CDtpDocument::EnsureRootStorage() {
  // Made, as a new document's, when an item first needs it.
  if (m_lpRootStg == nullptr) m_bTempRootPending = TRUE;
}

BOOL CDtpDocument::OnOpenDocument(LPCSTR lpszPathName) {
  BOOL bOpened = COleDocument::OnOpenDocument(lpszPathName);
  if (bOpened && !KindOpensInMode(m_nKind, GetAppMode())) {
    // A kind this mode does not open fails as any unreadable file does.
    DeleteContents();
    DeleteItems();
    ReleaseRoot();
    m_bReadOnly = FALSE;
    SetModifiedFlag(TRUE);  // the failed open emptied it
    ReportSaveLoadException(lpszPathName, nullptr, FALSE, IDP_FW_FAILED_TO_OPEN_DOC);
    bOpened = FALSE;
  }
  if (!bOpened) EnsureRootStorage();
  return bOpened;
}

void CDtpDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  if (!bSaving && GetFirstViewPosition() == nullptr) return;
  COleDocument::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

// ----- save ------------------------------------------------------------------------

BOOL CDtpDocument::DoFileSave() {
  // The document holds its file open against other writers, so whether it
  // could be written is told by the file's attributes, not by opening it.
  DWORD dwAttrib = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(m_strPathName);
  BOOL bWritable = !m_bReadOnly && dwAttrib != INVALID_FILE_ATTRIBUTES &&
                   (dwAttrib & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  return DoSave(bWritable ? static_cast<LPCSTR>(m_strPathName) : nullptr, TRUE);
}

BOOL CDtpDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString strNewName = lpszPathName != nullptr ? CString(lpszPathName) : CString();
  BOOL bPrompted = FALSE;
  if (strNewName.IsEmpty()) {
    strNewName = m_strPathName;
    if (bReplace && strNewName.IsEmpty()) {
      switch (ProposeSaveName(m_strTitle, m_nKind, strNewName)) {
        case kProposeNothing:
          return FALSE;
        case kProposeInvalidKind:
          AfxMessageBox("Not a valid document.", MB_ICONEXCLAMATION);
          return FALSE;
        default:
          break;
      }
    }
    char szPath[MAX_PATH];
    lstrcpynA(szPath, strNewName, MAX_PATH);
    if (!PromptSaveFileName(szPath)) return FALSE;
    strNewName = szPath;
    bPrompted = TRUE;
  }

  // A name ending in a picture type's three letters, asked for or handed in,
  // exports the sheet: the document keeps its own name and changes.
  int nFormat = ExportFormatOfName(strNewName);
  if (nFormat != 0) return SaveAsImage(strNewName, nFormat);

  BOOL bExisted = FileExists(strNewName);
  CWaitCursor wait;
  if (!OnSaveDocument(strNewName)) {
    if (bPrompted) RemoveIfCreated(strNewName, bExisted);
    return FALSE;
  }
  if (bReplace) SetPathName(strNewName);
  return TRUE;
}

// ----- pictures of the sheet -------------------------------------------------------

void CDtpDocument::DrawAllPages(CDC* pDC, CDtpViewBase* pView) {
  for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;)
    if (auto* pPage = static_cast<CDtpPage*>(m_pages.GetNext(pos))) pPage->DrawOnSheet(pDC, pView);
}

BOOL CDtpDocument::SaveAsImage(LPCSTR lpszFileName, int nFormat) {
  CWinApp* pApp = AfxGetApp();
  int nDpi = pApp != nullptr ? (int)pApp->GetProfileInt("SaveBitmap", "DotsPerInch", 100) : 100;
  int nBits = pApp != nullptr ? (int)pApp->GetProfileInt("SaveBitmap", "BitsPerPixel", 8) : 8;

  // The printable area in page 0's orientation.
  CSize sheet = GetPrintableSize();
  CDtpPage* pFirst = GetPage(0);
  if (pFirst != nullptr && pFirst->m_nWidth > pFirst->m_nHeight) std::swap(sheet.cx, sheet.cy);

  int nResult = IMG_ERR_INVALID_SIZE;
  ImgBitmap picture{};
  if (sheet.cx > 0 && sheet.cy > 0 && nDpi > 0) {
    int cx = ::MulDiv(sheet.cx, nDpi, 100), cy = ::MulDiv(sheet.cy, nDpi, 100);
    if (cx > 0 && cy > 0) {
      CSheetCanvas canvas(cx, cy);
      nResult = IMG_ERR_NO_MEMORY;
      if (canvas.IsReady()) {
        HPALETTE hPalette = GetFramePalette();
        CDC dc;
        dc.Attach(canvas.GetDC());
        HPALETTE hOldPalette = hPalette != nullptr ? ::SelectPalette(dc.m_hDC, hPalette, FALSE) : nullptr;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(sheet.cx, sheet.cy);
        dc.SetViewportExt(cx, cy);
        CRect area(0, 0, sheet.cx, sheet.cy);
        ::FillRect(dc.m_hDC, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        {
          CWaitCursor wait;
          DrawAllPages(&dc, GetFirstEditingView());
        }
        if (hOldPalette != nullptr) ::SelectPalette(dc.m_hDC, hOldPalette, TRUE);
        dc.Detach();
        nResult = CanvasToBitmap(canvas, hPalette, &picture);
      }
    }
  }

  if (nResult == IMG_SUCCESS) {
    BOOL bExisted = FileExists(lpszFileName);
    BOOL bJpeg = nFormat == IMG_FORMAT_JPEG;
    nResult = ImgSaveFile(lpszFileName, &picture, nFormat, bJpeg ? 24 : nBits, bJpeg ? 16 : 0);
    ImgFreeBitmap(&picture);
    if (nResult != IMG_SUCCESS) RemoveIfCreated(lpszFileName, bExisted);
  }
  if (nResult != IMG_SUCCESS) {
    AfxMessageBox(LoadImagingErrorText(nResult).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

BOOL CDtpDocument::SavePreviewBitmap(LPCSTR lpszFileName) {
  CDtpPage* pPage = GetPage(0);
  if (pPage == nullptr || pPage->m_nWidth <= 0 || pPage->m_nHeight <= 0) return FALSE;
  const int cx = pPage->m_nWidth, cy = pPage->m_nHeight;

  // Line breaks as the printer makes them.
  CDtpViewBase* pView = GetFirstEditingView();
  pPage->LayoutTexts(dynamic_cast<CWnd*>(pView));

  ImgBitmap picture{};
  int nResult = IMG_ERR_NO_MEMORY;
  {
    CSheetCanvas canvas(cx, cy);
    if (canvas.IsReady()) {
      HPALETTE hPalette = GetFramePalette();
      CDC dc;
      dc.Attach(canvas.GetDC());
      HPALETTE hOldPalette = hPalette != nullptr ? ::SelectPalette(dc.m_hDC, hPalette, FALSE) : nullptr;
      dc.SetMapMode(MM_ANISOTROPIC);
      CRect area(0, 0, cx, cy);
      ::FillRect(dc.m_hDC, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      pPage->Draw(&dc, pView);
      if (hOldPalette != nullptr) ::SelectPalette(dc.m_hDC, hOldPalette, TRUE);
      dc.Detach();
      nResult = CanvasToBitmap(canvas, hPalette, &picture);
    }
  }
  if (nResult != IMG_SUCCESS) return FALSE;

  // Longer side 120 pixels, proportions kept.
  int nLong = cx > cy ? cx : cy, nShort = cx > cy ? cy : cx;
  int nOther = ::MulDiv(120, nShort, nLong);
  if (nOther < 1) nOther = 1;
  nResult = cx > cy ? ImgResize(&picture, 120, nOther, IMG_RESIZE_SMOOTH)
                    : ImgResize(&picture, nOther, 120, IMG_RESIZE_SMOOTH);
  BOOL bExisted = FileExists(lpszFileName);
  if (nResult == IMG_SUCCESS) nResult = ImgSaveFile(lpszFileName, &picture, IMG_FORMAT_BMP, 8, 0);
  ImgFreeBitmap(&picture);
  if (nResult != IMG_SUCCESS) RemoveIfCreated(lpszFileName, bExisted);
  return nResult == IMG_SUCCESS;
}
