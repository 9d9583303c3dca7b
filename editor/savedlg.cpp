/*
 * Adds to the common file dialog a preview of the chosen document when opening, and a name without
 * extension when the type changes in saving. The dialog owns the loaded document, while the pane
 * belongs to the dialog's windows, so their lifetimes differ. A new choice in OnFileNameChange
 * first drops the old document and then loads the next; DropDocument also runs after DoModal and
 * in the destructor.
 */
#include "savedlg.h"

#include <dlgs.h>
#include <string.h>

#include "doccore.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "fileprint_res.h"

IMPLEMENT_DYNAMIC(CSaveDlg, CFileDialog)

KindFileType FileTypeOfKind(int nKind) {
  switch (nKind) {
    case kDocPoster: return {IDS_FILTER_POSTERS, "*.ETS", "ETS"};
    case kDocCard: return {IDS_FILTER_CARDS, "*.ETG", "ETG"};
    case kDocCalendar: return {IDS_FILTER_CALENDARS, "*.ETC", "ETC"};
    case kDocSticker: return {IDS_FILTER_STICKERS, "*.ETK", "ETK"};
    default: return {0, nullptr, "ETS"};
  }
}

// A poster gives the resource text followed by |*.ETS||, the doubled bar closing the list; a kind
// without a filter text gives an empty string.
CString FileFilterOfKind(int nKind) {
  KindFileType type = FileTypeOfKind(nKind);
  CString strFilter;
  if (type.nFilterText == 0) return strFilter;
  strFilter.LoadString(type.nFilterText);
  strFilter += '|';
  strFilter += type.lpszPattern;
  strFilter += "||";
  return strFilter;
}

CSaveDlg::CSaveDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                   CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_bOpenMode(bOpenFileDialog),
      m_pPreview(nullptr),
      m_pDocument(nullptr) {}

CSaveDlg::~CSaveDlg() { DropDocument(); }

INT_PTR CSaveDlg::DoModal() {
  INT_PTR nResult = CFileDialog::DoModal();
  // Cleared first, because DropDocument would otherwise ask a pane that is already deleted for its
  // document.
  m_pPreview = nullptr;  // gone with the dialog's windows
  // The file the preview held open is let go before the caller opens it.
  DropDocument();
  return nResult;
}

CRect CSaveDlg::PreviewFrame() {
  CRect rect;
  CWnd* pFrame = GetDlgItem(IDC_FILE_PREVIEW_FRAME);
  if (pFrame == nullptr) return rect;
  pFrame->GetWindowRect(&rect);
  ScreenToClient(&rect);
  return rect;
}

BOOL CSaveDlg::OnInitDialog() {
  CFileDialog::OnInitDialog();
  if (m_bOpenMode && GetDlgItem(IDC_FILE_PREVIEW_FRAME) != nullptr) {
    auto* pPreview = new CDtpPreview(PreviewFrame(), this);
    if (pPreview->m_hWnd != nullptr)
      m_pPreview = pPreview;
    else
      delete pPreview;
  }
  return TRUE;
}

void CSaveDlg::DropDocument() {
  if (m_pDocument == nullptr) return;
  // Detached before the delete, so that the pane does not keep a pointer to a document that is
  // gone.
  if (m_pPreview != nullptr && m_pPreview->GetDocument() == m_pDocument) m_pDocument->RemoveView(m_pPreview);
  delete m_pDocument;
  m_pDocument = nullptr;
}

void CSaveDlg::OnFileNameChange() {
  if (!m_bOpenMode || m_pPreview == nullptr) return;
  CString strPath = GetPathName();
  CRect frame = PreviewFrame();
  // The whole frame is redrawn, since the next page may cover less of it than the last.
  InvalidateRect(&frame, TRUE);
  m_pPreview->Invalidate(TRUE);

  DropDocument();
  DWORD dwAttrib = strPath.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(strPath);
  if (dwAttrib == INVALID_FILE_ATTRIBUTES || (dwAttrib & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  auto* pDoc = new CDtpDocument;
  pDoc->m_bAutoDelete = FALSE;  // the dialog owns it, with or without the pane
  if (!pDoc->OnOpenDocument(strPath) || pDoc->GetPageCount() == 0) {
    delete pDoc;
    return;
  }
  m_pDocument = pDoc;
  pDoc->AddView(m_pPreview);

  // As large as the frame allows, page 0's proportions kept, centred.
  CDtpPage* pPage = pDoc->GetPage(0);
  const int w = pPage->m_nWidth, h = pPage->m_nHeight;
  CRect rect = frame;
  if (w > 0 && h > 0) {
    if (w > h) {
      // A wide 800 x 400 page in a 120 x 160 frame becomes 60 high and starts 50 below the top.
      int cy = ::MulDiv(frame.Width(), h, w);
      rect.top = frame.top + (frame.Height() - cy) / 2;
      rect.bottom = rect.top + cy;
    } else {
      int cx = ::MulDiv(frame.Height(), w, h);
      rect.left = frame.left + (frame.Width() - cx) / 2;
      rect.right = rect.left + cx;
    }
  }
  m_pPreview->MoveWindow(&rect, TRUE);
  pPage->LayoutTexts(m_pPreview);
}

void CSaveDlg::OnTypeChange() {
  if (m_bOpenMode || m_hWnd == nullptr) return;
  // The name as typed, without its extension.
  HWND hDialog = ::GetParent(m_hWnd);
  char szSpec[MAX_PATH] = "";
  // The outer dialog, parent of this window, holds the name; a negative result means it could not
  // be read and leaves the text empty.
  if (::SendMessageA(hDialog, CDM_GETSPEC, MAX_PATH, (LPARAM)szSpec) < 0) szSpec[0] = '\0';
  // Cuts at the last dot, so card.v2.ETG becomes card.v2.
  char* pDot = strrchr(szSpec, '.');
  if (pDot != nullptr) *pDot = '\0';
  ::SendMessageA(hDialog, CDM_SETCONTROLTEXT, IDC_FILE_NAME, (LPARAM)szSpec);
  // Dialogs whose name field is a combo box (cmb13) hold the name there.
  if (HWND hCombo = ::GetDlgItem(hDialog, cmb13)) ::SetWindowTextA(hCombo, szSpec);
}
