// Compound-file documents.
#include <string>

#include "framework.h"
#include "doc/fwoledoc.h"

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

namespace {

std::wstring Wide(LPCSTR lpsz) {
  int nLen = ::MultiByteToWideChar(CP_ACP, 0, lpsz, -1, nullptr, 0);
  std::wstring str(nLen > 0 ? nLen : 1, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, lpsz, -1, &str[0], nLen);
  return str;
}

const DWORD kReadWrite = STGM_READWRITE | STGM_TRANSACTED | STGM_SHARE_DENY_WRITE;
const DWORD kReadOnly = STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_NONE;

}  // namespace

BOOL AfxOleInit() {
  static HRESULT hrInit = ::OleInitialize(nullptr);
  return SUCCEEDED(hrInit);
}

COleDocument::COleDocument() : m_lpRootStg(nullptr), m_bReadOnly(FALSE) {}

COleDocument::~COleDocument() { ReleaseRoot(); }

void COleDocument::ReleaseRoot() {
  if (m_lpRootStg != nullptr) {
    m_lpRootStg->Release();
    m_lpRootStg = nullptr;
  }
}

BOOL COleDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  ReleaseRoot();
  m_bReadOnly = FALSE;
  HRESULT hr = ::StgCreateDocfile(nullptr,
                                  STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_DELETEONRELEASE |
                                      STGM_TRANSACTED,
                                  0, &m_lpRootStg);
  if (FAILED(hr)) {
    m_lpRootStg = nullptr;
    AfxMessageBox(IDP_FW_FAILED_TO_CREATE, MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

void COleDocument::LoadFromStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.OpenStream(lpStorage, "Contents", CFile::modeRead | CFile::shareExclusive, &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
  Serialize(ar);
  ar.Close();
}

void COleDocument::SaveToStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.CreateStream(lpStorage, "Contents", CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate,
                         &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
  Serialize(ar);
  ar.Close();
}

BOOL COleDocument::OnOpenDocument(LPCSTR lpszPathName) {
  m_bReadOnly = FALSE;
  DeleteContents();
  ReleaseRoot();
  SetModifiedFlag(TRUE);  // dirty while it is half read
  std::wstring wPath = Wide(lpszPathName);
  HRESULT hr = ::StgOpenStorage(wPath.c_str(), nullptr, kReadWrite, nullptr, 0, &m_lpRootStg);
  if (FAILED(hr) || m_lpRootStg == nullptr) {
    m_lpRootStg = nullptr;
    hr = ::StgOpenStorage(wPath.c_str(), nullptr, kReadOnly, nullptr, 0, &m_lpRootStg);
    if (SUCCEEDED(hr) && m_lpRootStg != nullptr) m_bReadOnly = TRUE;
  }
  try {
    if (FAILED(hr) || m_lpRootStg == nullptr) {
      m_lpRootStg = nullptr;
      AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    }
    LoadFromStorage(m_lpRootStg);
  } catch (CException* e) {
    DeleteContents();
    ReleaseRoot();
    m_bReadOnly = FALSE;
    ReportSaveLoadException(lpszPathName, e, FALSE, IDP_FW_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCSTR lpszPathName) {
  CWaitCursor wait;
  BOOL bSameAsLoad = m_lpRootStg != nullptr && !m_bReadOnly && !m_strPathName.IsEmpty() &&
                     m_strPathName.CompareNoCase(lpszPathName) == 0;
  if (bSameAsLoad) {
    // The storage is transacted: nothing reaches the file before the commit, and a
    // failure reverts to what the file holds.
    try {
      SaveToStorage(m_lpRootStg);
      HRESULT hr = m_lpRootStg->Commit(STGC_DEFAULT);
      if (FAILED(hr)) AfxThrowOleException(hr);
    } catch (CException* e) {
      m_lpRootStg->Revert();
      ReportSaveLoadException(lpszPathName, e, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
      e->Delete();
      return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
  }

  // A new file: written complete under a temporary name in the target's folder,
  // then moved over the target, so an existing file survives a failed save.
  char szTemp[MAX_PATH];
  if (!AfxTempFileBeside(lpszPathName, szTemp)) {
    ReportSaveLoadException(lpszPathName, nullptr, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  IStorage* lpStorage = nullptr;
  try {
    HRESULT hr = ::StgCreateDocfile(Wide(szTemp).c_str(), STGM_READWRITE | STGM_TRANSACTED |
                                                              STGM_SHARE_EXCLUSIVE | STGM_CREATE,
                                    0, &lpStorage);
    if (FAILED(hr)) AfxThrowOleException(hr);
    SaveToStorage(lpStorage);
    hr = lpStorage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) AfxThrowOleException(hr);
    lpStorage->Release();
    lpStorage = nullptr;
    // The document lets go of its old file before the new one takes the name.
    if (m_strPathName.CompareNoCase(lpszPathName) == 0) ReleaseRoot();
    if (!::MoveFileExA(szTemp, lpszPathName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      AfxThrowFileException(CFileException::OsErrorToException((LONG)::GetLastError()), (LONG)::GetLastError(),
                            lpszPathName);
  } catch (CException* e) {
    if (lpStorage != nullptr) lpStorage->Release();
    ::DeleteFileA(szTemp);
    ReportSaveLoadException(lpszPathName, e, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  // The document now holds the file it was saved to.
  ReleaseRoot();
  m_bReadOnly = FALSE;
  std::wstring wPath = Wide(lpszPathName);
  if (FAILED(::StgOpenStorage(wPath.c_str(), nullptr, kReadWrite, nullptr, 0, &m_lpRootStg))) m_lpRootStg = nullptr;
  SetModifiedFlag(FALSE);
  return TRUE;
}

void COleDocument::OnCloseDocument() {
  // Let go of the file before the document (and maybe the object) goes.
  ReleaseRoot();
  CDocument::OnCloseDocument();
}

BOOL COleDocument::DoFileSave() {
  // A read-only document cannot be written back: ask for a new name.
  if (m_bReadOnly) return DoSave(nullptr);
  return CDocument::DoFileSave();
}

void COleDocument::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bReadOnly); }

BEGIN_MESSAGE_MAP(COleDocument, CDocument)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()
