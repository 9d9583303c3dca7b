// Embedded items connected to a server (the shape server double): made from
// clipboard data, drawn, sized, saved and loaded back (the files are listed
// again by olefile after the run), opened in the server's window and activated
// in place in a view, told of the server's changes, cloned; a class that is
// not registered as insertable is shown from its cached picture and never
// started; pictures another program put on the clipboard become static items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shapesrv_fixture.h"
#include "testkit.h"
#include "wnd_testkit.h"

namespace {

// An item that records what its server tells it and says where it lies.
class CRecordingItem : public COleClientItem {
  DECLARE_SERIAL(CRecordingItem)
 public:
  explicit CRecordingItem(COleDocument* pDoc) : COleClientItem(pDoc) {}
  void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override {
    changes.emplace_back(nCode, dwParam);
    COleClientItem::OnChange(nCode, dwParam);
  }
  void OnGetItemPosition(CRect& rPosition) override { rPosition = position; }
  BOOL OnChangeItemPosition(const CRect& rectPos) override {
    moves.push_back(rectPos);
    position = rectPos;
    return COleClientItem::OnChangeItemPosition(rectPos);
  }
  bool Saw(OLE_NOTIFICATION nCode) const {
    for (const auto& change : changes)
      if (change.first == nCode) return true;
    return false;
  }
  std::vector<std::pair<OLE_NOTIFICATION, DWORD>> changes;
  std::vector<CRect> moves;
  CRect position = CRect(10, 10, 110, 60);

 protected:
  CRecordingItem() = default;
};
IMPLEMENT_SERIAL(CRecordingItem, COleClientItem, 0)

class CItemDoc : public COleDocument {
 public:
  CItemDoc() { m_bAutoDelete = FALSE; }
  CRecordingItem* Item(int n) {
    POSITION pos = GetStartPosition();
    COleClientItem* pItem = nullptr;
    for (int i = 0; i <= n && pos != nullptr; i++) pItem = GetNextClientItem(pos);
    return static_cast<CRecordingItem*>(pItem);
  }
};

// A view that is only a window for items to be active in.
class CItemView : public CView {
  DECLARE_DYNCREATE(CItemView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CItemView, CView)

// A 32-bit top-down DIB section in a memory DC, white at first.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_.Attach(CreateCompatibleDC(nullptr));
    bitmap_ = CreateDIBSection(dc_.m_hDC, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_.m_hDC, bitmap_);
    RECT all = {0, 0, width, height};
    FillRect(dc_.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_.m_hDC, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_.Detach());
  }
  CDC* dc() { return &dc_; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    DWORD v = bits_[y * width_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  int width_;
  CDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  DWORD* bits_ = nullptr;
};

const COLORREF kGreen = RGB(0, 200, 0);
const COLORREF kRed = RGB(220, 0, 0);
const COLORREF kBlue = RGB(0, 0, 230);

// The clipboard's data object, released with the holder.
struct Clipboard {
  Clipboard() { OleGetClipboard(&data); }
  ~Clipboard() {
    if (data != nullptr) data->Release();
  }
  IDataObject* data = nullptr;
};

class OleItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(server.Ready());
    TheApp().m_boxes.clear();
    TheApp().m_bRecordBoxes = true;
  }
  void TearDown() override {
    TheApp().m_bRecordBoxes = false;
    OleSetClipboard(nullptr);
    EXPECT_EQ(server.Alive(), 0) << "an object outlived its document";
  }
  std::string Path(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }
  // A new item of the server's class with this colour and extent, made from
  // what the server put on the clipboard.
  CRecordingItem* NewShape(CItemDoc& doc, REFCLSID clsid, COLORREF color, LONG cx, LONG cy) {
    if (!server.CopyToClipboard(clsid, color, cx, cy)) return nullptr;
    Clipboard clip;
    auto* pItem = new CRecordingItem(&doc);
    if (!pItem->CreateFromData(clip.data)) {
      delete pItem;
      return nullptr;
    }
    return pItem;
  }
  static COLORREF Drawn(COleClientItem* pItem) {
    Canvas canvas(60, 40);
    CRect bounds(10, 10, 50, 30);
    if (!pItem->Draw(canvas.dc(), &bounds)) return CLR_INVALID;
    // Inside the bounds the item's colour; outside nothing drawn.
    return canvas.At(9, 9) == RGB(255, 255, 255) && canvas.At(50, 30) == RGB(255, 255, 255) ? canvas.At(30, 20)
                                                                                          : CLR_INVALID;
  }

