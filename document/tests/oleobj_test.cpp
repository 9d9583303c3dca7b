// Embedded objects on a page, served by the shape server double: the page
// rectangle following the server's extent (first size, scaling, in place),
// the position the item reports to its server and takes from it, the verbs
// run by OnOpen (Ctrl opens a window of its own), one object active in place
// per view, drawing with the state border, cloning, and the records in a
// document file (decoded again by check_docfile.py, the item's storage listed
// by olefile), malformed records included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docfile_fixtures.h"
#include "dtpdoc.h"
#include "fakes.h"
#include "oleobj.h"
#include "shapesrv_fixture.h"
#include "testkit.h"

namespace {

const COLORREF kGreen = RGB(0, 200, 0);
const COLORREF kRed = RGB(220, 0, 0);

// A view of the editor's kind on a real window, showing the page at half size
// scrolled by (5, 7) pixels, that records what it is asked to select.
class COleTestView : public CView, public CDtpViewBase {
  DECLARE_DYNCREATE(COleTestView)
 public:
  void OnDraw(CDC*) override {}
  CDtpPage* GetCurrentPage() override { return page; }
  void DocToClientPoint(POINT& p) override {
    p.x = p.x / 2 - 5;
    p.y = p.y / 2 - 7;
  }
  void ClientToDocRect(RECT& r) override {
    r.left = (r.left + 5) * 2;
    r.right = (r.right + 5) * 2;
    r.top = (r.top + 7) * 2;
    r.bottom = (r.bottom + 7) * 2;
  }
  CDC* GetPreparedDC() override { return nullptr; }
  void ReleasePreparedDC(CDC*) override {}
  BOOL IsSelected(const CDtpObj* pObj) override { return pObj == selected; }
  void InvalidateClientRect(const RECT& rect) override { invalidated.push_back(CRect(rect)); }
  void RemoveFromSelection(CDtpObj* pObj) override {
    if (selected == pObj) selected = nullptr;
  }
  void ClearSelection() override { selected = nullptr; }
  void Select(CDtpObj* pObj, BOOL bAdd) override {
    selects.push_back({pObj, bAdd});
    if (!bAdd || pObj != nullptr) selected = pObj;
  }

  CDtpPage* page = nullptr;
  CDtpObj* selected = nullptr;
  std::vector<std::pair<CDtpObj*, BOOL>> selects;
  std::vector<CRect> invalidated;
};
IMPLEMENT_DYNCREATE(COleTestView, CView)

// A card document with the view in a frame window.
class OleObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(server.Ready());
    LoadUndoNames();
    g_nCurDocKind = kDocCard;
    g_nCurDocSubKind = 0;
    doc = std::make_unique<CDtpDocument>();
    doc->m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc->OnNewDocument());
    doc->CreatePagesForPrinter(FALSE);
    page = doc->GetPage(1);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Objects", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(COleTestView);
    context.m_pCurrentDoc = doc.get();
    view = static_cast<COleTestView*>(frame->CreateView(&context));
    ASSERT_NE(view, nullptr);
    frame->RecalcLayout();
    view->page = page;
  }
  void TearDown() override {
    if (frame != nullptr) frame->DestroyWindow();
    doc.reset();
    g_nCurDocKind = kDocNone;
    OleSetClipboard(nullptr);
    EXPECT_EQ(server.Alive(), 0);
  }

  // A new object on the page with a shape of the server on rect.
  COleObj* AddShape(const CRect& rect, COLORREF color, LONG cx, LONG cy) {
    if (!server.CopyToClipboard(CLSID_SuiteShape, color, cx, cy)) return nullptr;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data))) return nullptr;
    auto* pObj = new COleObj(rect);
    pObj->m_pClientItem = new CDtpClientItem(doc.get(), pObj);
    BOOL bMade = pObj->m_pClientItem->CreateFromData(data);
    data->Release();
    if (!bMade) {
      delete pObj;
      return nullptr;
    }
    page->AddObject(pObj);
    return pObj;
  }
  // The server's window relative to the view's client area.
  CRect ServerWindowPlace() {
    CRect rect;
    GetWindowRect(server.Window(), &rect);
    MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  std::string Path(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }

  ShapeServer server;
  std::unique_ptr<CDtpDocument> doc;
  CDtpPage* page = nullptr;
  CFrameWnd* frame = nullptr;
  COleTestView* view = nullptr;
};

