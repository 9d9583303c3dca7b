// The shared Win32 holders: a replaced file is whole or untouched, temporaries
// never stay behind, blocks are unlocked and freed, exports bind with their type.
#include <gtest/gtest.h>

#include "suite/win32_kit.h"
#include "testkit.h"

namespace {

using testkit::JoinPath;
using testkit::ReadFile;
using testkit::TestOut;
using testkit::WriteFile;

// The leading :: is needed because the using-declaration above hides the Win32 function behind
// testkit's. A short write counts as failure.
bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  // A missing folder gives an empty list, so the comparisons with a single expected name fail for
  // it too.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

TEST(ReplacingFile, CommitPutsTheNewBytesInPlaceAndLeavesNoTemporary) {
  std::string folder = JoinPath(TestOut(), "commit");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target = JoinPath(folder, "card.dat");
  ASSERT_TRUE(WriteFile(target, "old contents"));

  suite::ReplacingFile replacing;
  ASSERT_TRUE(replacing.Begin(target.c_str(), "tst"));
  // rfind with position 0 tests for a prefix: the temporary must lie in the target's own folder.
  EXPECT_EQ(std::string(replacing.path()).rfind(folder + "\\", 0), 0u) << replacing.path();
  {
    suite::ScopedHandle file = suite::CreateForWriting(replacing.path());
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(WriteAll(file.get(), "new"));
    // Closed before the commit, so the test itself does not hold the temporary open while it is
    // moved.
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(ReadFile(target), "old contents");  // untouched until the commit
  ASSERT_TRUE(replacing.Commit());
  EXPECT_EQ(ReadFile(target), "new");
  // The exact list catches a leftover temporary as well as a missing target.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"card.dat"});
}

TEST(ReplacingFile, AnAbandonedOrFailedReplaceKeepsTheTargetAndDropsTheTemporary) {
  std::string folder = JoinPath(TestOut(), "abandon");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target = JoinPath(folder, "voice.wav");
  ASSERT_TRUE(WriteFile(target, "kept"));
  {
    suite::ReplacingFile replacing;
    ASSERT_TRUE(replacing.Begin(target.c_str(), "tst"));
    // Leaves a real file at the temporary path, so the end of the scope has something to remove.
    ASSERT_TRUE(WriteFile(replacing.path(), "half"));
  }  // never committed
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"voice.wav"});

  // A move that must not replace an existing target fails, and says why.
  suite::ReplacingFile refused;
  ASSERT_TRUE(refused.Begin(target.c_str(), "tst"));
  ASSERT_TRUE(refused.CopyTarget());
  EXPECT_EQ(ReadFile(refused.path()), "kept");
  // The 0 takes the place of the default argument used by the other commits, and the existing
  // target then makes the move fail.
  EXPECT_FALSE(refused.Commit(0));
  // Read before any other file call can change it, so Commit has to keep the move's error through
  // its own cleanup.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(refused.started());
  EXPECT_EQ(ReadFile(target), "kept");
  // refused is still in scope here, so the temporary was removed by the failed Commit and not by
  // the destructor.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"voice.wav"});

  // A folder that does not exist takes no temporary.
  suite::ReplacingFile nowhere;
  EXPECT_FALSE(nowhere.Begin(JoinPath(folder, "missing\\x.dat").c_str(), "tst"));
  // A commit after a failed Begin must fail as well, not act on an empty path.
  EXPECT_FALSE(nowhere.Commit());
}