  ShapeServer server;
};

TEST_F(OleItems, AServersItemIsDrawnSavedLoadedOpenedAndKeepsItsChanges) {
  std::string path = Path("shape.crd");  // the checker lists it with olefile
  {
    CItemDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CRecordingItem* pItem = NewShape(doc, CLSID_SuiteShape, kGreen, 5080, 2540);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetType(), OT_EMBEDDED);
    EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::loadedState);
    EXPECT_TRUE(pItem->IsConnected());
    CSize extent;
    ASSERT_TRUE(pItem->GetExtent(&extent));
    EXPECT_EQ(extent, CSize(5080, 2540));
    EXPECT_EQ(Drawn(pItem), kGreen);
    ASSERT_TRUE(doc.DoSave(path.c_str()));
  }
  EXPECT_EQ(server.Alive(), 0);

  LONG nCreated = server.Created();
  CItemDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path.c_str(), FALSE);
  ASSERT_EQ(doc.GetItemCount(), 1);
  CRecordingItem* pItem = doc.Item(0);
  // An insertable class is started again with its document.
  EXPECT_EQ(server.Created(), nCreated + 1);
  EXPECT_TRUE(pItem->IsConnected());
  EXPECT_EQ(Drawn(pItem), kGreen);

  // Opened in the server's own window.
  ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
  EXPECT_EQ(server.LastVerb(), OLEIVERB_OPEN);
  EXPECT_EQ(server.State(), kShapeOpen);
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::openState);
  HWND hwndServer = server.Window();
  ASSERT_NE(hwndServer, nullptr);
  EXPECT_TRUE(IsWindowVisible(hwndServer));
  EXPECT_EQ(GetParent(hwndServer), nullptr);

  // The user changes it there: the item hears of it and the document is changed.
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(server.Change(10160, 0, kRed));
  EXPECT_TRUE(pItem->Saw(OLE_CHANGED));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(pItem->IsModified());
  CSize extent;
  ASSERT_TRUE(pItem->GetExtent(&extent));
  EXPECT_EQ(extent, CSize(10160, 2540));
  EXPECT_EQ(Drawn(pItem), kRed);

  // Closing the server's window hands the changes to the item's storage.
  SendMessageA(hwndServer, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwndServer));
  EXPECT_TRUE(pItem->Saw(OLE_SAVED));
  EXPECT_TRUE(pItem->Saw(OLE_CLOSED));
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::loadedState);
  EXPECT_FALSE(pItem->IsModified());

  // A change made after that is saved with the document all the same.
  ASSERT_TRUE(server.Change(0, 5080, CLR_INVALID));
  ASSERT_TRUE(doc.DoSave(path.c_str()));
  doc.OnCloseDocument();

  CItemDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  ASSERT_EQ(reader.GetItemCount(), 1);
  EXPECT_EQ(Drawn(reader.Item(0)), kRed);
  ASSERT_TRUE(reader.Item(0)->GetExtent(&extent));
  EXPECT_EQ(extent, CSize(10160, 5080));
  EXPECT_TRUE(TheApp().m_boxes.empty());
}

