// Embedded objects in the editor: Paste of a picture another program copied
// (a static object, saved as "Embedding 1" and checked again with olefile and
// Pillow, reloaded and drawn) and of an object of the shape server (drawn,
// saved, reloaded, opened in place by a double click, sized by the server,
// closed by a click beside it, by Cancel and kept in place through focus and
// window size), Copy of one embedded object with the embedding formats and
// its native paste, and what cannot be pasted; Insert Object through the
// system's dialog.
#include <shlobj.h>

#include <memory>

#include "commands_fixture.h"
#include "docfile_fixtures.h"
#include "editor_res.h"
#include "fakes.h"
#include "oleobj.h"
#include "shapesrv_fixture.h"

namespace commandtest {

namespace {

using viewharness::PumpIdle;

const COLORREF kRed = RGB(220, 0, 0);
const COLORREF kBlue = RGB(0, 0, 230);
const COLORREF kGreen = RGB(0, 200, 0);

// Data that names a server but cannot hand its object over.
class CBrokenEmbedding : public IDataObject {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --m_nRefs;
    if (n == 0) delete this;
    return n;
  }
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return E_FAIL; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_FAIL; }
  STDMETHODIMP QueryGetData(FORMATETC* pFormat) override {
    return pFormat->cfFormat == RegisterClipboardFormatA("Embed Source") ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override {
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format = {(CLIPFORMAT)RegisterClipboardFormatA("Embed Source"), nullptr, DVASPECT_CONTENT, -1,
                        TYMED_ISTORAGE};
    return SHCreateStdEnumFmtEtc(1, &format, ppEnum);
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  virtual ~CBrokenEmbedding() = default;
  ULONG m_nRefs = 1;
};

class Embedded : public Commands {
 protected:
  Embedded() : Commands(kModeCard) {}
  void SetUp() override {
    Commands::SetUp();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(server.Ready());
    g_nCurDocKind = kDocCard;
    doc->m_nKind = kDocCard;
  }
  void TearDown() override {
    if (COleClientItem* pActive = doc->GetInPlaceActiveItem(nullptr)) pActive->Close(OLECLOSE_NOSAVE);
    // A case that opened a saved file has new pages: the fixture's page went with the old ones.
    page = view->GetCurrentPage();
    if (page != nullptr) ClearPage();
    OleSetClipboard(nullptr);
    Commands::TearDown();
    doc->SetModifiedFlag(FALSE);
  }
  std::string Path(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }
  CPoint Client(CPoint point) {
    view->DocToClientPoint(point);
    return point;
  }
  CRect ClientRect(CRect rect) {
    view->DocToClientRect(rect);
    return rect;
  }
  void Send(UINT msg, UINT flags, CPoint client) { view->SendMessage(msg, flags, MAKELPARAM(client.x, client.y)); }
  void Click(CPoint client) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, client);
    Send(WM_LBUTTONUP, 0, client);
  }
  // Where Paste puts a new object: DefaultObjectSize at the centre of what the view shows.
  CPoint VisibleCentre() {
    CRect visible;
    view->GetClientRect(&visible);
    view->ClientToDocRect(visible);
    return visible.CenterPoint();
  }
  COleObj* OnlyObject() {
    return page->m_objects.GetCount() == 1 ? dynamic_cast<COleObj*>(static_cast<CDtpObj*>(page->m_objects.GetHead()))
                                           : nullptr;
  }
  // The server's window in the view's client area.
  CRect ServerWindowPlace() {
    CRect rect;
    GetWindowRect(server.Window(), &rect);
    MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  static bool Offers(const char* formatName, UINT cf = 0) {
    if (cf == 0) cf = RegisterClipboardFormatA(formatName);
    return IsClipboardFormatAvailable(cf) != FALSE;
  }

  ShapeServer server;
};

TEST_F(Embedded, APictureCopiedByAnotherProgramIsPastedAsAStaticObject) {
  std::string bmp = Path("halves.bmp");
  ASSERT_TRUE(testkit::WriteFile(bmp, TwoColourBmp(200, 100, kRed, kBlue)));
  ASSERT_TRUE(PutOnClipboardFromAnotherProgram("dib \"" + bmp + "\""));
  ASSERT_TRUE(State(ID_EDIT_PASTE).enabled);
  CPoint centre = VisibleCentre();
  Command(ID_EDIT_PASTE);
  EXPECT_TRUE(view->failures.empty());
  COleObj* pObj = OnlyObject();
  ASSERT_NE(pObj, nullptr);
  ASSERT_NE(pObj->m_pClientItem, nullptr);
  EXPECT_EQ(pObj->m_pClientItem->GetType(), OT_STATIC);
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{pObj});
  // Placed at the visible centre, then sized by the picture: 200 x 100 screen
  // pixels in HIMETRIC, in page units.
  HDC hdcScreen = GetDC(nullptr);
  CSize extent(MulDiv(200, 2540, GetDeviceCaps(hdcScreen, LOGPIXELSX)),
               MulDiv(100, 2540, GetDeviceCaps(hdcScreen, LOGPIXELSY)));
  ReleaseDC(nullptr, hdcScreen);
  EXPECT_LE(abs(pObj->m_extent.cx - extent.cx), 1);
  EXPECT_LE(abs(pObj->m_extent.cy - extent.cy), 1);
  EXPECT_EQ(pObj->m_rect.TopLeft(), CPoint(centre.x - 75, centre.y - 75));
  EXPECT_EQ(pObj->m_rect.Size(), CSize(MulDiv(pObj->m_extent.cx, 10, 254), MulDiv(pObj->m_extent.cy, 10, 254)));
  EXPECT_TRUE(doc->IsModified());
  // One "Paste" step takes it back, and brings it again.
  ASSERT_NE(CurrentAction(), nullptr);
  EXPECT_STREQ(CurrentAction()->m_strName, "Paste");
  Command(ID_EDIT_UNDO);
  EXPECT_TRUE(page->m_objects.IsEmpty());
  Command(ID_EDIT_REDO);
  ASSERT_EQ(OnlyObject(), pObj);

