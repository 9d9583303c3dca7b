// Documents and views under the single-document template: New, an edit routed from
// the frame through the view to the document, Save, the save prompt on New and on
// Close, Open, a file that does not read, and a save that fails.
#include <gtest/gtest.h>

#include <dde.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

// Drives documents, views, frames, scrolling and shell opening through real windows, using a toy
// document whose file holds a text and an edit count. Each test checks that there is no main
// window, gives the shared application object a template and asks OpenDocumentFile for a document;
// commands, scrolling and drops then arrive as window messages. Message boxes are recorded in
// m_boxes and answered from m_answers. The application object outlives a test, so a frame left
// open by one would fail the first check of the next.
class CToyDoc : public CDocument {
  DECLARE_DYNCREATE(CToyDoc)
 public:
  CString m_strText;
  int m_nEdits = 0;
  bool m_bDiskFull = false;  // storing fails half-way, as on a full disk
  // Counts documents constructed and not yet destroyed, so a test can still check that a document
  // is gone when its pointer may no longer be used.
  static int s_nLive;
  CToyDoc() { s_nLive++; }
  ~CToyDoc() override { s_nLive--; }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_strText;
      // Thrown between the two fields, so the text is already in the archive when the save breaks
      // off.
      if (m_bDiskFull) AfxThrowFileException(CFileException::diskFull);
      ar << m_nEdits;
    } else
      ar >> m_strText >> m_nEdits;
  }
  // New and Open reuse the same document object, so whatever belongs to the old file must be
  // emptied here. m_bDiskFull is not touched; a test that sets it resets it itself.
  void DeleteContents() override {
    m_strText.Empty();
    m_nEdits = 0;
  }

 protected:
  void OnEdit() {
    m_nEdits++;
    m_strText.Format("edit %d", m_nEdits);
    SetModifiedFlag();
    // A null sender means that no view is left out of the update.
    UpdateAllViews(nullptr, 1);
  }
  DECLARE_MESSAGE_MAP()
};

int CToyDoc::s_nLive = 0;
IMPLEMENT_DYNCREATE(CToyDoc, CDocument)
BEGIN_MESSAGE_MAP(CToyDoc, CDocument)
  ON_COMMAND(ID_TOY_EDIT, OnEdit)
END_MESSAGE_MAP()

class CToyView : public CView {
  DECLARE_DYNCREATE(CToyView)
 public:
  int m_nUpdates = 0;
  int m_nDraws = 0;
  void OnDraw(CDC* pDC) override {
    m_nDraws++;
    CToyDoc* pDoc = static_cast<CToyDoc*>(GetDocument());
    // A view may be asked to paint while it has no document attached.
    if (pDoc != nullptr) pDC->TextOut(2, 2, pDoc->m_strText);
  }
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    m_nUpdates++;
    CView::OnUpdate(pSender, lHint, pHint);
  }
};

IMPLEMENT_DYNCREATE(CToyView, CView)

std::string FileBytes(const std::string& path) { return testkit::ReadFile(path); }


std::string FrameTitle() { return testkit::WindowText(AfxGetMainWnd()->m_hWnd); }

