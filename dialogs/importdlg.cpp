/*
 * Shows the selected picture in a frame inside the Open dialog and carries the chosen file back to
 * the caller. Each selection change replaces the one preview object the dialog owns and
 * invalidates the frame's area, and the OnPaint that follows draws it. RunImportDialog sets up the
 * dialog from the data and writes the results into the data on OK.
 */
#include "importdlg.h"

#include "drawimage.h"
#include "skin.h"

namespace {
// The child template and its preview frame.
constexpr UINT kImportTemplate = 1537;
constexpr UINT kPreviewFrame = 1009;
}  // namespace

IMPLEMENT_DYNAMIC(CImportDlg, CFileDialog)

BEGIN_MESSAGE_MAP(CImportDlg, CFileDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CImportDlg::CImportDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                       LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd), m_nLoadOption(0),
      m_nPictureKind(0), m_pPreview(nullptr) {}

CImportDlg::~CImportDlg() { DeletePreview(); }

void CImportDlg::DeletePreview() {
  delete m_pPreview;
  m_pPreview = nullptr;
}

BOOL CImportDlg::OnInitDialog() {
  CFileDialog::OnInitDialog();
  DeletePreview();
  return TRUE;
}

// Goes through screen coordinates, since the frame and the dialog have different origins.
BOOL CImportDlg::PreviewArea(CRect& rect) {
  CWnd* pFrame = GetDlgItem(kPreviewFrame);
  if (pFrame == nullptr) return FALSE;
  pFrame->GetClientRect(&rect);
  pFrame->ClientToScreen(&rect);
  ScreenToClient(&rect);
  return TRUE;
}

void CImportDlg::OnFileNameChange() {
  CFileDialog::OnFileNameChange();
  CString path = GetPathName();
  DeletePreview();
  CWnd* pFrame = GetDlgItem(kPreviewFrame);
  if (pFrame != nullptr && !path.IsEmpty()) {
    CRect client;
    pFrame->GetClientRect(&client);
    // Previews hold their own bitmaps: the shared cache is for page pictures.
    m_pPreview = new CDrawImage(&client, path, m_nLoadOption, FALSE, 0, FALSE);
    // A file that does not load as a picture leaves no preview, and OnPaint then shows an empty
    // white frame.
    if (m_pPreview->m_pImage == nullptr || !m_pPreview->m_pImage->IsLoaded()) DeletePreview();
  }
  CRect area;
  if (PreviewArea(area)) InvalidateRect(&area, TRUE);
}

void CImportDlg::OnPaint() {
  // Nothing is drawn on this DC, but creating it validates the dialog; without it WM_PAINT would
  // come again and again.
  CPaintDC paint(this);
  CWnd* pFrame = GetDlgItem(kPreviewFrame);
  if (pFrame == nullptr) return;
  CRect rect;
  pFrame->GetClientRect(&rect);
  rect.DeflateRect(1, 1);
  HDC hDC = ::GetDC(pFrame->m_hWnd);
  HPALETTE hPalette = SkinPalette();
  HPALETTE hOld = nullptr;
  if (hPalette != nullptr) {
    hOld = ::SelectPalette(hDC, hPalette, ::GetActiveWindow() != ::GetParent(m_hWnd));
    ::RealizePalette(hDC);
  }
  ::FillRect(hDC, &rect, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  if (m_pPreview != nullptr) {
    CDC dc;
    dc.Attach(hDC);
    m_pPreview->DrawPreview(&dc, &rect, FALSE, kAlignCentre);
    dc.Detach();
  }
  // The frame's own painting would wipe the picture out.
  ::ValidateRect(pFrame->m_hWnd, nullptr);
  if (hPalette != nullptr) ::SelectPalette(hDC, hOld, TRUE);
  ::ReleaseDC(pFrame->m_hWnd, hDC);
}

BOOL RunImportDialog(CWnd* pParent, ImportDialogData& data) {
  CImportDlg dlg(TRUE, nullptr, data.strFileName,
                 OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST, nullptr, pParent);
  // This field wants strings that each end in a null, with an empty one closing the list, not the
  // '|' form the constructor takes; hence the nullptr above.
  dlg.m_ofn.lpstrFilter = kImportFilter;
  dlg.m_ofn.nFilterIndex = data.nFilterIndex;
  dlg.m_ofn.lpTemplateName = MAKEINTRESOURCEA(kImportTemplate);
  // Only the pointer is stored, so strFolder must stay unchanged until DoModal returns.
  dlg.m_ofn.lpstrInitialDir = data.strFolder.IsEmpty() ? nullptr : (LPCSTR)data.strFolder;
  dlg.m_nLoadOption = data.nLoadOption;
  dlg.m_nPictureKind = data.nPictureKind;
  if (dlg.DoModal() != IDOK) return FALSE;
  data.strPath = dlg.GetPathName();
  // Offset of the name in the path: 8 for C:\Pics\rose.bmp.
  data.nFileOffset = dlg.m_ofn.nFileOffset;
  data.nFilterIndex = (int)dlg.m_ofn.nFilterIndex;
  data.nPictureKind = dlg.m_nPictureKind;
  return TRUE;
}