  std::string path = Path("pasted.etg");
  CRect rect = pObj->m_rect;
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  {
    // What the checker must find: the object on the first page, its item a
    // static picture in "Embedding 1".
    CString json;
    json.Format(
        "{\"rect\": [%ld, %ld, %ld, %ld], \"extent\": [%ld, %ld], \"page\": %d}\n", rect.left, rect.top,
        rect.right, rect.bottom, pObj->m_extent.cx, pObj->m_extent.cy, (int)view->m_nCurPage);
    testkit::WriteFile(path + ".json", (LPCSTR)json);
  }

  ClearPage();
  ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
  CDtpPage* pPage = doc->GetPage(view->m_nCurPage);
  ASSERT_NE(pPage, nullptr);
  ASSERT_EQ(pPage->m_objects.GetCount(), 1);
  auto* pRead = dynamic_cast<COleObj*>(static_cast<CDtpObj*>(pPage->m_objects.GetHead()));
  ASSERT_NE(pRead, nullptr);
  EXPECT_EQ(pRead->m_rect, rect);
  ASSERT_NE(pRead->m_pClientItem, nullptr);
  EXPECT_EQ(pRead->m_pClientItem->GetType(), OT_STATIC);
  // Drawn as the page draws it, one pixel a page unit.
  Canvas canvas(1000, 800);
  pPage->Draw(canvas.cdc(), nullptr);
  CPoint mid = rect.CenterPoint();
  EXPECT_EQ(canvas.At(rect.left + rect.Width() / 4, mid.y), kRed);
  EXPECT_EQ(canvas.At(rect.right - rect.Width() / 4, mid.y), kBlue);
  EXPECT_EQ(canvas.At(rect.left - 2, mid.y), RGB(255, 255, 255));
}