TEST_F(OleItems, AClassNotMarkedInsertableIsShownFromItsCacheAndNeverStarted) {
  std::string path = Path("unlisted.crd");  // the checker lists it with olefile
  {
    CItemDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_NE(NewShape(doc, CLSID_SuiteUnlisted, kBlue, 2500, 2000), nullptr);
    ASSERT_TRUE(doc.DoSave(path.c_str()));
  }
  LONG nCreated = server.Created();
  CItemDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path.c_str(), FALSE);
  CRecordingItem* pItem = doc.Item(0);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(server.Created(), nCreated);
  EXPECT_FALSE(pItem->IsConnected());
  EXPECT_EQ(pItem->GetType(), OT_EMBEDDED);
  // The cached picture: the server's colour at the server's size.
  EXPECT_EQ(Drawn(pItem), kBlue);
  CSize extent;
  ASSERT_TRUE(pItem->GetExtent(&extent));
  EXPECT_EQ(extent, CSize(2500, 2000));
  // Its verbs have nothing to run.
  EXPECT_FALSE(pItem->DoVerb(OLEIVERB_PRIMARY, nullptr));
  EXPECT_EQ(TheApp().m_boxes, std::vector<std::string>{"Failed to launch server application."});
  EXPECT_EQ(server.Created(), nCreated);

  // Saved again, the server's data goes along untouched.
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.DoSave(path.c_str()));
  doc.OnCloseDocument();
  CItemDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_EQ(Drawn(reader.Item(0)), kBlue);
  EXPECT_EQ(server.Created(), nCreated);
}

TEST_F(OleItems, APictureAnotherProgramCopiedBecomesAStaticItem) {
  std::string bmp = Path("halves.bmp");
  ASSERT_TRUE(testkit::WriteFile(bmp, TwoColourBmp(40, 20, kRed, kBlue)));
  ASSERT_TRUE(PutOnClipboardFromAnotherProgram("dib \"" + bmp + "\""));
  std::string path = Path("static.crd");  // the checker lists it with olefile
  {
    Clipboard clip;
    ASSERT_NE(clip.data, nullptr);
    EXPECT_FALSE(COleClientItem::CanCreateFromData(clip.data));
    EXPECT_TRUE(COleClientItem::CanCreateStaticFromData(clip.data));
    EXPECT_TRUE(COleClientItem::CanPaste());

    CItemDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto* pItem = new CRecordingItem(&doc);
    // A picture names no server: no embedded object is made of it, and nothing is left.
    EXPECT_FALSE(pItem->CreateFromData(clip.data));
    EXPECT_TRUE(pItem->IsBlank());
    ASSERT_TRUE(pItem->CreateStaticFromData(clip.data));
    EXPECT_EQ(pItem->GetType(), OT_STATIC);
    CSize extent;
    ASSERT_TRUE(pItem->GetExtent(&extent));
    HDC hdcScreen = GetDC(nullptr);
    CSize expected(MulDiv(40, 2540, GetDeviceCaps(hdcScreen, LOGPIXELSX)),
                   MulDiv(20, 2540, GetDeviceCaps(hdcScreen, LOGPIXELSY)));
    ReleaseDC(nullptr, hdcScreen);
    EXPECT_LE(abs(extent.cx - expected.cx), 1);
    EXPECT_LE(abs(extent.cy - expected.cy), 1);
    Canvas canvas(60, 40);
    CRect bounds(10, 10, 50, 30);
    ASSERT_TRUE(pItem->Draw(canvas.dc(), &bounds));
    EXPECT_EQ(canvas.At(15, 20), kRed);
    EXPECT_EQ(canvas.At(45, 20), kBlue);
    // A picture has no verbs.
    EXPECT_FALSE(pItem->DoVerb(OLEIVERB_PRIMARY, nullptr));
    EXPECT_EQ(TheApp().m_boxes, std::vector<std::string>{"Unable to activate a static object."});
    ASSERT_TRUE(doc.DoSave(path.c_str()));
  }
  CItemDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  CRecordingItem* pItem = reader.Item(0);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->GetType(), OT_STATIC);
  Canvas canvas(60, 40);
  CRect bounds(10, 10, 50, 30);
  ASSERT_TRUE(pItem->Draw(canvas.dc(), &bounds));
  EXPECT_EQ(canvas.At(15, 20), kRed);
  EXPECT_EQ(canvas.At(45, 20), kBlue);
}

