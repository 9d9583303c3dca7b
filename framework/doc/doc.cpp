// Documents, views and the single-document template.
#include "doc/fwdoc.h"
#include "suite/win32_kit.h"

// Keeps documents, their views and the template that ties them to frame windows. Opening goes
// through CSingleDocTemplate::OpenDocumentFile: it reuses or creates the one document, makes a
// frame if there is none, fills the document and then runs the first update. The view joins the
// document's list while its own window is being created, through the CCreateContext handed down
// from the template. Lifetime hangs on that list and on m_bAutoDelete: with the flag set, removing
// the last view closes and deletes the document, so steps that still need the document clear the
// flag first. Commands a view does not handle go on to its document, then to the template.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

// ----- documents ---------------------------------------------------------------------

CDocument::CDocument() : m_bAutoDelete(TRUE), m_pDocTemplate(nullptr), m_bModified(FALSE) {}

CDocument::~CDocument() {
  // Views outliving their document must not reach back into it.
  for (CView* pView : m_viewList) pView->m_pDocument = nullptr;
  // The template drops its pointer too; otherwise the next open would reuse a deleted document.
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle;
  // Each frame showing the document rebuilds its caption. A view that is not inside a frame is
  // passed over, and a frame reached through two views does no harm, as it compares the text
  // before setting it.
  for (CView* pView : m_viewList) {
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr) pFrame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  char szFull[MAX_PATH];
  // On success the result is the length without the NUL; when the buffer is too small it is the
  // size needed and szFull holds no usable path. Hence the upper bound below, with the name as
  // given for the fallback.
  DWORD nLen = ::GetFullPathNameA(lpszPathName, MAX_PATH, szFull, nullptr);
  m_strPathName = (nLen > 0 && nLen < MAX_PATH) ? CString(szFull) : CString(lpszPathName);
  // The title is what follows the last backslash: for "C:\data\a.txt" nSlash is 7 and the title
  // "a.txt".
  int nSlash = m_strPathName.ReverseFind('\\');
  SetTitle(nSlash >= 0 ? m_strPathName.Mid(nSlash + 1) : m_strPathName);
  CWinApp* pApp = AfxGetApp();
  if (bAddToMRU && pApp != nullptr) pApp->AddToRecentFileList(m_strPathName);
}

// Sets both ends of the link. The list is not searched for duplicates, so call it once per view.
void CDocument::AddView(CView* pView) {
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
}