TEST(DocumentView, NewEditSaveOpenAndCloseWithTheirPrompts) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  auto* pTemplate = new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CFrameWnd),
                                           RUNTIME_CLASS(CToyView));
  app.AddDocTemplate(pTemplate);
  app.m_boxes.clear();
  app.m_bRecordBoxes = true;
  std::string folder = testkit::TestOut();
  std::string path = testkit::JoinPath(folder, "card.toy");

  // New: a frame with its view on one document named by the template.
  auto* pDoc = static_cast<CToyDoc*>(app.OpenDocumentFile(nullptr));
  ASSERT_NE(pDoc, nullptr);
  auto* pFrame = static_cast<CFrameWnd*>(app.m_pMainWnd);
  ASSERT_NE(pFrame, nullptr);
  auto* pView = static_cast<CToyView*>(pFrame->GetActiveView());
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetDocument(), pDoc);
  EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
  EXPECT_EQ(FrameTitle(), "ToyDoc - Toy Doc");
  EXPECT_GE(pView->m_nUpdates, 1);  // the initial update

  // A command of the frame reaches the document through the view.
  int nUpdates = pView->m_nUpdates;
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  EXPECT_STREQ(pDoc->m_strText, "edit 1");
  EXPECT_TRUE(pDoc->IsModified());
  EXPECT_EQ(pView->m_nUpdates, nUpdates + 1);

  ASSERT_TRUE(pDoc->DoSave(path.c_str()));
  EXPECT_FALSE(pDoc->IsModified());
  EXPECT_EQ(FrameTitle(), "card.toy - Toy Doc");
  // One length byte, six characters and a four-byte little-endian count make 11 bytes. The length
  // is passed because the count contains zero bytes, and the literal is split because the e of
  // edit would otherwise be read as a further hex digit of \x06.
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 1" "\x01\x00\x00\x00", 11));
  EXPECT_EQ(CountTempFiles(folder), 0);

  // New over a changed document asks first; Cancel keeps everything.
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  app.m_answers = {IDCANCEL};
  // Null here means the user cancelled, not that an error occurred.
  EXPECT_EQ(app.OpenDocumentFile(nullptr), nullptr);
  EXPECT_STREQ(pDoc->m_strText, "edit 2");
  EXPECT_TRUE(pDoc->IsModified());
  // No drops the changes; the same document and frame are reused.
  app.m_answers = {IDNO};
  EXPECT_EQ(app.OpenDocumentFile(nullptr), pDoc);
  EXPECT_EQ(app.m_pMainWnd, pFrame);
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());
  EXPECT_FALSE(pDoc->IsModified());
  // One prompt for the cancelled New and one for the New answered with No; the list has not been
  // cleared since the start of the test.
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Save changes to card.toy?", "Save changes to card.toy?"}));

  // Open reads the saved file back.
  EXPECT_EQ(app.OpenDocumentFile(path.c_str()), pDoc);
  EXPECT_STREQ(pDoc->m_strText, "edit 1");
  EXPECT_EQ(pDoc->m_nEdits, 1);

  // A cut file does not open: the standard message, and a fresh document.
  std::string cut = testkit::JoinPath(folder, "cut.toy");
  // The length byte promises six characters and only two follow, so reading runs out of data
  // inside the text.
  ASSERT_TRUE(testkit::WriteFile(cut, std::string("\x06" "ed", 3)));
  app.m_boxes.clear();
  EXPECT_EQ(app.OpenDocumentFile(cut.c_str()), nullptr);
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Failed to open document."}));
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());

  // A save that fails half-way leaves the file as it was.
  pDoc->m_strText = "lost";
  pDoc->m_bDiskFull = true;
  app.m_boxes.clear();
  // The archive has taken "lost" by the time the exception comes; the checks below want the
  // earlier 11 bytes still on disk and no temporary file beside them.
  EXPECT_FALSE(pDoc->OnSaveDocument(path.c_str()));
  pDoc->m_bDiskFull = false;
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Failed to save document."}));
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 1" "\x01\x00\x00\x00", 11));
  EXPECT_EQ(CountTempFiles(folder), 0);

  // Close with changes: Yes saves, then frame, view and document go.
  ASSERT_EQ(app.OpenDocumentFile(path.c_str()), pDoc);
  // Opening the file set the count back to 1, so this edit gives "edit 2" and a count of 2, the
  // bytes expected after the close.
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  app.m_boxes.clear();
  app.m_answers = {IDYES};
  // The close is posted and handled while PumpApp runs the queue. After that the frame, view and
  // document are destroyed, so pFrame, pView and pDoc must not be used again.
  pFrame->PostMessage(WM_CLOSE);
  PumpApp(100);
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Save changes to card.toy?"}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CToyDoc::s_nLive, 0);
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 2" "\x02\x00\x00\x00", 11));

  app.m_bRecordBoxes = false;
  // An answer left over would be given to a prompt of a later test.
  app.m_answers.clear();
  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

