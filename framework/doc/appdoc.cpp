// The application's side of documents: the one document template it owns
// (deleted with the application) and the File New and Open commands that go
// through it.
#include <string>

#include "doc/fwdoc.h"

CWinApp::~CWinApp() {
  delete m_pRecentFileList;
  delete m_pDocTemplate;
  if (m_hDevMode != nullptr) ::GlobalFree(m_hDevMode);
  if (m_hDevNames != nullptr) ::GlobalFree(m_hDevNames);
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  if (pState->m_pCurrentWinApp == this) {
    pState->m_pCurrentWinApp = nullptr;
    pState->m_lpszCurrentAppName = nullptr;
  }
  if (pState->m_hDlgBkBrush != nullptr) {
    ::DeleteObject(pState->m_hDlgBkBrush);
    pState->m_hDlgBkBrush = nullptr;
  }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  delete m_pDocTemplate;
  // The printer settings go with the old template; the next print job fetches
  // them anew (a freed handle left here would be lent to it).
  if (m_hDevMode != nullptr) ::GlobalFree(m_hDevMode);
  if (m_hDevNames != nullptr) ::GlobalFree(m_hDevNames);
  m_hDevMode = m_hDevNames = nullptr;
  m_pDocTemplate = pTemplate;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  return m_pDocTemplate != nullptr ? m_pDocTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::OnFileNew() {
  if (m_pDocTemplate != nullptr) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  if (m_pDocTemplate == nullptr) return;
  CString strFilter, strExt;
  m_pDocTemplate->GetDocString(strFilter, CDocTemplate::filterName);
  m_pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt);
  // "name|*.ext|All Files (*.*)|*.*||" with the bars as the dialog's NULs.
  std::string strFilters;
  if (!strFilter.IsEmpty() && !strExt.IsEmpty())
    strFilters = std::string(strFilter) + "|*" + std::string(strExt) + "|";
  strFilters += "All Files (*.*)|*.*||";
  for (char& ch : strFilters)
    if (ch == '|') ch = '\0';
  char szFile[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = CWnd::SafeHwndOf(m_pMainWnd);
  ofn.lpstrFilter = strFilters.c_str();
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (::GetOpenFileNameA(&ofn)) OpenDocumentFile(szFile);
}