// With m_bAutoDelete set, taking off the last view deletes the document before this returns.
// Callers must not touch the document afterwards.
void CDocument::RemoveView(CView* pView) {
  for (auto it = m_viewList.begin(); it != m_viewList.end(); ++it) {
    if (*it == pView) {
      // The erase invalidates the iterator, so the loop has to be left before it is advanced.
      m_viewList.erase(it);
      pView->m_pDocument = nullptr;
      break;
    }
  }
  // A document nobody shows any more goes.
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

// A view position is the index of the next view plus one (NULL: none left).
POSITION CDocument::GetFirstViewPosition() const {
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

// With two views the walk starts at position 1: index 0 is returned and the position becomes 2.
// The next call returns index 1 and sets NULL, since 2 is not below the size. Positions are plain
// indexes, so removing a view during a walk shifts the ones behind it.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  // For a NULL position this wraps to a huge number; the test below catches NULL before the index
  // is used.
  UINT_PTR nIndex = reinterpret_cast<UINT_PTR>(rPosition) - 1;
  if (rPosition == nullptr || nIndex >= m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = nIndex + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(nIndex + 2) : nullptr;
  return m_viewList[nIndex];
}

// The sender is left out. With a NULL sender each view in the list is updated.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  std::vector<CView*> views = m_viewList;  // a view may go while it updates
  for (CView* pView : views)
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
}

// Emptying the path makes the next save ask for a name. The title is left alone here;
// OpenDocumentFile sets the default one before calling.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The exception may be NULL, as when a save fails without one. It stays the caller's to delete.
void CDocument::ReportSaveLoadException(LPCSTR, CException* e, BOOL, UINT nIDPDefault) {
  // The user has already been told about a CUserException.
  if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;
  AfxMessageBox(nIDPDefault, MB_ICONEXCLAMATION);
}

// On failure the modified flag tells the caller how far things went, provided it was cleared
// beforehand. Still FALSE means the file did not open and the old contents remain; TRUE means they
// were dropped. OpenDocumentFile relies on this.
BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFile file;
  CFileException fe;
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, IDP_FW_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  // The old contents go only once the file is open, so a wrong name costs the user nothing.
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while it is half read
  try {
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    file.Close();
    // Throws away what was read before the error. The modified flag stays TRUE on purpose, as the
    // signal to the caller.
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, IDP_FW_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  file.Close();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  // The new contents go to a temporary file in the target's folder, which then
  // takes the target's place: a failure on the way leaves the old file untouched.
  suite::ReplacingFile replacing;
  if (!replacing.Begin(lpszPathName, "fw")) {
    ReportSaveLoadException(lpszPathName, nullptr, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  BOOL bWritten = FALSE;
  CException* pError = nullptr;
  {
    // The inner block makes sure the file is closed before Commit or Discard: Windows would not
    // move or delete a temporary file still open for exclusive use.
    CFile file;
    CFileException fe;
    if (file.Open(replacing.path(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fe)) {
      try {
        // The flag keeps the archive's destructor from flushing when Serialize throws; on the good
        // path Close writes out the buffer.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
        file.Close();
        // Set after both closes, because a full disk may show up only when the last buffer is
        // written.
        bWritten = TRUE;
      } catch (CException* e) {
        // Kept beyond the block so that it can be reported after the temporary file is gone, and
        // deleted after that.
        pError = e;
        file.Abort();
      }
    }
  }
  // Without a complete temporary file Commit is not even tried, and the target stays as it was.
  if (!bWritten || !replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    replacing.Discard();  // before the report, which waits for the user
    ReportSaveLoadException(lpszPathName, pError, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    if (pError != nullptr) pError->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Closing the views must not delete the document under our feet.
  BOOL bAutoDelete = m_bAutoDelete;
  // With the flag off, RemoveView for the last view does not call back into this method and delete
  // the document in the middle of the loop.
  m_bAutoDelete = FALSE;
  // The front view is fetched anew on each pass, because destroying one frame can take several
  // views off the list.
  while (!m_viewList.empty()) {
    CView* pView = m_viewList.front();
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr)
      pFrame->DestroyWindow();
    else
      pView->DestroyWindow();
    if (!m_viewList.empty() && m_viewList.front() == pView) RemoveView(pView);  // a view without a window
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  // Nothing may follow this line, and callers must treat the document as gone.
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// TRUE means the caller may go on: nothing was changed, the save worked, or the user chose not to
// save. Cancelling the prompt or the file name dialog gives FALSE, and so does a failed save.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString strName = m_strTitle;
  if (strName.IsEmpty()) strName.LoadString(IDS_FW_UNTITLED);
  CString strPrompt;
  AfxFormatString1(strPrompt, IDP_FW_ASK_TO_SAVE, strName);
  switch (AfxMessageBox(strPrompt, MB_YESNOCANCEL, IDP_FW_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::DoFileSave() {
  // A file that does not exist yields INVALID_FILE_ATTRIBUTES, which has the read-only bit set;
  // the comparison below keeps it from being taken for a read-only file.
  DWORD dwAttrib = ::GetFileAttributesA(m_strPathName);
  // No name yet, or a read-only file: ask for a (new) name.
  if (m_strPathName.IsEmpty() || (dwAttrib != INVALID_FILE_ATTRIBUTES && (dwAttrib & FILE_ATTRIBUTE_READONLY)))
    return DoSave(nullptr);
  return DoSave(m_strPathName);
}

// A NULL or empty name brings up the save dialog. With bReplace FALSE the document keeps its
// former path and title after the write.
BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString strNewName = lpszPathName != nullptr ? CString(lpszPathName) : CString();
  if (strNewName.IsEmpty()) {
    CString strExt;
    if (m_pDocTemplate != nullptr) m_pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt);
    char szFile[MAX_PATH];
    // The title is the proposed name. The same buffer receives the chosen path, so it has full
    // MAX_PATH size.
    lstrcpynA(szFile, m_strTitle, MAX_PATH);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = CWnd::SafeHwndOf(AfxGetMainWnd());
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = MAX_PATH;
    // The dialog wants the extension without its dot: ".txt" is passed as "txt". The pointer leads
    // into strExt, which must live until the dialog returns.
    ofn.lpstrDefExt = strExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(strExt) + (strExt[0] == '.' ? 1 : 0);
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!::GetSaveFileNameA(&ofn)) return FALSE;
    strNewName = szFile;
  }
  if (!OnSaveDocument(strNewName)) return FALSE;
  // The document takes the new name only after the save has worked.
  if (bReplace) SetPathName(strNewName);
  return TRUE;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

// ----- views -----------------------------------------------------------------------

CView::CView() : m_pDocument(nullptr) {}

// This may delete the document if it was the last view.
CView::~CView() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

// Climbs the parent chain to the nearest frame. The walk ends at the first window that is not a
// child, since GetParent would give the owner of a popup from there on and lead into another
// window's frame.
CFrameWnd* CView::GetParentFrame() const {
  for (HWND hWnd = ::GetParent(m_hWnd); hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWnd))) return pFrame;
    if ((::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
  return TRUE;
}

// The context arrives as the creation parameter that CFrameWnd::CreateView passed on. Without a
// context or document the view is still created, unattached.
int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  if (m_pDocument != nullptr) m_pDocument->OnDestroyView(this);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  // CPaintDC validates the update region; without it WM_PAINT would keep coming.
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// A click makes this the frame's active view, and so first in line for commands, unless the base
// result says the click must not activate.
int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != nullptr && nResult != MA_NOACTIVATEANDEAT && nResult != MA_NOACTIVATE) pFrame->SetActiveView(this);
  return nResult;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The view deletes itself with its window, so it has to be created with new and its pointer is
// dead after DestroyWindow.
void CView::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

// ----- templates --------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

// Picks one field of a string split by "\n". For "App\nDoc\nSheet" and index 1, the loop moves
// nStart to 4, nEnd is 7, and the field is "Doc". The last field runs to the end of the string. An
// index past the last field gives FALSE and an empty string.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  CString strAll = m_strDocStrings;
  if (strAll.IsEmpty()) strAll.LoadString(m_nIDResource);
  rString.Empty();
  int nStart = 0;
  for (int i = 0; i < (int)index; i++) {
    int nNext = strAll.Find('\n', nStart);
    if (nNext < 0) return FALSE;
    nStart = nNext + 1;
  }
  int nEnd = strAll.Find('\n', nStart);
  rString = nEnd < 0 ? strAll.Mid(nStart) : strAll.Mid(nStart, nEnd - nStart);
  return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* pObject = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
  CDocument* pDoc = dynamic_cast<CDocument*>(pObject);
  if (pDoc == nullptr) {
    delete pObject;
    return nullptr;
  }
  AddDocument(pDoc);
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on this stack frame and travels through LoadFrame to the frame's and then
  // the view's OnCreate. Nobody may keep its address after creation.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* pObject = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
  CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pObject);
  if (pFrame == nullptr) {
    delete pObject;
    return nullptr;
  }
  // A frame whose window failed has deleted itself.
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strTitle;
  if (!GetDocString(strTitle, fileNewName) || strTitle.IsEmpty()) strTitle.LoadString(IDS_FW_UNTITLED);
  pDocument->SetTitle(strTitle);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos != nullptr) {
    // The position moves on before the prompt, so the walk does not depend on the document
    // afterwards.
    CDocument* pDoc = GetNextDoc(pos);
    if (!pDoc->SaveModified()) return FALSE;
  }
  return TRUE;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc != nullptr) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// With at most one document, its pointer serves as the position; GetNextDoc turns it back and ends
// the walk with NULL.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return reinterpret_cast<POSITION>(m_pOnlyDoc); }

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* pDoc = reinterpret_cast<CDocument*>(rPos);
  rPos = nullptr;
  return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

// Returns NULL when the user cancels or when creating or loading fails. A NULL path means a new,
// empty document.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = m_pOnlyDoc;
  CFrameWnd* pFrame = nullptr;
  BOOL bCreated = FALSE;
  if (pDocument != nullptr) {
    // The one document is reused: its changes are saved (or dropped) first.
    if (!pDocument->SaveModified()) return nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pDocument->GetNextView(pos);
    if (pView != nullptr) pFrame = pView->GetParentFrame();
  } else {
    pDocument = CreateNewDocument();
    if (pDocument == nullptr) return nullptr;
    bCreated = TRUE;
  }
  if (pFrame == nullptr) {
    // If creation fails after the view has attached itself, the view's destructor calls
    // RemoveView. With the flag set that would delete the document, and the code below would then
    // use it again.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;  // a failed frame must not take the document along
    pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
      if (bCreated) delete pDocument;
      return nullptr;
    }
    // Also TRUE for a reused document that had no frame: from here on the flag means there is a
    // new frame to destroy on failure.
    bCreated = TRUE;
  }

  if (lpszPathName == nullptr) {
    SetDefaultTitle(pDocument);
    if (!pDocument->OnNewDocument()) {
      if (bCreated) pFrame->DestroyWindow();
      return nullptr;
    }
  } else {
    BOOL bWasModified = pDocument->IsModified();
    // Cleared so that the flag after a failed open shows whether the old contents were dropped.
    pDocument->SetModifiedFlag(FALSE);
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (bCreated) {
        pFrame->DestroyWindow();
      } else if (!pDocument->IsModified()) {
        pDocument->SetModifiedFlag(bWasModified);  // the old contents are untouched
      } else {
        // The failed read emptied the document: it becomes a new one.
        SetDefaultTitle(pDocument);
        pDocument->OnNewDocument();
      }
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }

  CWinApp* pApp = AfxGetApp();
  // Must come before InitialUpdateFrame, which gives the start-up show command to the main window
  // alone.
  if (bCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr) pApp->m_pMainWnd = pFrame;
  // The document is filled by now, so the view's first update sees the final contents.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}