TEST_F(Embedded, AServersObjectIsPastedDrawnSavedReloadedAndOpenedInPlace) {
  ASSERT_TRUE(server.CopyToClipboard(CLSID_SuiteShape, kGreen, 2540, 2540));
  ASSERT_TRUE(State(ID_EDIT_PASTE).enabled);
  CPoint centre = VisibleCentre();
  Command(ID_EDIT_PASTE);
  COleObj* pObj = OnlyObject();
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->m_pClientItem->GetType(), OT_EMBEDDED);
  // 2540 x 2540 HIMETRIC is 100 x 100 page units, from where Paste put it.
  EXPECT_EQ(pObj->m_rect, CRect(centre.x - 75, centre.y - 75, centre.x + 25, centre.y + 25));
  EXPECT_EQ(pObj->m_extent, CSize(2540, 2540));
  {
    Canvas canvas(1000, 800);
    page->Draw(canvas.cdc(), nullptr);
    EXPECT_EQ(canvas.At(pObj->m_rect.left + 50, pObj->m_rect.top + 50), kGreen);
  }
  std::string path = Path("shape.etg");
  CRect rect = pObj->m_rect;
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  ClearPage();
  ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
  doc->SetPathName(path.c_str(), FALSE);
  view->OnInitialUpdate();
  view->SetZoom(0.5f);
  page = view->GetCurrentPage();
  PumpIdle(20);
  pObj = OnlyObject();
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->m_rect, rect);
  EXPECT_TRUE(pObj->m_pClientItem->IsConnected());

  // A double click opens it where it lies: the server's window in the view.
  CPoint at = Client(rect.CenterPoint());
  Click(at);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  Send(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(server.LastVerb(), OLEIVERB_PRIMARY);
  ASSERT_EQ(server.State(), kShapeUIActive);
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), pObj->m_pClientItem);
  EXPECT_EQ(GetParent(server.Window()), view->m_hWnd);
  EXPECT_EQ(ServerWindowPlace(), ClientRect(rect));

  // While it is active in place the server's new size leaves the rectangle alone.
  ASSERT_TRUE(server.Change(5080, 0, CLR_INVALID));
  EXPECT_EQ(pObj->m_rect, rect);
  EXPECT_EQ(pObj->m_extent, CSize(5080, 2540));
  // The keyboard goes to the object; the view's new size keeps it in its place.
  view->SetFocus();
  EXPECT_EQ(GetFocus(), server.Window());
  editor.SizeView(800, 650);
  EXPECT_EQ(ServerWindowPlace(), ClientRect(rect));

  // A click beside it ends its editing; then the server's size scales it.
  Click(Client(CPoint(rect.right + 100, rect.bottom + 100)));
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), nullptr);
  EXPECT_EQ(server.State(), kShapeLoaded);
  ASSERT_TRUE(server.Change(10160, 0, CLR_INVALID));
  EXPECT_EQ(pObj->m_rect, CRect(rect.left, rect.top, rect.left + 2 * rect.Width(), rect.bottom));
  EXPECT_EQ(pObj->m_extent, CSize(10160, 2540));

  // Cancel ends it too, and so does deleting the object.
  pObj->OnOpen(view, FALSE);
  ASSERT_NE(doc->GetInPlaceActiveItem(view), nullptr);
  Command(ID_CANCEL_EDIT);
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), nullptr);
  pObj->OnOpen(view, FALSE);
  ASSERT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{pObj});
  ASSERT_NE(doc->GetInPlaceActiveItem(view), nullptr);
  Command(ID_EDIT_CLEAR);
  EXPECT_TRUE(page->m_objects.IsEmpty());
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), nullptr);
  EXPECT_EQ(server.Window(), nullptr);
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(OnlyObject(), pObj);
  EXPECT_TRUE(view->failures.empty());
}