TEST(ReplacingFile, AReadOnlyTargetIsNeverReplaced) {
  // The system's move lets a replace of a read-only file through under Wine
  // run as root; the kit refuses it wherever the attribute appears.
  std::string folder = JoinPath(TestOut(), "readonly");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target = JoinPath(folder, "card.glv");
  // The attribute has to be noticed at both points: by Begin when it is already set, and by Commit
  // when it appears after Begin succeeded.
  for (bool setBeforeBegin : {true, false}) {
    SCOPED_TRACE(setBeforeBegin ? "read-only from the start" : "made read-only while written");
    // The first pass leaves the file read-only, which would stop the second from rewriting it. On
    // the first pass the file may not exist yet, and the result is ignored.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteFile(target, "kept"));
    if (setBeforeBegin) {
      ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    suite::ReplacingFile replacing;
    bool begun = replacing.Begin(target.c_str(), "tst");
    if (setBeforeBegin) {
      EXPECT_FALSE(begun);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    } else {
      ASSERT_TRUE(begun);
      ASSERT_TRUE(WriteFile(replacing.path(), "new"));
      ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_FALSE(replacing.Commit());
    // The error code is checked only for a replace that had begun; after a refused Begin, Commit
    // just has to return false.
    if (begun) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadFile(target), "kept");
    // Commit may not clear the attribute on its way to refusing.
    EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"card.glv"});
  }
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ReplacingFile, TheTemporaryGoesInTheTargetsFolder) {
  // A bare name belongs to the current folder, hence ".". "D:a.crd" is relative to the current
  // folder of drive D, so it gives "D:." and not the root "D:\\". Both kinds of slash count as
  // separators and stay in the result.
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\cards\\a.crd", "C:\\cards\\"}, {"C:\\a.crd", "C:\\"},  {"cards/a.crd", "cards/"},
      {"a.crd", "."},                      {"D:a.crd", "D:."},     {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(suite::FolderBeside(c.path), c.folder) << c.path;
}

TEST(Holders, GlobalBlocksAreUnlockedAndFreed) {
  // Moveable on purpose: a fixed block keeps a lock count of 0, and the checks below would show
  // nothing.
  suite::OwnedGlobal owned(100, GMEM_MOVEABLE);
  ASSERT_TRUE(owned);
  {
    suite::LockedGlobal locked(owned.get());
    ASSERT_TRUE(locked.ok());
    // At least, not exactly, because the system may round a block up.
    EXPECT_GE(locked.size(), 100u);
    // The low bits of GlobalFlags hold the lock count: 1 while locked lives, 0 once its scope has
    // ended.
    EXPECT_EQ(GlobalFlags(owned.get()) & GMEM_LOCKCOUNT, 1u);
    locked.data()[99] = 7;
  }
  EXPECT_EQ(GlobalFlags(owned.get()) & GMEM_LOCKCOUNT, 0u);
  suite::LockedGlobal none(nullptr);
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.size(), 0u);

  HGLOBAL handedOn = owned.Release();
  EXPECT_FALSE(owned);
  EXPECT_NE(GlobalFlags(handedOn), UINT(GMEM_INVALID_HANDLE));  // still alive after release
  // Takes the released block back, so that it is freed when the test ends.
  suite::OwnedGlobal again(handedOn);
}

TEST(Holders, ExportsBindWithTheirDeclaredType) {
  suite::Library kernel("kernel32.dll");
  ASSERT_TRUE(kernel.ok());
  decltype(&GetCurrentProcessId) processId = nullptr;
  ASSERT_TRUE(kernel.Bind("GetCurrentProcessId", &processId));
  EXPECT_EQ(processId(), GetCurrentProcessId());
  // processId still holds the good address from the first Bind, so the next check proves that a
  // failed one clears it and leaves no stale pointer to call.
  EXPECT_FALSE(kernel.Bind("NoSuchExport", &processId));
  EXPECT_EQ(processId, nullptr);

  suite::Library missing("no_such_library_here.dll");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.Get<decltype(&GetCurrentProcessId)>("GetCurrentProcessId"), nullptr);

  // A module held some other way binds the same.
  decltype(&GetCurrentThreadId) threadId = nullptr;
  ASSERT_TRUE(suite::BindExport(kernel.get(), "GetCurrentThreadId", &threadId));
  EXPECT_EQ(threadId(), GetCurrentThreadId());
  // A null module is refused in the same way, and again the earlier address is cleared.
  EXPECT_FALSE(suite::BindExport(nullptr, "GetCurrentThreadId", &threadId));
  EXPECT_EQ(threadId, nullptr);
}

TEST(Holders, AHandleClosesOnceAndMovesWithItsOwner) {
  std::string path = JoinPath(TestOut(), "handle.txt");
  ASSERT_TRUE(WriteFile(path, "x"));
  suite::ScopedHandle first = suite::OpenForReading(path.c_str(), 0);
  ASSERT_TRUE(first.ok());
  // The move must empty first, or both holders would close the same handle.
  suite::ScopedHandle second(std::move(first));
  EXPECT_FALSE(first.ok());
  EXPECT_TRUE(second.ok());
  // Opened with no sharing: a second open fails until the holder closes.
  EXPECT_FALSE(suite::OpenForReading(path.c_str()).ok());
  EXPECT_TRUE(second.Close());
  // The holder made here is a temporary and closes at the end of the statement.
  EXPECT_TRUE(suite::OpenForReading(path.c_str()).ok());
  EXPECT_FALSE(suite::OpenForReading(JoinPath(TestOut(), "absent.txt").c_str()).ok());
}

}  // namespace