TEST_F(OleItems, AnItemIsActiveInPlaceInsideItsViewUntilClosed) {
  CItemDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  auto* pFrame = new CFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, "Items", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CItemView);
  context.m_pCurrentDoc = &doc;
  auto* pView = static_cast<CView*>(pFrame->CreateView(&context));
  ASSERT_NE(pView, nullptr);
  pFrame->RecalcLayout();

  CRecordingItem* pItem = NewShape(doc, CLSID_SuiteShape, kGreen, 2540, 2540);
  ASSERT_NE(pItem, nullptr);
  ASSERT_TRUE(pItem->DoVerb(OLEIVERB_PRIMARY, pView));
  EXPECT_EQ(server.State(), kShapeUIActive);
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::activeUIState);
  EXPECT_TRUE(pItem->IsInPlaceActive());
  EXPECT_EQ(doc.GetInPlaceActiveItem(pView), pItem);
  EXPECT_EQ(doc.GetInPlaceActiveItem(nullptr), pItem);
  EXPECT_EQ(pItem->GetActiveView(), pView);

  // The server's window lies in the view, where the item says it lies.
  HWND hwndItem = server.Window();
  ASSERT_NE(hwndItem, nullptr);
  EXPECT_EQ(GetParent(hwndItem), pView->m_hWnd);
  ASSERT_NE(pItem->GetInPlaceWindow(), nullptr);
  EXPECT_EQ(pItem->GetInPlaceWindow()->m_hWnd, hwndItem);
  auto placeOf = [&]() {
    CRect rect;
    GetWindowRect(hwndItem, &rect);
    MapWindowPoints(nullptr, pView->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  EXPECT_EQ(placeOf(), CRect(10, 10, 110, 60));

  // The container moves it; the server asks for another place.
  CRect moved(20, 30, 90, 70);
  EXPECT_TRUE(pItem->SetItemRects(&moved));
  EXPECT_EQ(placeOf(), moved);
  CRect asked(5, 5, 205, 105);
  ASSERT_TRUE(server.RequestPosRect(&asked));
  EXPECT_EQ(pItem->moves, std::vector<CRect>{asked});
  EXPECT_EQ(placeOf(), asked);

  // The user's focus leaves the object's tools, then the object closes.
  pItem->DeactivateUI();
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::activeState);
  EXPECT_EQ(server.State(), kShapeInPlace);
  pItem->Close();
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::loadedState);
  EXPECT_FALSE(IsWindow(hwndItem));
  EXPECT_EQ(doc.GetInPlaceActiveItem(nullptr), nullptr);
  EXPECT_EQ(pItem->GetInPlaceWindow(), nullptr);

  // Shown as an icon it is not edited where it lies, but in its own window.
  pItem->m_dwDrawAspect = DVASPECT_ICON;
  ASSERT_TRUE(pItem->DoVerb(OLEIVERB_PRIMARY, pView));
  EXPECT_EQ(server.State(), kShapeOpen);
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::openState);
  pItem->Close();
  EXPECT_EQ(pItem->GetItemState(), (UINT)COleClientItem::loadedState);

  pFrame->DestroyWindow();
  EXPECT_TRUE(TheApp().m_boxes.empty());
}

TEST_F(OleItems, AClonesCopyHasTheUnsavedChangesAndLivesApart) {
  std::string path = Path("clones.crd");
  {
    CItemDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CRecordingItem* pSource = NewShape(doc, CLSID_SuiteShape, kGreen, 2540, 2540);
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(server.Change(0, 0, kRed));  // unsaved in the source's storage
    ASSERT_TRUE(pSource->IsModified());
    auto* pClone = new CRecordingItem(&doc);
    ASSERT_TRUE(pClone->CreateCloneFrom(pSource));
    EXPECT_NE(pClone->GetItemNumber(), pSource->GetItemNumber());
    EXPECT_TRUE(pClone->IsConnected());
    EXPECT_EQ(server.Alive(), 2);
    EXPECT_EQ(Drawn(pClone), kRed);
    ASSERT_TRUE(server.Change(0, 0, kBlue));  // the newest object: the clone
    EXPECT_EQ(Drawn(pClone), kBlue);
    EXPECT_EQ(Drawn(pSource), kRed);
    EXPECT_FALSE(pSource->CreateCloneFrom(pClone));  // an item holding data is no clone target
    ASSERT_TRUE(doc.DoSave(path.c_str()));
  }
  CItemDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  ASSERT_EQ(reader.GetItemCount(), 2);
  EXPECT_EQ(Drawn(reader.Item(0)), kRed);
  EXPECT_EQ(Drawn(reader.Item(1)), kBlue);
}