// Holds Ctrl down in the calling thread's key state while it lives.
class CtrlHeld {
 public:
  CtrlHeld() {
    GetKeyboardState(saved_);
    BYTE keys[256];
    memcpy(keys, saved_, sizeof keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
  }
  ~CtrlHeld() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

TEST_F(OleObjTest, ThePageRectangleFollowsTheServersExtent) {
  struct Case {
    const char* name;
    CSize stored;  // the object's extent before the server's change
    CSize server;  // the server's extent after it
    bool inPlace;
    CRect before, after;
  } cases[] = {
      {"first size", {0, 0}, {2540, 5080}, false, {100, 100, 250, 250}, {100, 100, 200, 300}},
      {"one part unknown is the first time", {0, 3000}, {2540, 2540}, false, {100, 100, 250, 250},
       {100, 100, 200, 200}},
      {"twice as wide", {2540, 2540}, {5080, 2540}, false, {100, 100, 200, 200}, {100, 100, 300, 200}},
      {"scaled, not set", {2540, 2540}, {1270, 7620}, false, {10, 20, 110, 70}, {10, 20, 60, 170}},
      {"the same size", {2540, 2540}, {2540, 2540}, false, {100, 100, 150, 150}, {100, 100, 150, 150}},
      {"active in place", {2540, 2540}, {5080, 2540}, true, {100, 100, 200, 200}, {100, 100, 200, 200}},
      {"a stored extent no scale can follow", {1, 1}, {254000, 2540}, false, {0, 0, 30000, 30000},
       {0, 0, 10000, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COleObj* pObj = AddShape(c.before, kGreen, 999, 999);
    ASSERT_NE(pObj, nullptr);
    CDtpClientItem* pItem = pObj->m_pClientItem;
    pObj->m_extent = c.stored;
    if (c.inPlace) {
      ASSERT_TRUE(pItem->DoVerb(OLEIVERB_INPLACEACTIVATE, view));
      ASSERT_TRUE(pItem->IsInPlaceActive());
    }
    // The server tells the item that it changed; the item takes the extent over.
    ASSERT_TRUE(server.Change(c.server.cx, c.server.cy, CLR_INVALID));
    EXPECT_EQ(pObj->m_rect, c.after);
    EXPECT_EQ(pObj->m_extent, c.server);
    EXPECT_FALSE(pItem->UpdateExtent());  // nothing new the second time
    pItem->Close();
    page->RemoveObject(pObj);
    delete pObj;
  }
}

TEST_F(OleObjTest, AnEmptyRectangleTakesTheServersSizeAtTheFirstPositionRequest) {
  COleObj* pObj = AddShape(CRect(100, 60, 100, 60), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  ASSERT_TRUE(pObj->OnOpen(view, FALSE));  // in place: the server asks where
  EXPECT_EQ(pObj->m_rect, CRect(100, 60, 200, 160));
  EXPECT_EQ(pObj->m_extent, CSize(2540, 2540));
  EXPECT_EQ(server.State(), kShapeUIActive);
  // Half size, scrolled by (5, 7): the client rectangle of the page rectangle.
  EXPECT_EQ(ServerWindowPlace(), CRect(45, 23, 95, 73));
  // Activating selects the object alone.
  ASSERT_FALSE(view->selects.empty());
  EXPECT_EQ(view->selects.back(), std::make_pair(static_cast<CDtpObj*>(pObj), FALSE));
}

TEST_F(OleObjTest, OnOpenRunsThePrimaryVerbOrWithCtrlOpensAWindow) {
  COleObj* pObj = AddShape(CRect(100, 100, 200, 200), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  {
    CtrlHeld ctrl;
    EXPECT_TRUE(pObj->OnOpen(view, FALSE));
  }
  EXPECT_EQ(server.LastVerb(), OLEIVERB_OPEN);
  EXPECT_EQ(server.State(), kShapeOpen);
  EXPECT_EQ(pObj->m_pClientItem->GetItemState(), (UINT)COleClientItem::openState);
  pObj->m_pClientItem->Close();
  EXPECT_TRUE(pObj->OnOpen(view, FALSE));
  EXPECT_EQ(server.LastVerb(), OLEIVERB_PRIMARY);
  EXPECT_EQ(server.State(), kShapeUIActive);
  EXPECT_EQ(GetParent(server.Window()), view->m_hWnd);
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), pObj->m_pClientItem);
}

TEST_F(OleObjTest, ActivatingOneObjectInPlaceClosesTheOtherAndKeepsItsChanges) {
  COleObj* pFirst = AddShape(CRect(100, 100, 200, 200), kGreen, 2540, 2540);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_TRUE(pFirst->OnOpen(view, FALSE));
  ASSERT_TRUE(pFirst->m_pClientItem->IsInPlaceActive());
  ASSERT_TRUE(server.Change(0, 0, kRed));  // changed while active
  ASSERT_TRUE(pFirst->m_pClientItem->IsModified());

  COleObj* pSecond = AddShape(CRect(300, 100, 400, 200), kGreen, 2540, 2540);
  ASSERT_NE(pSecond, nullptr);
  ASSERT_TRUE(pSecond->OnOpen(view, FALSE));
  EXPECT_TRUE(pSecond->m_pClientItem->IsInPlaceActive());
  EXPECT_FALSE(pFirst->m_pClientItem->IsInPlaceActive());
  EXPECT_EQ(pFirst->m_pClientItem->GetItemState(), (UINT)COleClientItem::loadedState);
  EXPECT_FALSE(pFirst->m_pClientItem->IsModified());  // saved into its storage when it closed
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), pSecond->m_pClientItem);
  EXPECT_EQ(view->selected, pSecond);
}

TEST_F(OleObjTest, TheServerMovesTheObjectAndTheObjectMovesTheServer) {
  COleObj* pObj = AddShape(CRect(100, 100, 200, 200), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  pObj->m_extent = CSize(2540, 2540);
  ASSERT_TRUE(pObj->OnOpen(view, FALSE));
  doc->SetModifiedFlag(FALSE);

  // The server sizes itself in place and asks for room: the rectangle follows
  // (client to page units), the extent is taken as the server has it now.
  ASSERT_TRUE(server.Change(5080, 0, CLR_INVALID));
  EXPECT_EQ(pObj->m_rect, CRect(100, 100, 200, 200));  // not scaled while in place
  CRect asked(45, 43, 145, 93);
  ASSERT_TRUE(server.RequestPosRect(&asked));
  EXPECT_EQ(pObj->m_rect, CRect(100, 100, 300, 200));
  EXPECT_EQ(pObj->m_extent, CSize(5080, 2540));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(ServerWindowPlace(), asked);

  // Moved on the page, the object takes the server's window along.
  pObj->m_rectSaved = pObj->m_rect;
  pObj->m_rect.OffsetRect(40, 20);
  view->invalidated.clear();
  pObj->InvalidateMove(view, FALSE);
  EXPECT_EQ(ServerWindowPlace(), CRect(65, 53, 165, 103));
  EXPECT_EQ(view->invalidated.size(), 2u);  // the old place and the new one
}

TEST_F(OleObjTest, TheBorderShowsWhenTheObjectIsOpen) {
  COleObj* pObj = AddShape(CRect(10, 10, 70, 50), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  // The pixel on the rectangle's top edge, and how many black pixels lie inside.
  auto drawn = [&](BOOL bBorder) {
    Canvas canvas(80, 60);
    pObj->Draw(canvas.cdc(), nullptr, bBorder);
    int nBlackInside = 0;
    for (int y = 12; y < 48; y++)
      for (int x = 12; x < 68; x++) nBlackInside += canvas.At(x, y) == RGB(0, 0, 0);
    return std::make_pair(canvas.At(40, 10), nBlackInside);
  };
  // Without a border only the item; with one a solid line around it.
  EXPECT_EQ(drawn(FALSE), std::make_pair(kGreen, 0));
  EXPECT_EQ(drawn(TRUE), std::make_pair(RGB(0, 0, 0), 0));
  // Open in its own window: hatched inside.
  ASSERT_TRUE(pObj->m_pClientItem->DoVerb(OLEIVERB_OPEN, view));
  EXPECT_EQ(drawn(TRUE).first, RGB(0, 0, 0));
  EXPECT_GT(drawn(TRUE).second, 0);
  pObj->m_pClientItem->Close();
  EXPECT_EQ(drawn(TRUE), std::make_pair(RGB(0, 0, 0), 0));
  // Without an item there is nothing to draw.
  COleObj empty(CRect(10, 10, 70, 50));
  Canvas canvas(80, 60);
  empty.Draw(canvas.cdc(), nullptr, TRUE);
  EXPECT_EQ(canvas.At(10, 10), RGB(255, 255, 255));
}

TEST_F(OleObjTest, ACloneKeepsTheStylesAndStartsWithoutAnExtent) {
  COleObj* pObj = AddShape(CRect(100, 100, 200, 200), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  pObj->m_extent = CSize(2540, 2540);
  pObj->m_lineStyle.nPenStyle = 0;
  pObj->m_lineStyle.nWidth = 7;
  pObj->m_fillStyle.nBrushStyle = 2;
  auto* pClone = static_cast<COleObj*>(pObj->Clone(page));
  ASSERT_NE(pClone, nullptr);
  EXPECT_EQ(page->m_objects.GetTail(), pClone);
  EXPECT_EQ(pClone->m_rect, pObj->m_rect);
  EXPECT_EQ(pClone->m_extent, CSize(0, 0));
  EXPECT_EQ(pClone->m_lineStyle.nWidth, 7);
  EXPECT_EQ(pClone->m_fillStyle.nBrushStyle, 2);
  ASSERT_NE(pClone->m_pClientItem, nullptr);
  EXPECT_NE(pClone->m_pClientItem, pObj->m_pClientItem);
  EXPECT_EQ(pClone->m_pClientItem->m_pOwner, pClone);
  EXPECT_EQ(server.Alive(), 2);

  // An object whose item holds nothing cannot be copied: nothing is added.
  auto* pBlank = new COleObj(CRect(0, 0, 10, 10));
  pBlank->m_pClientItem = new CDtpClientItem(doc.get(), pBlank);
  page->AddObject(pBlank);
  int nObjects = page->m_objects.GetCount();
  int nItems = doc->GetItemCount();
  bool bThrew = false;
  try {
    pBlank->Clone(page);
  } catch (COleException* e) {
    bThrew = true;
    e->Delete();
  }
  EXPECT_TRUE(bThrew);
  EXPECT_EQ(page->m_objects.GetCount(), nObjects);
  EXPECT_EQ(doc->GetItemCount(), nItems);
}

TEST_F(OleObjTest, ObjectsAndTheirItemsGoIntoTheFileAndComeBack) {
  COleObj* pObj = AddShape(CRect(100, 120, 300, 220), kGreen, 5080, 2540);
  ASSERT_NE(pObj, nullptr);
  ASSERT_TRUE(pObj->m_pClientItem->UpdateExtent());
  EXPECT_EQ(pObj->m_rect, CRect(100, 120, 300, 220));  // 5080 x 2540 is 200 x 100
  std::string path = Path("ole.etg");
  doc->m_nKind = kDocCard;
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  // What the checker must decode from the file: the item record in the
  // embedded-item list, the object on the second page referring back to it.
  std::string expected =
      "{\"embedded_items\": 1, \"version\": 513, \"page_width\": 827, \"page_height\": 1169, \"kind\": 2, "
      "\"sub_kind\": 0, \"description\": \"\", \"storages\": [[\"Embedding 1\", \"ShapeData\"], "
      "[\"Embedding 1\", \"\\u0002OlePres000\"]], \"pages\": [";
  for (int n = 0; n < doc->GetPageCount(); n++) {
    CDtpPage* pPage = doc->GetPage(n);
    expected += std::string(n ? ", " : "") + "{\"class\": \"CDtpPage\", \"width\": " +
                std::to_string(pPage->m_nWidth) + ", \"height\": " + std::to_string(pPage->m_nHeight) +
                ", \"origin\": [" + std::to_string(pPage->m_ptOrigin.x) + ", " +
                std::to_string(pPage->m_ptOrigin.y) + "], \"upside_down\": " +
                std::to_string(pPage->m_bUpsideDown) + ", \"objects\": [";
    if (pPage == page)
      expected += "{\"class\": \"COleObj\", \"rect\": [100, 120, 300, 220], \"line\": [5, 1, 1, 0, 6], "
                  "\"line_reserved\": \"" + std::string(158, '0') +
                  "\", \"fill\": [1, 16777215, 0, 0, 1110], \"extent\": [5080, 2540], \"item\": "
                  "{\"class\": \"CDtpClientItem\", \"item_number\": 1, \"moniker\": 0, \"draw_aspect\": 1}}";
    expected += "]}";
  }
  expected += "]}\n";
  frame->DestroyWindow();
  frame = nullptr;
  doc.reset();
  EXPECT_EQ(server.Alive(), 0);

  LONG nCreated = server.Created();
  CDtpDocument reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_EQ(server.Created(), nCreated + 1);
  ASSERT_EQ(reader.GetItemCount(), 1);
  CDtpPage* pPage = reader.GetPage(1);
  ASSERT_NE(pPage, nullptr);
  ASSERT_EQ(pPage->m_objects.GetCount(), 1);
  auto* pRead = dynamic_cast<COleObj*>(pPage->m_objects.GetHead());
  ASSERT_NE(pRead, nullptr);
  EXPECT_EQ(pRead->m_rect, CRect(100, 120, 300, 220));
  EXPECT_EQ(pRead->m_extent, CSize(5080, 2540));
  ASSERT_NE(pRead->m_pClientItem, nullptr);
  EXPECT_EQ(pRead->m_pClientItem->m_pOwner, pRead);
  POSITION pos = reader.GetStartPosition();
  EXPECT_EQ(reader.GetNextClientItem(pos), pRead->m_pClientItem);
  // Drawn with the page as the view draws it.
  Canvas canvas(400, 300);
  pPage->Draw(canvas.cdc(), nullptr);
  EXPECT_EQ(canvas.At(200, 170), kGreen);
  EXPECT_EQ(canvas.At(99, 170), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(301, 170), RGB(255, 255, 255));

  if (const char* out = getenv("SUITE_TESTOUT")) testkit::WriteFile(std::string(out) + "\\ole.etg.json", expected);
}

// The colour in the middle of the shape the tests below put at (100, 120,
// 300, 220) on the second page, as the page draws it.
COLORREF ShapeColourOn(CDtpDocument& document) {
  Canvas canvas(400, 300);
  document.GetPage(1)->Draw(canvas.cdc(), nullptr);
  return canvas.At(200, 170);
}

// The file opens with its one item, the green shape.
void ExpectTheGreenShapeIn(const std::string& path) {
  CDtpDocument reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  ASSERT_EQ(reader.GetItemCount(), 1);
  EXPECT_EQ(ShapeColourOn(reader), kGreen);
}

TEST_F(OleObjTest, OnlyItemsWhoseObjectsLiveAreWrittenAndOrphansAreNotLoaded) {
  COleObj* pObj = AddShape(CRect(100, 120, 300, 220), kGreen, 5080, 2540);
  ASSERT_NE(pObj, nullptr);
  doc->m_nKind = kDocCard;
  // Deleted, the object lives on (in the undo history, while the program
  // runs): its item goes into the file, so that Undo after the save finds
  // its data in the file the document then holds.
  page->RemoveObject(pObj);
  std::string deleted = Path("deleted.etg");
  ASSERT_TRUE(doc->OnSaveDocument(deleted.c_str()));
  EXPECT_EQ(ItemsInFile(deleted).storages, std::vector<std::wstring>{L"Embedding 1"});
  EXPECT_EQ(ItemsInFile(deleted).listed, 1u);
  page->AddObject(pObj);
  EXPECT_FALSE(pObj->m_pClientItem->IsBlank());
  std::string restored = Path("restored.etg");
  ASSERT_TRUE(doc->OnSaveDocument(restored.c_str()));
  frame->DestroyWindow();
  frame = nullptr;
  doc.reset();

  LONG nCreated = server.Created();
  ExpectTheGreenShapeIn(restored);
  EXPECT_EQ(server.Created(), nCreated + 1);

  // Opened later, the file's item of no object is an orphan: its server is
  // not started, and the next save leaves it out.
  nCreated = server.Created();
  CDtpDocument reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(deleted.c_str()));
  EXPECT_EQ(reader.GetItemCount(), 0);
  EXPECT_EQ(server.Created(), nCreated);
  std::string resaved = Path("resaved.etg");
  ASSERT_TRUE(reader.OnSaveDocument(resaved.c_str()));
  EXPECT_TRUE(ItemsInFile(resaved).storages.empty());
  EXPECT_EQ(ItemsInFile(resaved).listed, 0u);
}

TEST_F(OleObjTest, AnObjectWhoseItemHoldsNothingFailsTheSaveAndReplacesNothing) {
  // Its record would name a sub-storage the file does not have: a file that
  // no longer opens.
  auto* pObj = new COleObj(CRect(10, 10, 60, 60));
  pObj->m_pClientItem = new CDtpClientItem(doc.get(), pObj);
  page->AddObject(pObj);
  doc->m_nKind = kDocCard;
  std::string path = Path("blank.etg");
  ASSERT_TRUE(testkit::WriteFile(path, "the old file"));
  testkit::DialogWatcher watcher;
  EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  EXPECT_EQ(watcher.Seen()[0].text, "Failed to save document.");
  EXPECT_EQ(testkit::ReadFile(path), "the old file");
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(OleObjTest, AFailedSaveOverTheFileItHoldsReadOnlyKeepsItsItemsAndItsState) {
  ASSERT_NE(AddShape(CRect(100, 120, 300, 220), kGreen, 5080, 2540), nullptr);
  doc->m_nKind = kDocCard;
  std::string path = Path("held.etg");
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  frame->DestroyWindow();
  frame = nullptr;
  doc.reset();

  // Another program writes the file: the document opens it read-only.
  HANDLE hWriter = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
  CDtpDocument reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  reader.SetPathName(path.c_str(), FALSE);
  ASSERT_TRUE(reader.m_bReadOnly);
  auto* pObj = dynamic_cast<COleObj*>(reader.GetPage(1)->m_objects.GetHead());
  ASSERT_NE(pObj, nullptr);
  const std::string before = testkit::ReadFile(path);
  {
    // Save As onto its own name, Yes to replace: the file is busy.
    testkit::DialogWatcher watcher;
    EXPECT_FALSE(reader.OnSaveDocument(path.c_str()));
    ASSERT_TRUE(watcher.WaitForCount(1, 20000));
    EXPECT_EQ(watcher.Seen()[0].text, "Failed to save document.");
  }
  EXPECT_TRUE(testkit::ReadFile(path) == before);
  EXPECT_TRUE(reader.m_bReadOnly);
  EXPECT_NE(reader.m_lpRootStg, nullptr);
  EXPECT_EQ(reader.GetItemCount(), 1);
  EXPECT_FALSE(pObj->m_pClientItem->IsBlank());
  EXPECT_EQ(ShapeColourOn(reader), kGreen);

  // The other program lets go: the same save goes through, and the file opens
  // with its object.
  CloseHandle(hWriter);
  ASSERT_TRUE(reader.OnSaveDocument(path.c_str()));
  EXPECT_FALSE(reader.m_bReadOnly);
  EXPECT_EQ(ItemsInFile(path).storages, std::vector<std::wstring>{L"Embedding 1"});
  ExpectTheGreenShapeIn(path);
}

TEST_F(OleObjTest, AViewThatGoesIsForgottenByTheItemActiveInIt) {
  COleObj* pObj = AddShape(CRect(100, 100, 200, 200), kGreen, 2540, 2540);
  ASSERT_NE(pObj, nullptr);
  ASSERT_TRUE(pObj->OnOpen(view, FALSE));
  CDtpClientItem* pItem = pObj->m_pClientItem;
  ASSERT_EQ(pItem->GetActiveView(), static_cast<CView*>(view));
  ASSERT_TRUE(pItem->IsInPlaceActive());
  frame->DestroyWindow();
  frame = nullptr;
  view = nullptr;
  EXPECT_EQ(pItem->GetActiveView(), nullptr);
  EXPECT_FALSE(pItem->IsInPlaceActive());
  EXPECT_EQ(doc->GetInPlaceActiveItem(nullptr), nullptr);
  EXPECT_EQ(server.State(), kShapeLoaded);
  // With no view to be active in, its verb opens it in a window of its own.
  EXPECT_TRUE(pItem->DoVerb(OLEIVERB_PRIMARY, nullptr));
  EXPECT_EQ(server.State(), kShapeOpen);
  pItem->Close();
}

// The bytes of a card document with one page whose objects are given, and
// an embedded-item list of one item (number 1).
std::string OleContents(const std::string& objects, WORD nObjects) {
  std::string s;
  auto d = [&s](DWORD v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto w = [&s](WORD v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  auto newClass = [&](const char* name) {
    w(0xFFFF);
    w(0);
    w((WORD)strlen(name));
    s += name;
  };
  d(1);
  newClass("CDtpClientItem");  // class 1, object 2
  d(0x100);
  d(1);
  d(0);
  w(0);
  d(DVASPECT_CONTENT);
  w(0x0201);
  d(827);
  d(1169);
  w(kDocCard);
  w(0);
  s += '\0';
  d(0);
  w(1);
  newClass("CDtpPage");  // class 3, page 4
  w(0);
  d(400);
  d(300);
  d(0);
  d(0);
  w(0);
  w(nObjects);
  return s + objects;
}

// A COleObj record naming the item by the reference given.
std::string OleObjRecord(bool bFirst, WORD itemRef) {
  std::string s;
  auto d = [&s](DWORD v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto w = [&s](WORD v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  if (bFirst) {
    w(0xFFFF);
    w(0);
    w(7);
    s += "COleObj";  // class 5
  } else {
    w(0x8005);
  }
  w(0);
  for (int v : {10, 10, 60, 60}) d(v);
  s += std::string(99, '\0');
  s += std::string(20, '\0');
  w(0);
  d(2540);
  d(2540);
  w(itemRef);
  return s;
}

TEST_F(OleObjTest, RecordsThatMisnameTheirItemFailTheOpen) {
  // A sound file first: one object owning item 1.
  std::string storagePath = Path("ole-bad.etg");
  struct Case {
    const char* name;
    std::string objects;
    WORD nObjects;
    bool opens;
  } cases[] = {
      {"the item by back reference", OleObjRecord(true, 2), 1, true},
      // An object of nothing would fail later, when the page is drawn.
      {"no item", OleObjRecord(true, 0), 1, false},
      {"two objects, one item", OleObjRecord(true, 2) + OleObjRecord(false, 2), 2, false},
      {"the page as its item", OleObjRecord(true, 4), 1, false},
      {"a reference never made", OleObjRecord(true, 9), 1, false},
      // The item of an object deleted before the save: dropped, not loaded.
      {"an item no object names", "", 0, true},
  };
  testkit::DialogWatcher watcher;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IStorage* lpRoot = nullptr;
    ASSERT_TRUE(SUCCEEDED(StgCreateDocfile(std::wstring(storagePath.begin(), storagePath.end()).c_str(),
                                           STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpRoot)));
    IStream* lpStream = nullptr;
    std::string contents = OleContents(c.objects, c.nObjects);
    ASSERT_TRUE(SUCCEEDED(lpRoot->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                               0, &lpStream)));
    lpStream->Write(contents.data(), (ULONG)contents.size(), nullptr);
    lpStream->Release();
    IStorage* lpSub = nullptr;
    ASSERT_TRUE(SUCCEEDED(lpRoot->CreateStorage(L"Embedding 1", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                0, 0, &lpSub)));
    lpSub->Release();
    lpRoot->Release();

    CDtpDocument reader;
    reader.m_bAutoDelete = FALSE;
    EXPECT_EQ(reader.OnOpenDocument(storagePath.c_str()), c.opens ? TRUE : FALSE);
    if (c.opens && c.nObjects == 0) {
      EXPECT_EQ(reader.GetItemCount(), 0);
    } else if (c.opens) {
      auto* pObj = dynamic_cast<COleObj*>(reader.GetPage(0)->m_objects.GetHead());
      ASSERT_NE(pObj, nullptr);
      ASSERT_NE(pObj->m_pClientItem, nullptr);
      EXPECT_EQ(pObj->m_pClientItem->m_pOwner, pObj);
      EXPECT_EQ(reader.GetItemCount(), 1);
    } else {
      EXPECT_EQ(reader.GetItemCount(), 0);
      EXPECT_EQ(reader.GetPageCount(), 0);
    }
  }
}

}  // namespace
