// Data on the OLE clipboard: a data source's blocks read back through a data
// object and through the plain clipboard, its formats listed, its lifetime
// (the clipboard deletes it when other data replaces it; a refused source
// stays its creator's), and data that outlives its source once flushed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework.h"
#include "testkit.h"

namespace {

// A source that tells when it goes.
class CCountedSource : public COleDataSource {
 public:
  static int live;
  CCountedSource() { live++; }
  ~CCountedSource() override { live--; }
};
int CCountedSource::live = 0;

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

std::string BytesOf(HGLOBAL h) {
  std::string out(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

class DataObjects : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    cfPrivate = (CLIPFORMAT)RegisterClipboardFormatA("Framework Test Objects");
    CCountedSource::live = 0;
  }
  void TearDown() override { OleSetClipboard(nullptr); }
  CLIPFORMAT cfPrivate = 0;
};

TEST_F(DataObjects, CachedBlocksComeBackThroughTheClipboard) {
  auto* pSource = new CCountedSource;
  pSource->CacheGlobalData(cfPrivate, Block("first"));
  pSource->CacheGlobalData(cfPrivate, Block("objects"));  // replaces the first block
  pSource->CacheGlobalData(CF_TEXT, Block(std::string("text", 5)));
  ASSERT_TRUE(pSource->SetClipboard());

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(cfPrivate));
  EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
  EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
  HGLOBAL h = data.GetGlobalData(cfPrivate);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(BytesOf(h), "objects");
  GlobalFree(h);
  EXPECT_EQ(data.GetGlobalData(CF_DIB), nullptr);
  EXPECT_EQ(data.GetFileData(CF_DIB), nullptr);
  CFile* pFile = data.GetFileData(cfPrivate);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetLength(), 7u);
  char text[8] = "";
  EXPECT_EQ(pFile->Read(text, sizeof text), 7u);
  EXPECT_EQ(std::string(text, 7), "objects");
  delete pFile;

  // The source lists what it offers.
  IEnumFORMATETC* pEnum = nullptr;
  ASSERT_EQ(pSource->GetInterface()->EnumFormatEtc(DATADIR_GET, &pEnum), S_OK);
  FORMATETC formats[4];
  ULONG fetched = 0;
  pEnum->Next(4, formats, &fetched);
  pEnum->Release();
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(formats[0].cfFormat, cfPrivate);
  EXPECT_EQ(formats[1].cfFormat, CF_TEXT);
  EXPECT_EQ(formats[0].tymed, (DWORD)TYMED_HGLOBAL);

  // Programs that know only the plain clipboard read it too.
  data.Release();
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  HANDLE hText = GetClipboardData(CF_TEXT);
  ASSERT_NE(hText, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(hText)), "text");
  GlobalUnlock(hText);
  CloseClipboard();

  // Other data takes the clipboard: the source goes.
  EXPECT_EQ(CCountedSource::live, 1);
  auto* pNext = new CCountedSource;
  pNext->CacheGlobalData(CF_TEXT, Block(std::string("next", 5)));
  ASSERT_TRUE(pNext->SetClipboard());
  EXPECT_EQ(CCountedSource::live, 1);
  OleSetClipboard(nullptr);
  EXPECT_EQ(CCountedSource::live, 0);
}

TEST_F(DataObjects, FlushedDataOutlivesItsSource) {
  auto* pSource = new CCountedSource;
  pSource->CacheGlobalData(cfPrivate, Block("kept"));
  ASSERT_TRUE(pSource->SetClipboard());
  COleDataSource::FlushClipboard();
  EXPECT_EQ(CCountedSource::live, 0);
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  HANDLE h = GetClipboardData(cfPrivate);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), 4), "kept");
  GlobalUnlock(h);
  CloseClipboard();
  COleDataSource::FlushClipboard();  // nothing of ours there: nothing happens
}

DWORD WINAPI HoldClipboard(void* pEvents) {
  HANDLE* events = static_cast<HANDLE*>(pEvents);
  bool held = static_cast<bool>(testkit::OpenClipboardWhenFree());
  SetEvent(events[0]);
  WaitForSingleObject(events[1], testkit::Ceiling(10000));
  if (held) CloseClipboard();
  return held;
}

TEST_F(DataObjects, ASourceTheClipboardRefusedStaysItsCreators) {
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, HoldClipboard, events, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(events[0], testkit::Ceiling(10000)), WAIT_OBJECT_0);
  auto* pSource = new CCountedSource;
  pSource->CacheGlobalData(cfPrivate, Block("refused"));
  EXPECT_FALSE(pSource->SetClipboard());
  EXPECT_EQ(CCountedSource::live, 1);
  delete pSource;
  SetEvent(events[1]);
  WaitForSingleObject(thread, testkit::Ceiling(10000));
  for (HANDLE h : {thread, events[0], events[1]}) CloseHandle(h);
  EXPECT_EQ(CCountedSource::live, 0);
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_FALSE(data.IsDataAvailable(cfPrivate));
}

}  // namespace
