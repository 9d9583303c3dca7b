// Embedded items of compound documents: the item list written ahead of the document's
// own data, one "Embedding <n>" sub-storage per item (listed again by olefile after the
// run), items back in place after open, Save As and save in place; files whose item
// list or item storages are damaged (the data of a live server's object among them)
// fail to open without leaving items, objects or locks behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shapesrv_fixture.h"
#include "testkit.h"
#include "wnd_testkit.h"

namespace {

// Counts the items alive, so that a failed open shows what it left behind.
class CCountedItem : public COleClientItem {
  DECLARE_SERIAL(CCountedItem)
 public:
  static int s_nAlive;
  explicit CCountedItem(COleDocument* pDoc) : COleClientItem(pDoc) { s_nAlive++; }
  ~CCountedItem() override { s_nAlive--; }

 protected:
  CCountedItem() { s_nAlive++; }
};
int CCountedItem::s_nAlive = 0;
IMPLEMENT_SERIAL(CCountedItem, COleClientItem, 0)

class CItemDoc : public COleDocument {
 public:
  CString m_strText;
  void Serialize(CArchive& ar) override {
    COleDocument::Serialize(ar);
    if (ar.IsStoring())
      ar << m_strText;
    else
      ar >> m_strText;
  }
  void DeleteContents() override { m_strText.Empty(); }
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The server's data of an item: one stream "Data" in its sub-storage.
bool WriteItemData(COleClientItem* pItem, const std::string& bytes) {
  IStorage* lpStg = pItem->GetItemStorage();
  if (lpStg == nullptr) return false;
  IStream* lpStream = nullptr;
  if (FAILED(lpStg->CreateStream(L"Data", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &lpStream)))
    return false;
  ULONG nWritten = 0;
  HRESULT hr = lpStream->Write(bytes.data(), (ULONG)bytes.size(), &nWritten);
  lpStream->Release();
  return SUCCEEDED(hr) && nWritten == bytes.size();
}

std::string ReadItemData(COleClientItem* pItem) {
  IStorage* lpStg = pItem->GetItemStorage();
  IStream* lpStream = nullptr;
  if (lpStg == nullptr || FAILED(lpStg->OpenStream(L"Data", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &lpStream)))
    return "<none>";
  char buf[256];
  ULONG nRead = 0;
  lpStream->Read(buf, sizeof buf, &nRead);
  lpStream->Release();
  return std::string(buf, nRead);
}

// Item number → its data, in list order.
std::vector<std::pair<DWORD, std::string>> Items(CItemDoc& doc) {
  std::vector<std::pair<DWORD, std::string>> items;
  for (POSITION pos = doc.GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = doc.GetNextClientItem(pos);
    items.emplace_back(pItem->GetItemNumber(), ReadItemData(pItem));
  }
  return items;
}

using ItemList = std::vector<std::pair<DWORD, std::string>>;

class EmbeddedItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    TheApp().m_boxes.clear();
    TheApp().m_bRecordBoxes = true;
  }
  void TearDown() override {
    TheApp().m_bRecordBoxes = false;
    EXPECT_EQ(CCountedItem::s_nAlive, 0);
  }
  std::string Path(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }
};

