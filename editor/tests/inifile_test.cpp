// The configuration file class: parsing rules, listings, writes and saves.
// Files the tests save are named "*.ini" with a "*.expect" beside them that
// check_ini.py compares against what configparser reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inifile.h"
#include "testkit.h"

namespace {

// Each test writes a small file into the test output folder, opens a CIniFile on it and compares
// what the class answers, and what it saves, with exact bytes. Value and Listing wrap GetString
// for one value and for a list of names; both hand it a buffer prefilled with '#', so bytes it
// never wrote show up in the comparison. Saved text is read back from disk, apart from the object
// that wrote it. Two tests also leave an .ini and .expect pair for the script.
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Builds the result from the returned length, not from the terminating NUL, so a wrong count fails
// the comparison just as wrong text does. A size of 0 still gets a one-byte buffer, which keeps
// data() usable.
std::string Value(CIniFile& ini, const char* section, const char* key, const char* def = "", int size = 256) {
  std::vector<char> buffer((size_t)(size > 0 ? size : 1), '#');
  int n = ini.GetString(section, key, def, buffer.data(), size);
  return std::string(buffer.data(), (size_t)n);
}

// The raw listing, up to and including its terminating NULs.
std::string Listing(CIniFile& ini, const char* section, int size, int* count) {
  // The result is always `size` characters long, with '#' wherever nothing was written; callers
  // cut it with substr when the list is shorter.
  std::vector<char> buffer((size_t)size + 4, '#');
  *count = ini.GetString(section, nullptr, "", buffer.data(), size);
  return std::string(buffer.data(), (size_t)size);
}

TEST(IniFile, ReadsTheFileByItsRules) {
  std::string path = Out("rules.cfg");
  ASSERT_TRUE(testkit::WriteFile(path,
      "key=before any section\r\n"
      "[ctgy]\r\n"
      "  Backdrops  =  'Sea and Sky'  \r\n"
      "; a comment\r\n"
      "\r\n"
      "no equals sign here\r\n"
      "Title=\"quoted\"\r\n"
      "[A]\r\n"
      "joined=the one-letter header is ignored\r\n"
      "[CTGY]\r\n"
      "dropped=a repeated section is inactive\r\n"
      "[Other]\r\n"
      "x = 1\r\n"
      "last='no line end'"));
  CIniFile ini(path.c_str());
  struct Case { const char* section; const char* key; const char* def; const char* want; };
  // Section and key names match in any case. "[A]" does not end the section before it, so "joined"
  // belongs to CTGY and section A does not exist. A default loses its surrounding quotes as a
  // value does, but a lone quote has no partner and stays; a null default reads as empty.
  const Case cases[] = {
      {"CTGY", "backdrops", "", "Sea and Sky"},
      {"ctgy", "BACKDROPS", "", "Sea and Sky"},
      {"Ctgy", "title", "", "quoted"},
      {"CTGY", "joined", "", "the one-letter header is ignored"},
      {"CTGY", "dropped", "none", "none"},
      {"CTGY", "key", "none", "none"},
      {"A", "joined", "none", "none"},
      {"OTHER", "x", "", "1"},
      {"OTHER", "last", "", "no line end"},
      {"OTHER", "missing", "\"in quotes\"", "in quotes"},
      {"OTHER", "missing", "'", "'"},
      {"NOWHERE", "x", nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Value(ini, c.section, c.key, c.def), c.want) << c.section << "/" << c.key;

  int count = 0;
  std::string sections = Listing(ini, nullptr, 64, &count);
  // "CTGY" and "OTHER" with one NUL each make 5 + 6 = 11; the NUL that ends the whole list is not
  // counted.
  EXPECT_EQ(count, 11);
  EXPECT_EQ(sections.substr(0, 12), std::string("CTGY\0OTHER\0\0", 12));
  std::string keys = Listing(ini, "ctgy", 64, &count);
  // 10 + 6 + 7 = 23 characters and the closing NUL. The explicit length is needed because the
  // literal holds NULs.
  EXPECT_EQ(keys.substr(0, (size_t)count + 1), std::string("backdrops\0title\0joined\0\0", 24));

  ASSERT_TRUE(ini.Save());
  // Upper-case headers, lower-case keys without blanks, quotes kept (the last
  // line's too); comments, orphans and the repeated section are gone.
  std::string saved = testkit::ReadFile(path);
  EXPECT_NE(saved.find("[CTGY]\r\nbackdrops='Sea and Sky'\r\ntitle=\"quoted\"\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("last='no line end'\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("comment"), std::string::npos);
  EXPECT_EQ(saved.find("dropped"), std::string::npos);
  EXPECT_EQ(saved.find("before any section"), std::string::npos);
  // One "section|key|value" row per key. Values keep their quotes here, because configparser does
  // not strip them.
  ASSERT_TRUE(testkit::WriteFile(Out("rules.expect"),
      "CTGY|backdrops|'Sea and Sky'\nCTGY|title|\"quoted\"\nCTGY|joined|the one-letter header is ignored\n"
      "OTHER|x|1\nOTHER|last|'no line end'\n"));
  ASSERT_TRUE(testkit::WriteFile(Out("rules.ini"), saved));
}

TEST(IniFile, ListingsAndValuesFitAnyBuffer) {
  std::string path = Out("small.cfg");
  ASSERT_TRUE(testkit::WriteFile(path, "[SM]\nalpha=12345\nbeta=2\ngamma=3\n"));
  CIniFile ini(path.c_str());
  int count = 0;
  // "alpha\0beta\0gamma\0\0" needs 18 characters; 12 cuts it to 10 plus two NULs.
  std::string cut = Listing(ini, "SM", 12, &count);
  // Two of the 12 characters are kept for the NULs; the other 10 hold "alpha", its separator and
  // "beta".
  EXPECT_EQ(count, 10);
  EXPECT_EQ(cut, std::string("alpha\0beta\0\0", 12));
  cut = Listing(ini, "SM", 9, &count);
  // 9 - 2 = 7 characters, so a name may be cut in the middle: "beta" becomes "b".
  EXPECT_EQ(count, 7);
  EXPECT_EQ(cut, std::string("alpha\0b\0\0", 9));
  struct Tiny { int size; int want; std::string text; };
  // With no room for text, only NULs are written, as many as fit, and the count is 0.
  for (const Tiny& t : {Tiny{2, 0, std::string("\0\0", 2)}, Tiny{1, 0, std::string("\0", 1)}}) {
    EXPECT_EQ(Listing(ini, "SM", t.size, &count), t.text) << t.size;
    EXPECT_EQ(count, t.want);
  }
  // A missing section lists nothing, terminated.
  EXPECT_EQ(Listing(ini, "NONE", 4, &count).substr(0, 2), std::string("\0\0", 2));
  EXPECT_EQ(count, 0);

  // Five digits and the NUL just fit in 6; a size of 5 drops the last digit.
  EXPECT_EQ(Value(ini, "SM", "alpha", "", 6), "12345");
  EXPECT_EQ(Value(ini, "SM", "alpha", "", 5), "1234");
  EXPECT_EQ(Value(ini, "SM", "alpha", "", 1), "");
  char untouched = '#';
  EXPECT_EQ(ini.GetString("SM", "alpha", "", &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
  // A default is cut to the buffer like a stored value.
  EXPECT_EQ(Value(ini, "SM", "missing", "default", 4), "def");
}

TEST(IniFile, LongLinesStayWhole) {
  std::string path = Out("long.cfg");
  std::string value(5000, 'v');
  // Only the first '=' separates key from value; the later one stays in the value.
  ASSERT_TRUE(testkit::WriteFile(path, "[LONG]\nkey=" + value + "=tail\nnext=1\n"));
  CIniFile ini(path.c_str());
  EXPECT_EQ(Value(ini, "LONG", "key", "", 6000), value + "=tail");
  EXPECT_EQ(Value(ini, "LONG", "next"), "1");
  int count = 0;
  Listing(ini, "LONG", 64, &count);
  EXPECT_EQ(count, 9);  // "key\0next\0": no piece of the long line became a key
}

TEST(IniFile, WritesChangeTheTable) {
  std::string path = Out("writes.cfg");
  // A file left by an earlier run would be loaded and change the expected listing and saved text.
  DeleteFileA(path.c_str());
  {
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.WriteString("Ctgy", "Import", "Imported"));
    // The missing file was created, empty, before the first write.
    EXPECT_TRUE(testkit::FileExists(path));
    // Without auto-save a write changes only the table in memory, so the file stays empty until a
    // save.
    EXPECT_EQ(testkit::ReadFile(path), "");
    EXPECT_TRUE(ini.m_bModified);
    // The same key in another case replaces the value and keeps its place, as the saved text below
    // shows.
    EXPECT_TRUE(ini.WriteString("CTGY", "IMPORT", "Renamed"));
    EXPECT_TRUE(ini.WriteString("CTGY", "ctgy_001", "Backdrops"));
    EXPECT_TRUE(ini.WriteString("CTGY", "gone", "x"));
    // A null value removes the key; a null key, as with "doomed" below, removes the whole section.
    EXPECT_TRUE(ini.WriteString("CTGY", "gone", nullptr));
    EXPECT_TRUE(ini.WriteString("Empty", "never", nullptr));  // creates the section, no line
    EXPECT_TRUE(ini.WriteString("Doomed", "k", "v"));
    EXPECT_TRUE(ini.WriteString("doomed", nullptr, nullptr));
    EXPECT_FALSE(ini.WriteString("", "k", "v"));
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_EQ(Value(ini, "ctgy", "import"), "Renamed");
    EXPECT_EQ(Value(ini, "ctgy", "gone", "-"), "-");
    int count = 0;
    EXPECT_EQ(Listing(ini, "EMPTY", 8, &count).substr(0, 2), std::string("\0\0", 2));
    EXPECT_EQ(count, 0);
    // The two names and the closing NUL take 5 + 6 + 1 = 12 characters; the '#' after them proves
    // nothing more was written.
    EXPECT_EQ(Listing(ini, nullptr, 32, &count).substr(0, 13), std::string("CTGY\0EMPTY\0\0", 12) + "#");
  }  // the destructor saves the modified table
  std::string saved = testkit::ReadFile(path);
  // A blank line follows each section, even one without keys.
  EXPECT_EQ(saved, "[CTGY]\r\nimport=Renamed\r\nctgy_001=Backdrops\r\n\r\n[EMPTY]\r\n\r\n");
  ASSERT_TRUE(testkit::WriteFile(Out("writes.expect"), "CTGY|import|Renamed\nCTGY|ctgy_001|Backdrops\nEMPTY||\n"));
  ASSERT_TRUE(testkit::WriteFile(Out("writes.ini"), saved));

  // With auto-save every write reaches the file at once.
  CIniFile autosave(path.c_str(), TRUE);
  ASSERT_TRUE(autosave.WriteString("CTGY", "ctgy_002", "Frames"));
  // Checked while the object is still alive, so the text in the file comes from the write itself
  // and not from the destructor.
  EXPECT_FALSE(autosave.m_bModified);
  EXPECT_NE(testkit::ReadFile(path).find("ctgy_002=Frames"), std::string::npos);
}

TEST(IniFile, AFailedSaveLosesNothing) {
  std::string path = Out("kept.cfg");
  const std::string original = "[KEEP]\r\nold=1\r\n";
  ASSERT_TRUE(testkit::WriteFile(path, original));
  CIniFile ini(path.c_str());
  ASSERT_TRUE(ini.WriteString("KEEP", "new", "2"));
  {
    // Another program holds the file without sharing: it cannot be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ini.Save());
    CloseHandle(held);
  }
  EXPECT_EQ(testkit::ReadFile(path), original);
  // The flag stays set after a failed save, so the change is still pending and the retry below can
  // write it.
  EXPECT_TRUE(ini.m_bModified);
  EXPECT_FALSE(testkit::FileExists(path + ".$$$"));
  EXPECT_TRUE(ini.Save());
  EXPECT_EQ(testkit::ReadFile(path), "[KEEP]\r\nold=1\r\nnew=2\r\n\r\n");

  // A file that exists but cannot be read is never truncated by a write.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    // The inner scope ends this object while the file is still held, so its destructor has run
    // before the content is compared.
    CIniFile locked(path.c_str());
    EXPECT_EQ(Value(locked, "KEEP", "old", "dflt"), "dflt");
    EXPECT_FALSE(locked.WriteString("KEEP", "old", "3"));
    EXPECT_FALSE(locked.IsLoaded());
  }
  // The handle shares nothing, so it must be closed before the test can read the file back.
  CloseHandle(held);
  EXPECT_EQ(testkit::ReadFile(path), "[KEEP]\r\nold=1\r\nnew=2\r\n\r\n");

  // A folder that does not exist: the save fails and leaves nothing behind.
  CIniFile nowhere(Out("no such folder\\x.cfg").c_str());
  EXPECT_FALSE(nowhere.WriteString("S", "k", "v"));
}

TEST(IniFile, NamesWithoutAFolderLieInTheWindowsFolder) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  // A bare name goes to the Windows folder, as with the Windows profile functions, and its letter
  // case is kept; a full path comes back unchanged.
  EXPECT_EQ(std::string(CIniFile::ResolvePath("cardmain.CFG")), std::string(windows) + "\\cardmain.CFG");
  EXPECT_EQ(std::string(CIniFile::ResolvePath("C:\\x\\y.cfg")), "C:\\x\\y.cfg");
}

}  // namespace