// A flow waiting in a message box runs what the box's loop hands out: the
// file commands among them are refused until the flow ends, others run.
TEST(DocumentView, FileCommandsThatArriveWhileAFlowWaitsAreRefused) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CToyView)));
  app.m_boxes.clear();
  app.m_bRecordBoxes = true;
  const std::string path = testkit::JoinPath(testkit::TestOut(), "flows.toy");
  auto* pDoc = static_cast<CToyDoc*>(app.OpenDocumentFile(nullptr));
  ASSERT_NE(pDoc, nullptr);
  CWnd* pFrame = app.m_pMainWnd;
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  ASSERT_TRUE(pDoc->DoSave(path.c_str()));
  // The file as of "edit 1". The next edit changes only the document in memory, which makes it
  // differ from the file.
  const std::string saved = FileBytes(path);
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);

  // Save, as the menu sends it, fails and says so; meanwhile every file
  // command arrives, and an edit.
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
  pDoc->m_bDiskFull = true;
  // Runs while the failure box of the save is up, so the save is still on the call stack when
  // these commands arrive.
  app.m_onBox = [&] {
    // Any of these that ran would leave a trace checked below: a second message box, a file
    // dialog, a lost frame or a changed file.
    for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE})
      pFrame->SendMessage(WM_COMMAND, nID);
    pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  };
  // Sending returns only after the box has been answered, so the disk-full flag stays set for the
  // whole flow.
  pFrame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
  pDoc->m_bDiskFull = false;
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Failed to save document."}));
  EXPECT_TRUE(watcher.Seen().empty());  // no file dialog came up
  EXPECT_EQ(app.m_pMainWnd, pFrame);
  // Edit 1 was saved, edit 2 came before the failing save and edit 3 from inside its box.
  EXPECT_STREQ(pDoc->m_strText, "edit 3");
  EXPECT_TRUE(pDoc->IsModified());
  EXPECT_EQ(FileBytes(path), saved);

  // Once the flow is over, the commands run again.
  app.m_answers = {IDNO};
  pFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());
  EXPECT_FALSE(pDoc->IsModified());
  app.m_bRecordBoxes = false;
  app.m_answers.clear();
  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

TEST(DocumentView, TheStartUpShowCommandIsForTheFirstShowingOnly) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CToyView)));
  int nSavedShow = app.m_nCmdShow;
  // Set to a fixed value so that the way the test program itself was started does not decide the
  // result.
  app.m_nCmdShow = SW_SHOWNORMAL;
  ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
  CWnd* pFrame = app.m_pMainWnd;
  ASSERT_NE(pFrame, nullptr);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  EXPECT_FALSE(::IsZoomed(pFrame->m_hWnd));
  // The user maximises the frame: New keeps it so.
  pFrame->ShowWindow(SW_SHOWMAXIMIZED);
  // Applying SW_SHOWNORMAL a second time would take the frame out of its maximised state.
  ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
  EXPECT_EQ(app.m_pMainWnd, pFrame);
  EXPECT_TRUE(::IsZoomed(pFrame->m_hWnd));
  // A minimised frame comes back.
  pFrame->ShowWindow(SW_MINIMIZE);
  ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
  EXPECT_FALSE(::IsIconic(pFrame->m_hWnd));
  app.m_nCmdShow = nSavedShow;
  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

// A frame whose bars cannot be made: its WM_CREATE fails after its view was made.
class CBarlessFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CBarlessFrame)
 protected:
  // Reached through the ON_WM_CREATE entry of the message map, not as an override.
  int OnCreate(LPCREATESTRUCT lpcs) {
    // The base class runs first so that the view exists when creation fails and has to be cleaned
    // up along with the frame.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    // Returning -1 from WM_CREATE makes the system destroy the window and the creation call fail.
    return -1;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CBarlessFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CBarlessFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CALLBACK CountWindow(HWND, LPARAM lParam) {
  ++*reinterpret_cast<int*>(lParam);
  // TRUE keeps the enumeration going; FALSE would stop the count at the first window.
  return TRUE;
}

// Counts the top-level windows of this thread. Child windows such as a view are not listed
// separately.
int ThreadWindows() {
  int n = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

TEST(DocumentView, AFrameThatFailsToCreateTakesNothingAlongAndLeavesNoWindow) {
  CToyApp& app = TheApp();
  // Taken as a baseline, because the thread may already own windows that have nothing to do with
  // this test.
  int nWindows = ThreadWindows();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CBarlessFrame),
                                            RUNTIME_CLASS(CToyView)));
  int nLive = CToyDoc::s_nLive;
  // Repeated so that anything left behind by one failure meets the next attempt; the index in the
  // message tells which round failed.
  for (int i = 0; i < 3; i++) EXPECT_EQ(app.OpenDocumentFile(nullptr), nullptr) << i;
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CToyDoc::s_nLive, nLive);  // the new document went with its frame
  EXPECT_EQ(ThreadWindows(), nWindows);
  app.AddDocTemplate(nullptr);
}

}  // namespace

