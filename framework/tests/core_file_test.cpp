// Files on disk, in memory, in shareable global memory and in an OLE stream.
#include <gtest/gtest.h>

#include <string>

#include "fwcore.h"
#include "testkit.h"

namespace {

// Runs the file classes over disk files, plain memory, global memory and a stream in a compound
// file, checking the same basics on each: lengths, positions, data read back and the error raised
// when an operation is refused. Disk paths are built under the test output directory. Exceptions
// arrive as pointers, and a handler that catches one ends it with Delete. Writers are destroyed or
// closed before their data is opened again by another object.
std::string OutPath(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Moves the file position: it rewinds, reads GetLength() bytes and leaves the position at the end.
// A short read fails the test but still returns the full-length string.
std::string ReadAll(CFile& file) {
  std::string data(file.GetLength(), '\0');
  file.SeekToBegin();
  EXPECT_EQ(file.Read(&data[0], (UINT)data.size()), data.size());
  return data;
}

}  // namespace

TEST(CFile, WritesReadsSeeksAndReportsMissingFiles) {
  std::string path = OutPath("plain.bin");
  {
    // The block destroys this object before the rename below, so the file is no longer held open
    // by then.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Four back from a length of 10 is position 6, which Seek returns.
    EXPECT_EQ(file.Seek(-4, CFile::end), 6);
    // Zeroed and larger than the four bytes that arrive, so the text is terminated for the string
    // comparison.
    char tail[8] = {};
    EXPECT_EQ(file.Read(tail, 8), 4u);  // fewer bytes at the end
    EXPECT_STREQ(tail, "6789");
    file.SetLength(5);
    EXPECT_EQ(ReadAll(file), "01234");
    EXPECT_STREQ(file.GetFileName(), "plain.bin");
    EXPECT_STREQ(file.GetFileTitle(), "plain");
    CFileStatus status;
    EXPECT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 5);
  }
  CFileException error;
  CFile missing;
  EXPECT_FALSE(missing.Open(OutPath("none.bin").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  try {
    CFile thrown(OutPath("none.bin").c_str(), CFile::modeRead);
    ADD_FAILURE() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
  std::string moved = OutPath("moved.bin");
  CFile::Rename(path.c_str(), moved.c_str());
  EXPECT_TRUE(testkit::FileExists(moved));
  CFile::Remove(moved.c_str());
  EXPECT_FALSE(testkit::FileExists(moved));
}

TEST(CStdioFile, TextModeTranslatesLineEnds) {
  std::string path = OutPath("lines.txt");
  {
    CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    file.WriteString("first\nsecond line\n");
    std::string longLine(700, 'L');
    file.WriteString(longLine.c_str());
  }
  // Each "\n" was written as "\r\n"; the long line got no line end because none was written.
  EXPECT_EQ(testkit::ReadFile(path), "first\r\nsecond line\r\n" + std::string(700, 'L'));

  CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeText);
  CString line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_STREQ(line, "first");
  char buffer[64];
  ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
  // The buffer form keeps the line end, while the CString form above drops it.
  EXPECT_STREQ(buffer, "second line\n");
  ASSERT_TRUE(file.ReadString(line));  // longer than the read chunk, no line end
  EXPECT_EQ(line.GetLength(), 700);
  EXPECT_FALSE(file.ReadString(line));
  EXPECT_TRUE(line.IsEmpty());
}

TEST(CMemFile, GrowsInStepsAndHandsOverItsBlock) {
  // With a step of 16, the 20 bytes below do not fit in one step, so the first write already has
  // to extend the block.
  CMemFile file(16);
  file.Write("abcdefghijklmnopqrst", 20);
  EXPECT_EQ(file.GetLength(), 20u);
  file.Seek(30, CFile::begin);  // writing past the end leaves a zero gap
  file.Write("Z", 1);
  EXPECT_EQ(ReadAll(file), std::string("abcdefghijklmnopqrst") + std::string(10, '\0') + "Z");
  EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException*);
  file.SetLength(3);
  EXPECT_EQ(ReadAll(file), "abc");
  // Detach passes ownership to the caller, who releases the block with free, and leaves the file
  // empty.
  BYTE* block = file.Detach();
  EXPECT_EQ(memcmp(block, "abc", 3), 0);
  EXPECT_EQ(file.GetLength(), 0u);
  free(block);

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile over(fixed, sizeof fixed);  // the caller's buffer holds the data and cannot grow
  EXPECT_EQ(over.GetLength(), 4u);
  over.Write("xy", 2);
  EXPECT_EQ(fixed[0], 'x');
  // After "xy" the position is 2 and two more bytes would still fit, so only a write from the end
  // needs growth.
  over.SeekToEnd();
  try {
    over.Write("!", 1);
    ADD_FAILURE() << "grew a fixed buffer";
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    e->Delete();
  }
}

TEST(CSharedFile, MovableShareableBlockThatGrowsBy4096) {
  CSharedFile file;
  std::string data(5000, 'd');
  file.Write(data.data(), (UINT)data.size());
  HGLOBAL hMem = file.Detach();
  ASSERT_NE(hMem, nullptr);
  EXPECT_EQ(GlobalSize(hMem), 8192u);  // two steps of 4096
  EXPECT_EQ(GlobalFlags(hMem) & GMEM_LOCKCOUNT, 0u);  // handed over unlocked
  EXPECT_EQ(file.GetLength(), 0u);

  CSharedFile reader;
  // FALSE forbids growth, which is why the write at the end throws.
  reader.SetHandle(hMem, FALSE);
  EXPECT_EQ(reader.GetLength(), 8192u);  // the block may be longer than the data
  std::string back(5000, '\0');
  EXPECT_EQ(reader.Read(&back[0], 5000), 5000u);
  EXPECT_EQ(back, data);
  reader.SeekToEnd();
  EXPECT_THROW(reader.Write("x", 1), CMemoryException*);  // not allowed to grow
}

TEST(COleStreamFile, ReadsAndWritesAStreamOfACompoundFile) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  std::wstring path;
  // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
  for (char ch : OutPath("compound.stg")) path += (wchar_t)(unsigned char)ch;
  IStorage* pStorage = nullptr;
  ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage), S_OK);
  {
    // The streams end with this block, before the storage is released. The storage was created for
    // exclusive use, so it must be gone before it is opened again.
    COleStreamFile file;
    ASSERT_TRUE(file.CreateStream(pStorage, "Contents"));
    file.Write("stream data", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.Seek(-4, CFile::end), 7);
    // Overwrites "data" at positions 7 to 10, so the length stays 11.
    file.Write("DATA", 4);
    file.SetLength(13);
    // SetLength extends the stream to 13 bytes but leaves the position where the last write ended.
    EXPECT_EQ(file.GetPosition(), 11u);
    // The explicit count is needed because the text contains zero bytes, at which a plain literal
    // would be cut.
    EXPECT_EQ(ReadAll(file), std::string("stream DATA\0\0", 13));

    COleStreamFile missing;
    CFileException error;
    EXPECT_FALSE(missing.OpenStream(pStorage, "Nothing", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // m_cause holds the translated reason, while m_lOsError keeps the original OLE result code.
    EXPECT_EQ(error.m_lOsError, STG_E_FILENOTFOUND);
  }
  pStorage->Release();

  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage), S_OK);
  COleStreamFile file;
  ASSERT_TRUE(file.OpenStream(pStorage, "Contents", CFile::modeRead));
  EXPECT_EQ(ReadAll(file), std::string("stream DATA\0\0", 13));
  try {
    file.Write("x", 1);  // a stream opened for reading refuses
    ADD_FAILURE() << "wrote into a read-only stream";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    e->Delete();
  }
  // This local would otherwise live until the end of the test, past the release of its storage and
  // OleUninitialize.
  file.Close();
  pStorage->Release();
  OleUninitialize();
}