TEST_F(Embedded, AnObjectTakenOffThePageWhileActiveInPlaceEndsItsEditingFirst) {
  const struct {
    const char* what;
    std::vector<UINT> before;  // commands run before the object is opened in place
    UINT command;
  } cases[] = {
      {"Undo of its Paste", {}, ID_EDIT_UNDO},
      {"Delete", {}, ID_EDIT_CLEAR},
      {"Cut", {}, ID_EDIT_CUT},
      {"Redo of its Delete", {ID_EDIT_CLEAR, ID_EDIT_UNDO}, ID_EDIT_REDO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPage();
    ASSERT_TRUE(server.CopyToClipboard(CLSID_SuiteShape, kGreen, 2540, 2540));
    Command(ID_EDIT_PASTE);
    COleObj* pObj = OnlyObject();
    ASSERT_NE(pObj, nullptr);
    for (UINT nId : c.before) Command(nId);
    SelectOnly({pObj});
    ASSERT_TRUE(pObj->OnOpen(view, FALSE));
    ASSERT_EQ(server.State(), kShapeUIActive);
    ASSERT_NE(FindWindowExA(view->m_hWnd, nullptr, "SuiteShapeServerInPlace", nullptr), nullptr);

    Command(c.command);
    EXPECT_TRUE(page->m_objects.IsEmpty());
    EXPECT_EQ(doc->GetInPlaceActiveItem(nullptr), nullptr);
    EXPECT_EQ(server.Window(), nullptr);
    EXPECT_EQ(FindWindowExA(view->m_hWnd, nullptr, "SuiteShapeServerInPlace", nullptr), nullptr);
    // (A name of its own each time: the document holds the file it saved.)
    ASSERT_TRUE(doc->OnSaveDocument(Path((std::string(c.what) + ".etg").c_str()).c_str()));
    EXPECT_EQ(FindWindowExA(view->m_hWnd, nullptr, "SuiteShapeServerInPlace", nullptr), nullptr);
    EXPECT_TRUE(view->failures.empty());
  }
}

TEST_F(Embedded, TheItemOfADeletedObjectLastsAsLongAsItsUndoAndNoLonger) {
  std::string bmp = Path("deleted.bmp");
  ASSERT_TRUE(testkit::WriteFile(bmp, TwoColourBmp(200, 100, kRed, kBlue)));
  const struct {
    const char* what;
    bool shape;  // an object of the shape server; else a picture another program copied
  } cases[] = {{"a picture", false}, {"an object of the shape server", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPage();
    if (c.shape)
      ASSERT_TRUE(server.CopyToClipboard(CLSID_SuiteShape, kGreen, 2540, 2540));
    else
      ASSERT_TRUE(PutOnClipboardFromAnotherProgram("dib \"" + bmp + "\""));
    Command(ID_EDIT_PASTE);
    COleObj* pObj = OnlyObject();
    ASSERT_NE(pObj, nullptr);
    const CRect rect = pObj->m_rect;
    const COLORREF colour = c.shape ? kGreen : kRed;
    Command(ID_EDIT_CLEAR);
    ASSERT_TRUE(page->m_objects.IsEmpty());

    // Saved while Undo can still bring it back: the item goes into the file,
    // and Undo after the save finds it whole.
    std::string deleted = Path((std::string(c.what) + " deleted.etg").c_str());
    ASSERT_TRUE(doc->OnSaveDocument(deleted.c_str()));
    EXPECT_EQ(ItemsInFile(deleted).listed, 1u);
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(OnlyObject(), pObj);
    {
      Canvas canvas(1000, 800);
      page->Draw(canvas.cdc(), nullptr);
      EXPECT_EQ(canvas.At(rect.left + rect.Width() / 8, rect.CenterPoint().y), colour);
    }

    // Opened again, the file has no undo history: the item of no object is
    // dropped (its server not started) and the next save leaves it out.
    LONG nCreated = server.Created();
    ClearPage();
    ASSERT_TRUE(doc->OnOpenDocument(deleted.c_str()));
    page = view->GetCurrentPage();
    EXPECT_EQ(doc->GetItemCount(), 0);
    EXPECT_EQ(server.Created(), nCreated);
    std::string resaved = Path((std::string(c.what) + " resaved.etg").c_str());
    ASSERT_TRUE(doc->OnSaveDocument(resaved.c_str()));
    EXPECT_EQ(ItemsInFile(resaved).listed, 0u);
    EXPECT_TRUE(ItemsInFile(resaved).storages.empty());
    EXPECT_TRUE(view->failures.empty());
  }
}

TEST_F(Embedded, OneEmbeddedObjectIsCopiedForOtherProgramsAsWell) {
  ASSERT_TRUE(server.CopyToClipboard(CLSID_SuiteShape, kGreen, 2540, 2540));
  Command(ID_EDIT_PASTE);
  COleObj* pObj = OnlyObject();
  ASSERT_NE(pObj, nullptr);
  SelectOnly({pObj});
  Command(ID_EDIT_COPY);
  EXPECT_TRUE(Offers(nullptr, ObjectClipFormat));
  EXPECT_TRUE(Offers("Embedded Object"));
  EXPECT_TRUE(Offers("Object Descriptor"));
  EXPECT_TRUE(Offers(nullptr, CF_METAFILEPICT));
  {
    // Another container embeds it from there: a running object of its own.
    IDataObject* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(OleGetClipboard(&data)));
    EXPECT_EQ(OleQueryCreateFromData(data), S_OK);
    COleDocument other;
    other.m_bAutoDelete = FALSE;
    ASSERT_TRUE(other.OnNewDocument());
    auto* pItem = new COleClientItem(&other);
    EXPECT_TRUE(pItem->CreateFromData(data));
    data->Release();
    EXPECT_TRUE(pItem->IsConnected());
    Canvas canvas(40, 40);
    CRect bounds(0, 0, 40, 40);
    EXPECT_TRUE(pItem->Draw(canvas.cdc(), &bounds));
    EXPECT_EQ(canvas.At(20, 20), kGreen);
  }

  // Pasted here, the private format wins: a second object with an item of its own.
  LONG nAlive = server.Alive();
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(page->m_objects.GetCount(), 2);
  auto* pCopy = dynamic_cast<COleObj*>(static_cast<CDtpObj*>(page->m_objects.GetTail()));
  ASSERT_NE(pCopy, nullptr);
  ASSERT_NE(pCopy->m_pClientItem, nullptr);
  EXPECT_NE(pCopy->m_pClientItem, pObj->m_pClientItem);
  EXPECT_NE(pCopy->m_pClientItem->GetItemNumber(), pObj->m_pClientItem->GetItemNumber());
  EXPECT_EQ(pCopy->m_pClientItem->m_pOwner, pCopy);
  EXPECT_EQ(pCopy->m_rect, pObj->m_rect + CPoint(20, 20));
  EXPECT_EQ(server.Alive(), nAlive + 1);
  Canvas canvas(1000, 800);
  page->Draw(canvas.cdc(), nullptr);
  EXPECT_EQ(canvas.At(pCopy->m_rect.right - 5, pCopy->m_rect.bottom - 5), kGreen);

  // The item put on the clipboard by itself offers its own record under the
  // private format (version 0x100 and its number first), besides its standard
  // formats; the record carries the item's data, from which a document of this
  // program makes a working item again.
  pObj->m_pClientItem->CopyToClipboard();
  EXPECT_TRUE(Offers("Embedded Object"));
  EXPECT_TRUE(Offers(nullptr, ObjectClipFormat));
  {
    IDataObject* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(OleGetClipboard(&data)));
    FORMATETC format = {ObjectClipFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    data->Release();
    std::string record;
    if (auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
      record.assign(bytes, GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    ASSERT_GT(record.size(), 18u);
    DWORD version = 0, number = 0;
    memcpy(&version, record.data(), 4);
    memcpy(&number, record.data() + 4, 4);
    EXPECT_EQ(version, 0x100u);
    EXPECT_EQ(number, pObj->m_pClientItem->GetItemNumber());

    COleDocument other;
    other.m_bAutoDelete = FALSE;
    ASSERT_TRUE(other.OnNewDocument());
    auto* pItem = new COleClientItem(nullptr);  // the record adds it to the document
    CMemFile file(reinterpret_cast<BYTE*>(&record[0]), (UINT)record.size());
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &other;
    pItem->Serialize(ar);
    ar.Close();
    Canvas canvas(40, 40);
    CRect bounds(0, 0, 40, 40);
    EXPECT_TRUE(pItem->Draw(canvas.cdc(), &bounds));
    EXPECT_EQ(canvas.At(20, 20), kGreen);
  }

  // Two objects: only the private format.
  SelectOnly({pObj, pCopy});
  Command(ID_EDIT_COPY);
  EXPECT_TRUE(Offers(nullptr, ObjectClipFormat));
  EXPECT_FALSE(Offers("Embedded Object"));
  EXPECT_FALSE(Offers("Object Descriptor"));
  EXPECT_TRUE(view->failures.empty());
}

TEST_F(Embedded, WhatNoObjectCanBeMadeOfIsNotPasted) {
  // Text alone: Paste is greyed.
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(GlobalLock(hText), "hello", 6);
  GlobalUnlock(hText);
  SetClipboardData(CF_TEXT, hText);
  CloseClipboard();
  EXPECT_FALSE(State(ID_EDIT_PASTE).enabled);

  // Data that names a server but cannot hand the object over: the message,
  // nothing on the page, in the history or among the document's items.
  auto* pData = new CBrokenEmbedding;
  ASSERT_TRUE(SUCCEEDED(OleSetClipboard(pData)));
  pData->Release();
  ASSERT_TRUE(State(ID_EDIT_PASTE).enabled);
  int nItems = doc->GetItemCount();
  Command(ID_EDIT_PASTE);
  EXPECT_EQ(view->failures, std::vector<UINT>{IDP_FW_FAILED_TO_CREATE});
  EXPECT_TRUE(page->m_objects.IsEmpty());
  EXPECT_TRUE(view->m_selection.IsEmpty());
  EXPECT_EQ(CurrentAction(), nullptr);
  EXPECT_EQ(doc->GetItemCount(), nItems);

  // The message the user reads.
  testkit::DialogWatcher watcher;
  view->realMessages = TRUE;
  Command(ID_EDIT_PASTE);
  ASSERT_TRUE(watcher.WaitForCount(1, 30000));
  EXPECT_EQ(watcher.Seen()[0].text,
            "Failed to create object.  Make sure the application is entered in the system registry.");
}

// Answers the system's Insert Object dialog: the row of the shape server's
// class, then OK; or Cancel.
int ChooseShape(const testkit::SeenDialog& seen, bool ok) {
  if (seen.title != "Insert Object") return IDCANCEL;
  if (!ok) return IDCANCEL;
  HWND list = FindWindowExA(seen.hwnd, nullptr, "ListBox", nullptr);
  LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Suite Test Shape");
  if (row == LB_ERR) return IDCANCEL;
  SendMessageA(list, LB_SETCURSEL, row, 0);
  SendMessageA(seen.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), (LPARAM)list);
  return IDOK;
}

TEST_F(Embedded, InsertObjectPutsANewObjectOfTheChosenServerOnThePage) {
  ASSERT_TRUE(State(ID_INSERT_OBJECT).enabled);
  CPoint centre = VisibleCentre();
  {
    testkit::DialogWatcher watcher([](const testkit::SeenDialog& seen) { return ChooseShape(seen, true); });
    Command(ID_INSERT_OBJECT);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].pressed, IDOK);
  }
  COleObj* pObj = OnlyObject();
  ASSERT_NE(pObj, nullptr);
  ASSERT_NE(pObj->m_pClientItem, nullptr);
  EXPECT_EQ(pObj->m_pClientItem->GetType(), OT_EMBEDDED);
  // The new shape's 2540 x 2540 HIMETRIC: 100 x 100 page units from the
  // corner where DefaultObjectSize would start.
  EXPECT_EQ(pObj->m_rect, CRect(centre.x - 75, centre.y - 75, centre.x + 25, centre.y + 25));
  EXPECT_EQ(pObj->m_extent, CSize(2540, 2540));
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{pObj});
  EXPECT_TRUE(doc->IsModified());
  ASSERT_NE(CurrentAction(), nullptr);
  EXPECT_EQ(CurrentAction()->m_strName, "Add OLE");
  // The server shows it for editing where it lies.
  EXPECT_EQ(server.LastVerb(), OLEIVERB_SHOW);
  EXPECT_EQ(server.State(), kShapeUIActive);
  EXPECT_EQ(GetParent(server.Window()), view->m_hWnd);
  EXPECT_EQ(ServerWindowPlace(), ClientRect(pObj->m_rect));

  // Its editing ended, the view draws it.
  Command(ID_CANCEL_EDIT);
  EXPECT_EQ(doc->GetInPlaceActiveItem(view), nullptr);
  {
    Canvas canvas(1000, 800);
    page->Draw(canvas.cdc(), nullptr);
    EXPECT_EQ(canvas.At(pObj->m_rect.left + 50, pObj->m_rect.top + 50), RGB(0, 128, 255));
  }
  // One Undo takes it off the page.
  Command(ID_EDIT_UNDO);
  EXPECT_TRUE(page->m_objects.IsEmpty());
  EXPECT_TRUE(view->failures.empty());
}