namespace {

class CTallView : public CScrollView {
  DECLARE_DYNCREATE(CTallView)
 public:
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {
    // In MM_TEXT one logical unit is one pixel, so the test can compare scroll positions directly
    // with the client rectangle.
    SetScrollSizes(MM_TEXT, CSize(2000, 3000));
    CScrollView::OnInitialUpdate();
  }
};
IMPLEMENT_DYNCREATE(CTallView, CScrollView)

TEST(ScrollView, ScrollPositionsFollowTheBarsAndMoveTheDeviceOrigin) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CTallView)));
  ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
  auto* pFrame = static_cast<CFrameWnd*>(app.m_pMainWnd);
  // Far smaller than the 2000 by 3000 document, so there is room to scroll both ways.
  pFrame->MoveWindow(0, 0, 500, 400);
  auto* pView = static_cast<CTallView*>(pFrame->GetActiveView());
  ASSERT_NE(pView, nullptr);
  CRect client;
  // Measured, not assumed, since borders and scroll bars differ in size between systems. Taken
  // after the move, which changes it.
  pView->GetClientRect(&client);

  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
  pView->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 300));  // a tenth of the height per page
  pView->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  // A line is a tenth of a page: 300 + 30 = 330.
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 330));
  // SB_BOTTOM has the same value as SB_RIGHT, so on the horizontal bar it means the right end.
  pView->SendMessage(WM_HSCROLL, SB_BOTTOM);
  pView->SendMessage(WM_VSCROLL, SB_BOTTOM);
  // The far end shows the last of the document, no further.
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(2000 - client.Width(), 3000 - client.Height()));
  pView->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(pView->GetScrollPosition().y, 3000 - client.Height());

  pView->ScrollToPosition(CPoint(100, 50));
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(100, 50));
  CClientDC dc(pView);
  // A CClientDC does not know the scroll position by itself. This call moves its origin, so (100,
  // 50) less the scroll position (100, 50) lands on (0, 0).
  pView->OnPrepareDC(&dc);
  CPoint pt(100, 50);
  dc.LPtoDP(&pt);
  EXPECT_EQ(pt, CPoint(0, 0));  // the document point at the scroll position is the window's corner

  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

}  // namespace

namespace {

// The client side of a DDE conversation: remembers the server and the acks.
struct DdeClient {
  HWND hWnd = nullptr;
  // Null until a server has answered; Proc also uses it to tell the reply to the initiate from the
  // acks to executes.
  HWND hServer = nullptr;
  std::vector<WORD> acks;  // the status word of each WM_DDE_ACK to an execute
  static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Still null for messages that arrive during CreateWindow, before Connect has stored the
    // pointer.
    auto* self = reinterpret_cast<DdeClient*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (msg == WM_DDE_ACK && self != nullptr) {
      if (self->hServer == nullptr) {
        self->hServer = reinterpret_cast<HWND>(wParam);
        // In the reply to an initiate, lParam carries two plain atoms, which the receiver has to
        // delete. Later acks carry a packed lParam and must be unpacked instead.
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
      } else {
        UINT_PTR status = 0, hCommands = 0;
        // Unpacking has to come before FreeDDElParam, which releases the memory the two values are
        // read from.
        UnpackDDElParam(WM_DDE_ACK, lParam, &status, &hCommands);
        FreeDDElParam(WM_DDE_ACK, lParam);
        // The ack hands the command block allocated in Execute back to this side, which frees it
        // here.
        GlobalFree(reinterpret_cast<HGLOBAL>(hCommands));
        self->acks.push_back((WORD)status);
      }
      return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
  bool Connect(const char* app) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestDdeClient";
    RegisterClassA(&wc);
    hWnd = CreateWindowA("TestDdeClient", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Must be in place before the broadcast, or Proc would find no client to store the answer in.
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ATOM atomApp = GlobalAddAtomA(app), atomTopic = GlobalAddAtomA("system");
    // Sent, not posted: the server sends its ack during this call, so hServer is set on return.
    // The limit of 2000 ms and SMTO_ABORTIFHUNG keep an unresponsive window of another program
    // from blocking the test.
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(hWnd),
                        MAKELPARAM(atomApp, atomTopic), SMTO_ABORTIFHUNG, 2000, nullptr);
    GlobalDeleteAtom(atomApp);
    GlobalDeleteAtom(atomTopic);
    return hServer != nullptr;
  }
  void Execute(const std::string& command) {
    // DDE passes the command in a movable global block; the extra byte is for the terminating
    // zero.
    HGLOBAL hCommands = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
    memcpy(GlobalLock(hCommands), command.c_str(), command.size() + 1);
    GlobalUnlock(hCommands);
    // Only queued here. The command runs and its ack comes back once the test pumps messages.
    PostMessageA(hServer, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(hWnd),
                 PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(hCommands)));
  }
  ~DdeClient() {
    if (hWnd != nullptr) DestroyWindow(hWnd);
  }
};

