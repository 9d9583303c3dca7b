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

COleDocument::COleDocument()
    : m_lpRootStg(nullptr),
      m_bReadOnly(FALSE),
      m_dwNextItemNumber(1),
      m_bTempRootPending(FALSE),
      m_lpLoadStg(nullptr),
      m_lpSaveStg(nullptr) {}

COleDocument::~COleDocument() {
  DeleteItems();
  ReleaseRoot();
}

void COleDocument::AddItem(COleClientItem* pItem) {
  if (pItem->m_pDocument != nullptr && pItem->m_pDocument != this) pItem->m_pDocument->RemoveItem(pItem);
  if (m_items.Find(pItem) == nullptr) m_items.AddTail(pItem);
  pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(COleClientItem* pItem) {
  POSITION pos = m_items.Find(pItem);
  if (pos != nullptr) m_items.RemoveAt(pos);
  if (pItem->m_pDocument == this) pItem->m_pDocument = nullptr;
}

void COleDocument::DeleteItems() {
  while (!m_items.IsEmpty()) delete static_cast<COleClientItem*>(m_items.GetHead());
}

void COleDocument::UpdateModifiedFlag() {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    if (GetNextClientItem(pos)->IsModified()) {
      SetModifiedFlag(TRUE);
      return;
    }
  }
}

void COleDocument::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    DWORD dwCount = 0;
    for (POSITION pos = GetStartPosition(); pos != nullptr;)
      if (!GetNextClientItem(pos)->IsBlank()) dwCount++;
    ar << dwCount;
    for (POSITION pos = GetStartPosition(); pos != nullptr;) {
      COleClientItem* pItem = GetNextClientItem(pos);
      if (!pItem->IsBlank()) ar << pItem;
    }
  } else {
    DWORD dwCount = 0;
    ar >> dwCount;
    // Every item takes at least a class reference and its record.
    ar.RequireBytes(dwCount * 20ULL);
    for (DWORD i = 0; i < dwCount; i++) {
      // Reading the item takes it into this document's list.
      if (ar.ReadOwnedObject(RUNTIME_CLASS(COleClientItem)) == nullptr)
        AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    }
  }
}

void COleDocument::CommitItems(IStorage* lpStorage) {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (pItem->IsBlank()) continue;
    if (pItem->m_lpStorage == nullptr) AfxThrowOleException(E_UNEXPECTED);
    pItem->CopyItemStorage(lpStorage);
  }
}

void COleDocument::ReopenItemStorages() {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    pItem->ReleaseItemStorage();
    if (pItem->IsBlank()) continue;
    try {
      if (m_lpRootStg == nullptr) AfxThrowOleException(E_UNEXPECTED);
      pItem->OpenItemStorage(m_lpRootStg, m_bReadOnly);
    } catch (CException* e) {
      e->Delete();  // the item is left blank; the document itself is still sound
      pItem->m_bHasStorage = FALSE;
    }
  }
}

void COleDocument::ReleaseRoot() {
  m_bTempRootPending = FALSE;
  for (POSITION pos = GetStartPosition(); pos != nullptr;) GetNextClientItem(pos)->ReleaseItemStorage();
  if (m_lpRootStg != nullptr) {
    m_lpRootStg->Release();
    m_lpRootStg = nullptr;
  }
}

BOOL COleDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  DeleteItems();
  ReleaseRoot();
  m_dwNextItemNumber = 1;
  m_bReadOnly = FALSE;
  m_bTempRootPending = TRUE;
  return TRUE;
}

IStorage* COleDocument::GetRootStorage() {
  if (m_lpRootStg == nullptr && m_bTempRootPending) {
    m_bTempRootPending = FALSE;
    HRESULT hr = ::StgCreateDocfile(nullptr,
                                    STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_DELETEONRELEASE |
                                        STGM_TRANSACTED,
                                    0, &m_lpRootStg);
    if (FAILED(hr)) {
      // The item asking fails as any item whose storage cannot be made; the
      // next one tries again.
      m_lpRootStg = nullptr;
      m_bTempRootPending = TRUE;
    }
  }
  return m_lpRootStg;
}