// The clipboard's archives carry the item's data along: read into another
// document the item is a new one there, with a copy of the object.
TEST_F(OleItems, OutsideItsFileAnItemTravelsWithItsData) {
  CItemDoc source;
  ASSERT_TRUE(source.OnNewDocument());
  CRecordingItem* pItem = NewShape(source, CLSID_SuiteShape, kGreen, 2540, 2540);
  ASSERT_NE(pItem, nullptr);
  ASSERT_TRUE(server.Change(5080, 0, kRed));  // not saved yet: goes along all the same
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &source;
    ar << static_cast<CObject*>(pItem);
    ar.Close();
  }
  std::string bytes(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(&bytes[0], (UINT)bytes.size());

  CItemDoc target;
  ASSERT_TRUE(target.OnNewDocument());
  new CRecordingItem(&target);  // number 1 is taken there
  auto readInto = [&](const std::string& data) -> COleClientItem* {
    CMemFile in;
    in.Write(data.data(), (UINT)data.size());
    in.SeekToBegin();
    CArchive ar(&in, CArchive::load);
    ar.m_pDocument = &target;
    try {
      CObject* pObject = ar.ReadObject(RUNTIME_CLASS(COleClientItem));
      ar.Close();
      return static_cast<COleClientItem*>(pObject);
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
      return nullptr;
    }
  };
  COleClientItem* pCopy = readInto(bytes);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetDocument(), &target);
  EXPECT_EQ(pCopy->GetItemNumber(), 2u);
  EXPECT_TRUE(pCopy->IsConnected());
  EXPECT_EQ(Drawn(pCopy), kRed);
  CSize extent;
  ASSERT_TRUE(pCopy->GetExtent(&extent));
  EXPECT_EQ(extent, CSize(5080, 2540));
  EXPECT_EQ(server.Alive(), 2);

  // Data that is cut short or is no compound file leaves nothing in the target.
  size_t at = bytes.find("CRecordingItem") + 14 + 22;  // the flat data's length
  std::string cut = bytes.substr(0, bytes.size() - 100);
  std::string garbage = bytes;
  for (size_t i = at + 4; i < at + 4 + 512 && i < garbage.size(); i++) garbage[i] = '\x5A';
  for (const std::string& bad : {cut, garbage}) {
    int nItems = target.GetItemCount();
    EXPECT_EQ(readInto(bad), nullptr);
    EXPECT_EQ(target.GetItemCount(), nItems);
  }
  EXPECT_EQ(server.Alive(), 2);
}

TEST(RectTracker, BordersAndHatchingShowTheItemsState) {
  struct Case {
    UINT style;
    bool solidBorder, gapsInBorder, hatched;
  } cases[] = {
      {CRectTracker::solidLine, true, false, false},
      {CRectTracker::dottedLine, false, true, false},
      {CRectTracker::solidLine | CRectTracker::hatchInside, true, false, true},
      {CRectTracker::dottedLine | CRectTracker::hatchInside, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Canvas canvas(80, 60);
    // Whatever mapping the DC has, the tracker's rectangle is in pixels.
    SetMapMode(canvas.dc()->m_hDC, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc()->m_hDC, 1, 1, nullptr);
    SetViewportExtEx(canvas.dc()->m_hDC, 3, 3, nullptr);
    CRect rect(10, 10, 70, 50);
    CRectTracker(&rect, c.style).Draw(canvas.dc());
    int nBlackTop = 0;
    for (int x = 10; x < 70; x++) nBlackTop += canvas.At(x, 10) == RGB(0, 0, 0);
    EXPECT_EQ(nBlackTop == 60, c.solidBorder);
    EXPECT_EQ(nBlackTop > 10 && nBlackTop < 60, c.gapsInBorder);
    int nBlackInside = 0;
    for (int y = 12; y < 48; y++)
      for (int x = 12; x < 68; x++) nBlackInside += canvas.At(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(nBlackInside > 0, c.hatched);
    EXPECT_LT(nBlackInside, 56 * 36 / 2);  // hatching, not a fill
    EXPECT_EQ(canvas.At(71, 51), RGB(255, 255, 255));
  }
}

}  // namespace