HGLOBAL DropOf(const std::string& path) {
  // The two extra bytes end the path and then the list of paths. The copy below writes only the
  // first zero; the second comes from GHND, which clears the block. The cleared fWide field also
  // marks the path as ANSI.
  HGLOBAL hDrop = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
  auto* pDrop = static_cast<DROPFILES*>(GlobalLock(hDrop));
  // The offset from the start of the block to the first path, which follows the header directly.
  pDrop->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(pDrop) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
  GlobalUnlock(hDrop);
  return hDrop;
}

// Reads the default value of a key under the current user's Software\Classes; a key that is absent
// gives an empty string.
std::string ClassesValue(const char* key) {
  char value[MAX_PATH] = "";
  LONG size = sizeof value;
  std::string full = std::string("Software\\Classes\\") + key;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return "";
  DWORD type = 0, cb = (DWORD)size;
  RegQueryValueExA(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &cb);
  RegCloseKey(hKey);
  return value;
}

TEST(ShellOpen, DroppedFilesAndDdeOpenCommandsOpenDocumentsAndTheFileTypeIsRegistered) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(new CSingleDocTemplate(IDR_TOYDOC, RUNTIME_CLASS(CToyDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CToyView)));
  auto* pDoc = static_cast<CToyDoc*>(app.OpenDocumentFile(nullptr));
  ASSERT_NE(pDoc, nullptr);
  CWnd* pFrame = app.m_pMainWnd;
  std::string dropped = testkit::JoinPath(testkit::TestOut(), "dropped.toy");
  std::string shelled = testkit::JoinPath(testkit::TestOut(), "shelled.toy");
  // Assigning the text directly does not call SetModifiedFlag, so the document is not marked as
  // changed by it.
  pDoc->m_strText = "dropped";
  ASSERT_TRUE(pDoc->OnSaveDocument(dropped.c_str()));
  pDoc->m_strText = "shelled";
  ASSERT_TRUE(pDoc->OnSaveDocument(shelled.c_str()));

  pFrame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(dropped)));
  EXPECT_STREQ(pDoc->m_strText, "dropped");
  EXPECT_STREQ(pDoc->GetTitle(), "dropped.toy");

  app.EnableShellOpen();
  DdeClient client;
  ASSERT_TRUE(client.Connect("framework_doc_test"));
  EXPECT_EQ(client.hServer, pFrame->m_hWnd);
  client.Execute("[open(\"" + shelled + "\")]");
  client.Execute("[open(\"" + shelled + "\" ; \"x\")]");  // not a command of ours
  // Both commands were posted, so nothing has happened until this runs; it delivers them and then
  // their acks, in order.
  PumpApp(100);
  EXPECT_STREQ(pDoc->m_strText, "shelled");
  // 0x8000 is the bit for a positive ack and 0 is a refusal: the plain open was accepted, the form
  // with a second argument was not.
  EXPECT_EQ(client.acks, (std::vector<WORD>{0x8000, 0}));

  app.RegisterShellFileTypes(TRUE);
  EXPECT_EQ(ClassesValue(".toy"), "ToyDoc.Document");
  EXPECT_EQ(ClassesValue("ToyDoc.Document"), "Toy Document");
  EXPECT_EQ(ClassesValue("ToyDoc.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
  EXPECT_EQ(ClassesValue("ToyDoc.Document\\shell\\open\\ddeexec\\application"), "framework_doc_test");
  // Only the tail is compared because the folder of the program varies. The quotes keep paths with
  // spaces in one piece.
  EXPECT_NE(ClassesValue("ToyDoc.Document\\shell\\open\\command").find("framework_doc_test.exe\" \"%1\""),
            std::string::npos);
  // These keys are in the user's real registry and would outlast the process. The EXPECT checks
  // above do not end the test, so the removal is reached even when one of them fails.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\ToyDoc.Document");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\.toy");

  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

}  // namespace
