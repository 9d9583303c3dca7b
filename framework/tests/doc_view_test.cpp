// Documents and views under the single-document template: New, an edit routed from
// the frame through the view to the document, Save, the save prompt on New and on
// Close, Open, a file that does not read, and a save that fails.
#include <gtest/gtest.h>

#include <string>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

class CToyDoc : public CDocument {
  DECLARE_DYNCREATE(CToyDoc)
 public:
  CString m_strText;
  int m_nEdits = 0;
  bool m_bDiskFull = false;  // storing fails half-way, as on a full disk
  static int s_nLive;
  CToyDoc() { s_nLive++; }
  ~CToyDoc() override { s_nLive--; }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_strText;
      if (m_bDiskFull) AfxThrowFileException(CFileException::diskFull);
      ar << m_nEdits;
    } else
      ar >> m_strText >> m_nEdits;
  }
  void DeleteContents() override {
    m_strText.Empty();
    m_nEdits = 0;
  }

 protected:
  void OnEdit() {
    m_nEdits++;
    m_strText.Format("edit %d", m_nEdits);
    SetModifiedFlag();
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
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 1" "\x01\x00\x00\x00", 11));
  EXPECT_EQ(CountTempFiles(folder), 0);

  // New over a changed document asks first; Cancel keeps everything.
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  app.m_answers = {IDCANCEL};
  EXPECT_EQ(app.OpenDocumentFile(nullptr), nullptr);
  EXPECT_STREQ(pDoc->m_strText, "edit 2");
  EXPECT_TRUE(pDoc->IsModified());
  // No drops the changes; the same document and frame are reused.
  app.m_answers = {IDNO};
  EXPECT_EQ(app.OpenDocumentFile(nullptr), pDoc);
  EXPECT_EQ(app.m_pMainWnd, pFrame);
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());
  EXPECT_FALSE(pDoc->IsModified());
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Save changes to card.toy?", "Save changes to card.toy?"}));

  // Open reads the saved file back.
  EXPECT_EQ(app.OpenDocumentFile(path.c_str()), pDoc);
  EXPECT_STREQ(pDoc->m_strText, "edit 1");
  EXPECT_EQ(pDoc->m_nEdits, 1);

  // A cut file does not open: the standard message, and a fresh document.
  std::string cut = testkit::JoinPath(folder, "cut.toy");
  ASSERT_TRUE(testkit::WriteFile(cut, std::string("\x06" "ed", 3)));
  app.m_boxes.clear();
  EXPECT_EQ(app.OpenDocumentFile(cut.c_str()), nullptr);
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Failed to open document."}));
  EXPECT_TRUE(pDoc->m_strText.IsEmpty());

  // A save that fails half-way leaves the file as it was.
  pDoc->m_strText = "lost";
  pDoc->m_bDiskFull = true;
  app.m_boxes.clear();
  EXPECT_FALSE(pDoc->OnSaveDocument(path.c_str()));
  pDoc->m_bDiskFull = false;
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Failed to save document."}));
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 1" "\x01\x00\x00\x00", 11));
  EXPECT_EQ(CountTempFiles(folder), 0);

  // Close with changes: Yes saves, then frame, view and document go.
  ASSERT_EQ(app.OpenDocumentFile(path.c_str()), pDoc);
  pFrame->SendMessage(WM_COMMAND, ID_TOY_EDIT);
  app.m_boxes.clear();
  app.m_answers = {IDYES};
  pFrame->PostMessage(WM_CLOSE);
  PumpApp(100);
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Save changes to card.toy?"}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CToyDoc::s_nLive, 0);
  EXPECT_EQ(FileBytes(path), std::string("\x06" "edit 2" "\x02\x00\x00\x00", 11));

  app.m_bRecordBoxes = false;
  app.m_answers.clear();
  app.AddDocTemplate(nullptr);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

namespace {

class CTallView : public CScrollView {
  DECLARE_DYNCREATE(CTallView)
 public:
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {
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
  pFrame->MoveWindow(0, 0, 500, 400);
  auto* pView = static_cast<CTallView*>(pFrame->GetActiveView());
  ASSERT_NE(pView, nullptr);
  CRect client;
  pView->GetClientRect(&client);

  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
  pView->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 300));  // a tenth of the height per page
  pView->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 330));
  pView->SendMessage(WM_HSCROLL, SB_BOTTOM);
  pView->SendMessage(WM_VSCROLL, SB_BOTTOM);
  // The far end shows the last of the document, no further.
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(2000 - client.Width(), 3000 - client.Height()));
  pView->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(pView->GetScrollPosition().y, 3000 - client.Height());

  pView->ScrollToPosition(CPoint(100, 50));
  EXPECT_EQ(pView->GetScrollPosition(), CPoint(100, 50));
  CClientDC dc(pView);
  pView->OnPrepareDC(&dc);
  CPoint pt(100, 50);
  dc.LPtoDP(&pt);
  EXPECT_EQ(pt, CPoint(0, 0));  // the document point at the scroll position is the window's corner

  pFrame->SendMessage(WM_CLOSE);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  app.AddDocTemplate(nullptr);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