void COleDocument::LoadFromStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.OpenStream(lpStorage, "Contents", CFile::modeRead | CFile::shareExclusive, &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  // The items read open their sub-storages in the storage being read.
  IStorage* lpSaved = m_lpLoadStg;
  m_lpLoadStg = lpStorage;
  try {
    Serialize(ar);
  } catch (...) {
    m_lpLoadStg = lpSaved;
    ar.Abort();
    throw;
  }
  m_lpLoadStg = lpSaved;
  ar.Close();
}

void COleDocument::SaveToStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.CreateStream(lpStorage, "Contents", CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate,
                         &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  // The items write only their records here: their data goes into sub-storages.
  IStorage* lpSaved = m_lpSaveStg;
  m_lpSaveStg = lpStorage;
  try {
    Serialize(ar);
  } catch (...) {
    m_lpSaveStg = lpSaved;
    throw;
  }
  m_lpSaveStg = lpSaved;
  ar.Close();
  // What the items' servers hold unsaved goes into the items' storages first.
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (pItem->IsModified()) pItem->SaveObject();
  }
  CommitItems(lpStorage);
}

BOOL COleDocument::OnOpenDocument(LPCSTR lpszPathName) {
  m_bReadOnly = FALSE;
  DeleteContents();
  DeleteItems();
  ReleaseRoot();
  m_dwNextItemNumber = 1;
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
    DeleteItems();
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
  // Every save, back to the file the document holds too, writes a complete new
  // file under a temporary name in the target's folder and then moves it over
  // the target. The file on disk is never written in place: a save that fails
  // on the way (a full disk) leaves it as it was, byte for byte.
  char szTemp[MAX_PATH];
  if (!AfxTempFileBeside(lpszPathName, szTemp)) {
    ReportSaveLoadException(lpszPathName, nullptr, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  BOOL bHoldsTarget = m_lpRootStg != nullptr && !m_strPathName.IsEmpty() &&
                      m_strPathName.CompareNoCase(lpszPathName) == 0;
  BOOL bReleased = FALSE;
  IStorage* lpStorage = nullptr;
  try {
    HRESULT hr = ::StgCreateDocfile(Wide(szTemp).c_str(), STGM_READWRITE | STGM_TRANSACTED |
                                                              STGM_SHARE_EXCLUSIVE | STGM_CREATE,
                                    0, &lpStorage);
    if (FAILED(hr)) AfxThrowOleException(hr);
    // The embedded items' data is copied from the storages they have open.
    SaveToStorage(lpStorage);
    hr = lpStorage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) AfxThrowOleException(hr);
    lpStorage->Release();
    lpStorage = nullptr;
    // The document lets go of its old file before the new one takes the name.
    if (bHoldsTarget) {
      ReleaseRoot();
      bReleased = TRUE;
    }
    if (!::MoveFileExA(szTemp, lpszPathName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      AfxThrowFileException(CFileException::OsErrorToException((LONG)::GetLastError()), (LONG)::GetLastError(),
                            lpszPathName);
  } catch (CException* e) {
    if (lpStorage != nullptr) lpStorage->Release();
    ::DeleteFileA(szTemp);
    // The old file is still there: the document takes it up again.
    if (bReleased) OpenRoot(lpszPathName);
    ReportSaveLoadException(lpszPathName, e, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  // The document now holds the file it was saved to.
  ReleaseRoot();
  OpenRoot(lpszPathName);
  SetModifiedFlag(FALSE);
  return TRUE;
}

void COleDocument::OpenRoot(LPCSTR lpszPathName) {
  m_bReadOnly = FALSE;
  std::wstring wPath = Wide(lpszPathName);
  if (FAILED(::StgOpenStorage(wPath.c_str(), nullptr, kReadWrite, nullptr, 0, &m_lpRootStg))) m_lpRootStg = nullptr;
  ReopenItemStorages();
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