TEST_F(Embedded, InsertObjectCancelledOrFailingLeavesNothing) {
  int nItems = doc->GetItemCount();
  LONG nCreated = server.Created();
  {
    testkit::DialogWatcher watcher([](const testkit::SeenDialog& seen) { return ChooseShape(seen, false); });
    Command(ID_INSERT_OBJECT);
    ASSERT_EQ(watcher.Seen().size(), 1u);
  }
  EXPECT_TRUE(page->m_objects.IsEmpty());
  EXPECT_EQ(CurrentAction(), nullptr);
  EXPECT_EQ(server.Created(), nCreated);

  // A class whose server is not there: the message, and nothing on the page,
  // in the history or among the document's items.
  COleInsertDialog dlg;
  dlg.m_io.clsid = {0x5a1b2c3d, 0x0001, 0x4002, {0x80, 0x03, 0, 0, 0, 0, 0, 0x04}};
  EXPECT_FALSE(view->InsertObject(dlg));
  EXPECT_EQ(view->failures, std::vector<UINT>{IDP_FW_FAILED_TO_CREATE});
  EXPECT_TRUE(page->m_objects.IsEmpty());
  EXPECT_TRUE(view->m_selection.IsEmpty());
  EXPECT_EQ(CurrentAction(), nullptr);
  EXPECT_EQ(doc->GetItemCount(), nItems);
}

}  // namespace
}  // namespace commandtest