TEST_F(EmbeddedItems, ItemsKeepTheirStoragesThroughSaveOpenAndSaveAs) {
  std::string path = Path("items.crd");  // the checker lists it with olefile
  {
    CItemDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_strText = "two items";
    auto* pFirst = new CCountedItem(&doc);
    auto* pSecond = new CCountedItem(&doc);
    new CCountedItem(&doc);  // blank: neither counted nor stored
    ASSERT_TRUE(WriteItemData(pFirst, "chart"));
    ASSERT_TRUE(WriteItemData(pSecond, "formula"));
    ASSERT_TRUE(doc.DoSave(path.c_str()));
    // After the save the items live in the saved file and still hold their data.
    EXPECT_EQ(Items(doc), (ItemList{{1, "chart"}, {2, "formula"}, {3, "<none>"}}));
  }
  std::string copy = Path("items-edit.crd");
  ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));

  CItemDoc doc;
  doc.m_bAutoDelete = FALSE;
  ASSERT_TRUE(doc.OnOpenDocument(copy.c_str()));
  doc.SetPathName(copy.c_str(), FALSE);
  EXPECT_STREQ(doc.m_strText, "two items");
  ASSERT_EQ(Items(doc), (ItemList{{1, "chart"}, {2, "formula"}}));
  POSITION pos = doc.GetStartPosition();
  COleClientItem* pFirst = doc.GetNextClientItem(pos);
  EXPECT_TRUE(pFirst->IsKindOf(RUNTIME_CLASS(CCountedItem)));

  // Delete the first, add a new one (numbered above those read), save in place.
  delete pFirst;
  auto* pNew = new CCountedItem(&doc);
  EXPECT_EQ(pNew->GetItemNumber(), 3u);
  ASSERT_TRUE(WriteItemData(pNew, "sound"));
  ASSERT_TRUE(doc.OnSaveDocument(copy.c_str()));

  // Save As elsewhere, then change an item and save there in place.
  std::string other = Path("items-other.crd");
  ASSERT_TRUE(doc.DoSave(other.c_str()));
  ASSERT_EQ(Items(doc), (ItemList{{2, "formula"}, {3, "sound"}}));
  pos = doc.GetStartPosition();
  ASSERT_TRUE(WriteItemData(doc.GetNextClientItem(pos), "formula 2"));
  ASSERT_TRUE(doc.DoSave(other.c_str()));
  doc.OnCloseDocument();

  for (const auto& [file, expected] : {std::pair{copy, ItemList{{2, "formula"}, {3, "sound"}}},
                                       std::pair{other, ItemList{{2, "formula 2"}, {3, "sound"}}}}) {
    CItemDoc reader;
    reader.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reader.OnOpenDocument(file.c_str())) << file;
    EXPECT_EQ(Items(reader), expected) << file;
  }
  EXPECT_TRUE(TheApp().m_boxes.empty());
}

TEST_F(EmbeddedItems, ACloneHasACopyOfTheDataThatLivesOnItsOwn) {
  std::string path = Path("items-clone.crd");
  CItemDoc doc;
  doc.m_bAutoDelete = FALSE;
  ASSERT_TRUE(doc.OnNewDocument());
  auto* pSource = new CCountedItem(&doc);
  ASSERT_TRUE(WriteItemData(pSource, "chart"));
  pSource->m_dwDrawAspect = DVASPECT_ICON;
  auto* pClone = new CCountedItem(&doc);
  ASSERT_TRUE(pClone->CreateCloneFrom(pSource));
  EXPECT_EQ(pClone->m_dwDrawAspect, (DWORD)DVASPECT_ICON);
  EXPECT_FALSE(pClone->CreateCloneFrom(pSource));  // an item holding data is no clone target
  auto* pBlank = new CCountedItem(&doc);
  auto* pCopyOfBlank = new CCountedItem(&doc);
  EXPECT_FALSE(pCopyOfBlank->CreateCloneFrom(pBlank));
  EXPECT_TRUE(pCopyOfBlank->IsBlank());
  // Changing the source afterwards leaves the clone's data alone.
  ASSERT_TRUE(WriteItemData(pSource, "chart 2"));
  ASSERT_TRUE(doc.DoSave(path.c_str()));
  doc.OnCloseDocument();

  CItemDoc reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_EQ(Items(reader), (ItemList{{1, "chart 2"}, {2, "chart"}}));
}

// The archive bytes of an item: a new class description the first time, a class
// back reference afterwards, then the record.
std::string ItemRef(bool bFirst, DWORD dwVersion, DWORD dwNumber) {
  std::string bytes;
  auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  if (bFirst) {
    const char szName[] = "CCountedItem";
    WORD header[3] = {0xFFFF, 0, WORD(sizeof szName - 1)};
    put(header, sizeof header);
    put(szName, sizeof szName - 1);
  } else {
    WORD wBack = 0x8001;
    put(&wBack, 2);
  }
  DWORD head[3] = {dwVersion, dwNumber, 0};
  WORD wMoniker = 0;
  DWORD dwAspect = DVASPECT_CONTENT;
  put(head, sizeof head);
  put(&wMoniker, 2);
  put(&dwAspect, 4);
  return bytes;
}

std::string Count(DWORD n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

// What the shape server's object keeps in the first item storage: absent (an
// empty storage), or its class and its stream with these bytes ("-": no stream).
struct ServerData {
  bool present = false;
  std::string stream;
};

std::string ShapeRecord(DWORD mark, LONG cx, LONG cy) {
  DWORD record[4] = {mark, RGB(1, 2, 3), (DWORD)cx, (DWORD)cy};
  return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// A compound file with the given "Contents" and empty sub-storages of those numbers.
bool MakeFile(const std::string& path, const std::string& contents, const std::vector<DWORD>& storages,
              const ServerData& server = ServerData()) {
  IStorage* lpRoot = nullptr;
  if (FAILED(StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpRoot)))
    return false;
  IStream* lpStream = nullptr;
  bool bOk = SUCCEEDED(lpRoot->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                            &lpStream));
  if (bOk) {
    bOk = SUCCEEDED(lpStream->Write(contents.data(), (ULONG)contents.size(), nullptr));
    lpStream->Release();
  }
  for (DWORD n : storages) {
    std::wstring name = L"Embedding " + std::to_wstring(n);
    IStorage* lpSub = nullptr;
    bOk = bOk && SUCCEEDED(lpRoot->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                 0, 0, &lpSub));
    if (bOk && server.present && n == storages.front()) {
      bOk = SUCCEEDED(WriteClassStg(lpSub, CLSID_SuiteShape));
      IStream* lpData = nullptr;
      if (bOk && server.stream != "-" &&
          SUCCEEDED(lpSub->CreateStream(kShapeStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                        &lpData))) {
        bOk = SUCCEEDED(lpData->Write(server.stream.data(), (ULONG)server.stream.size(), nullptr));
        lpData->Release();
      }
    }
    if (lpSub != nullptr) lpSub->Release();
  }
  lpRoot->Release();
  return bOk;
}

TEST_F(EmbeddedItems, DamagedItemListsFailTheOpenAndLeaveNothingBehind) {
  const std::string text("\x02ok", 3);
  ShapeServer shapes;
  ASSERT_TRUE(shapes.Ready());
  const std::string oneItem = Count(1) + ItemRef(true, 0x100, 1) + text;
  struct Case {
    const char* name;
    std::string contents;
    std::vector<DWORD> storages;
    ServerData server;
  } cases[] = {
      {"count beyond the items", Count(2) + ItemRef(true, 0x100, 1) + text, {1, 2}},
      {"huge count", Count(0xFFFFFFFF) + ItemRef(true, 0x100, 1), {1}},
      {"other record version", Count(1) + ItemRef(true, 0x101, 1) + text, {1}},
      {"item storage missing", Count(2) + ItemRef(true, 0x100, 1) + ItemRef(false, 0x100, 5) + text, {1}},
      {"last item number", Count(1) + ItemRef(true, 0x100, 0xFFFFFFFF) + text, {0xFFFFFFFF}},
      {"item number twice", Count(2) + ItemRef(true, 0x100, 1) + ItemRef(false, 0x100, 1) + text, {1}},
      {"record cut short", Count(1) + ItemRef(true, 0x100, 1).substr(0, 24), {1}},
      {"count cut short", std::string("\x01\x00", 2), {}},
      {"null item", Count(1) + std::string("\x00\x00", 2) + text, {}},
      // The server is started for the item and refuses what it finds.
      {"server's data damaged", oneItem, {1}, {true, ShapeRecord(0x12345678, 2540, 2540)}},
      {"server's data cut short", oneItem, {1}, {true, ShapeRecord(0x31504853, 2540, 2540).substr(0, 10)}},
      {"server's extent absurd", oneItem, {1}, {true, ShapeRecord(0x31504853, -5, 2540)}},
      {"server's stream missing", oneItem, {1}, {true, "-"}},
  };
  std::string good = Path("items-good.crd");
  ASSERT_TRUE(MakeFile(good, Count(2) + ItemRef(true, 0x100, 1) + ItemRef(false, 0x100, 4) + text, {1, 4}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path("items-bad.crd");
    ASSERT_TRUE(MakeFile(path, c.contents, c.storages, c.server));
    LONG nCreated = shapes.Created();
    CItemDoc doc;
    doc.m_bAutoDelete = FALSE;
    // A document that held items before loses them to the failed open as well.
    ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
    EXPECT_EQ(doc.GetItemCount(), 2);
    TheApp().m_boxes.clear();
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.GetItemCount(), 0);
    EXPECT_EQ(CCountedItem::s_nAlive, 0);
    EXPECT_EQ(shapes.Created() - nCreated, c.server.present ? 1 : 0);
    EXPECT_EQ(shapes.Alive(), 0);
    EXPECT_EQ(doc.m_lpRootStg, nullptr);
    EXPECT_EQ(TheApp().m_boxes, std::vector<std::string>{"Failed to open document."});
    // Nothing of the failed open keeps the file open.
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(hFile, INVALID_HANDLE_VALUE);
    if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
  }
  // The same document opens a sound file afterwards.
  CItemDoc doc;
  doc.m_bAutoDelete = FALSE;
  ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
  EXPECT_EQ(Items(doc), (ItemList{{1, "<none>"}, {4, "<none>"}}));
  EXPECT_EQ(doc.GetNextItemNumber(), 5u);
}

}  // namespace
