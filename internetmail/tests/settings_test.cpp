// Imvex.ini: defaults, the address book, the MIME-type table and the 4096-byte
// buffer. The files written here are read again by the checker with configparser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imvex_fixture.h"
#include "settings.h"

using namespace imvextest;

namespace {

// Each test passes a file name no other test uses, so keys written by one test cannot turn up in
// the results of another.
std::string SettingsFile(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }

// GetNext returns the current string and moves pos on in one step, so the loop has no increment of
// its own. An empty list has a null head position and gives an empty vector.
std::vector<std::string> ToVector(const CStringList& list) {
  std::vector<std::string> items;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) items.push_back(static_cast<LPCSTR>(list.GetNext(pos)));
  return items;
}

// The caller owns the list, and the tests hold it in a unique_ptr. The 10 is the block size in
// which CStringList allocates its nodes, not a length or a limit.
CStringList* MakeList(std::initializer_list<const char*> items) {
  CStringList* list = new CStringList(10);
  for (const char* item : items) list->AddTail(item);
  return list;
}

// The folder is joined to the name without a separator, so ProgramFolder() has to end in one for
// this to match.
TEST(Settings, TheFileLiesBesideTheModule) {
  CMailSettings settings;
  EXPECT_EQ(std::string(settings.GetPath()), ProgramFolder() + "Imvex.ini");
}

TEST(Settings, MissingFileAndKeysGiveTheDefaults) {
  CMailSettings settings(SettingsFile("missing.ini").c_str());
  EXPECT_STREQ(settings.GetSender(), "");
  EXPECT_EQ(settings.GetTabStops(), 16);
  EXPECT_STREQ(settings.GetTextMimeType(), "");
  EXPECT_STREQ(settings.GetTextCharSet(), "");
  EXPECT_STREQ(settings.GetTextEncoding(), "");
  EXPECT_STREQ(settings.GetAttachmentEncoding(), "");
  // The two lookups fall back to a usable value for an unknown key, while the plain getters above
  // give an empty string.
  EXPECT_STREQ(settings.GetMimeType("xyz"), "application/octet-stream");
  EXPECT_STREQ(settings.GetCharsetValue("Klingon"), "us-ascii");
  // Without a stored book the result is null, not an empty list, so callers have to test the
  // pointer before using it.
  EXPECT_EQ(settings.GetAddressBook(), nullptr);
  CStringList keys;
  settings.GetMimeTypeKeys(keys);
  settings.GetCharsetKeys(keys);
  EXPECT_TRUE(keys.IsEmpty());
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(testkit::FileExists(SettingsFile("missing.ini")));
}

TEST(Settings, ValuesAndKeyListsAreReadInFileOrder) {
  std::string path = SettingsFile("read.ini");
  testkit::WriteFile(path,
                     "[General]\r\nSender=me@example.com\r\nTabStops=8\r\nTextMIMEType=text/plain\r\n"
                     "TextCharSet=Latin\r\nTextEncoding=base64\r\nAtchEncoding=base64\r\n"
                     "[MIME Type]\r\nzip=application/zip\r\ngif=image/gif\r\nhtm=text/html\r\n"
                     "[Charset]\r\nLatin=iso-8859-1\r\nUS=us-ascii\r\n"
                     "[Address Book]\r\nUserNumber=-2\r\nUser1=x@y\r\n");
  CMailSettings settings(path.c_str());
  EXPECT_STREQ(settings.GetSender(), "me@example.com");
  EXPECT_EQ(settings.GetTabStops(), 8);
  EXPECT_STREQ(settings.GetTextMimeType(), "text/plain");
  // The character set is found in two steps: TextCharSet holds the key "Latin", and the [Charset]
  // section maps that key to iso-8859-1.
  EXPECT_STREQ(settings.GetCharsetValue(settings.GetTextCharSet()), "iso-8859-1");
  EXPECT_STREQ(settings.GetTextEncoding(), "base64");
  EXPECT_STREQ(settings.GetAttachmentEncoding(), "base64");
  EXPECT_STREQ(settings.GetMimeType("gif"), "image/gif");
  CStringList mimeKeys, charsetKeys;
  settings.GetMimeTypeKeys(mimeKeys);
  settings.GetCharsetKeys(charsetKeys);
  // The keys are deliberately not in alphabetical order in the file, so a sorted result would fail
  // here.
  EXPECT_EQ(ToVector(mimeKeys), (std::vector<std::string>{"zip", "gif", "htm"}));
  EXPECT_EQ(ToVector(charsetKeys), (std::vector<std::string>{"Latin", "US"}));
  EXPECT_EQ(settings.GetAddressBook(), nullptr);  // a negative count holds no list
}

TEST(Settings, LongValuesAreCutToTheBuffer) {
  std::string path = SettingsFile("long.ini");
  testkit::WriteFile(path, "[General]\r\nSender=" + std::string(5000, 'a') + "\r\n");
  CMailSettings settings(path.c_str());
  // The buffer's 4096 bytes include the terminating null, which leaves 4095 of the 5000
  // characters.
  EXPECT_EQ(settings.GetSender().GetLength(), 4095);
}

// Written three addresses, then one: the old User2 and User3 stay in the file.
TEST(Settings, AddressBookShrinksByItsCountOnly) {
  std::string path = SettingsFile("addresses.ini");
  CMailSettings settings(path.c_str());
  std::unique_ptr<CStringList> three(MakeList({"ann@example.com", "", "carl@example.com"}));
  settings.SetAddressBook(*three);
  std::unique_ptr<CStringList> read(settings.GetAddressBook());
  ASSERT_NE(read, nullptr);
  // The empty second entry keeps its place: the stored count decides where the list ends, not the
  // first empty value.
  EXPECT_EQ(ToVector(*read), (std::vector<std::string>{"ann@example.com", "", "carl@example.com"}));
  std::unique_ptr<CStringList> one(MakeList({"dora@example.com"}));
  settings.SetAddressBook(*one);
  // GetAddressBook hands over a new list on each call; reset takes it and deletes the one read
  // before.
  read.reset(settings.GetAddressBook());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ToVector(*read), (std::vector<std::string>{"dora@example.com"}));
  settings.SetSender("me@example.com");
}

// The section is rewritten from the two lists; the longer list's extra rows are dropped.
TEST(Settings, MimeTypesReplaceTheWholeSection) {
  std::string path = SettingsFile("mimetypes.ini");
  testkit::WriteFile(path, "[MIME Type]\r\nold=x/old\r\ngif=image/gif\r\n[Charset]\r\nUS=us-ascii\r\n");
  CMailSettings settings(path.c_str());
  std::unique_ptr<CStringList> types(MakeList({"image/png", "text/html", "audio/wav"}));
  std::unique_ptr<CStringList> extensions(MakeList({"png", "htm"}));
  // The values come first and the keys second. Both lists have the same type, so swapped arguments
  // would still compile. Here "audio/wav" has no extension to pair with and is dropped.
  settings.SetMimeTypes(*types, *extensions);
  CStringList keys;
  settings.GetMimeTypeKeys(keys);
  EXPECT_EQ(ToVector(keys), (std::vector<std::string>{"png", "htm"}));
  // "old" was in the file before the call, so getting the default shows that its entry was removed
  // and not just left beside the new ones.
  EXPECT_STREQ(settings.GetMimeType("old"), "application/octet-stream");

  std::string emptied = SettingsFile("mimetypes_empty.ini");
  testkit::WriteFile(emptied, "[MIME Type]\r\ngif=image/gif\r\n");
  CMailSettings other(emptied.c_str());
  CStringList none;
  other.SetMimeTypes(none, none);
  // The list still holds "png" and "htm" from the first file, which would hide an empty result.
  keys.RemoveAll();
  other.GetMimeTypeKeys(keys);
  EXPECT_TRUE(keys.IsEmpty());
  settings.SetTextCharSet("US");
  settings.SetTextEncoding("7bit");
}

// Sections and key names of a settings file as its lines lay them out.
std::vector<std::string> Layout(const std::string& path) {
  // Works on the raw text instead of the settings class, so a stray key or section shows up as an
  // entry of its own. "[General]\r\nSender=x\r\n" gives "[General]" and "  Sender"; the indent
  // tells keys from sections.
  std::vector<std::string> layout;
  std::string text = testkit::ReadFile(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text, and start is then set to the
    // size so that the loop ends.
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // In a line without '=', find returns npos and substr keeps the whole line.
    layout.push_back(line[0] == '[' ? line : "  " + line.substr(0, line.find('=')));
  }
  return layout;
}

// Values a caller set with line breaks in them (a field's text can be set to
// anything) stay on their own line: no key or section of their own.
TEST(Settings, LineBreaksInValuesNeverStartKeysOrSections) {
  std::string path = SettingsFile("breaks.ini");
  CMailSettings settings(path.c_str());
  // Each CR and each LF turns into one blank, so CR LF leaves two blanks and a lone LF one, as the
  // values read back below show.
  settings.SetSender("me@example.com\r\n[Address Book]\r\nUserNumber=99\nUser99=evil@example.com");
  settings.SetTextCharSet("US\rTextEncoding=base64");
  settings.SetTextEncoding("7bit\n[Charset]\nUS=x");
  std::unique_ptr<CStringList> book(MakeList({"ann@example.com\r\nUserNumber=5", "bob@example.com"}));
  EXPECT_TRUE(settings.SetAddressBook(*book));
  std::unique_ptr<CStringList> types(MakeList({"text/plain\r\n[General]\r\nSender=x"}));
  std::unique_ptr<CStringList> extensions(MakeList({"txt\r\nzip"}));
  settings.SetMimeTypes(*types, *extensions);
  // With all arguments but the path null, this call flushes cached profile data to disk; Layout
  // reads the file directly and could otherwise see old contents.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());

  // UserNumber follows the addresses because the count is written after them. In the last entry
  // the first two blanks are Layout's indent, and the two inside "txt  zip" replace the CR LF of
  // the extension.
  EXPECT_EQ(Layout(path), (std::vector<std::string>{"[General]", "  Sender", "  TextCharSet", "  TextEncoding",
                                                     "[Address Book]", "  User1", "  User2", "  UserNumber",
                                                     "[MIME Type]", "  txt  zip"}));
  EXPECT_STREQ(settings.GetSender(), "me@example.com  [Address Book]  UserNumber=99 User99=evil@example.com");
  EXPECT_STREQ(settings.GetTextEncoding(), "7bit [Charset] US=x");
  std::unique_ptr<CStringList> read(settings.GetAddressBook());
  ASSERT_NE(read, nullptr);
  // The "UserNumber=5" inside the first address stays part of its text, so the count is still 2.
  EXPECT_EQ(ToVector(*read), (std::vector<std::string>{"ann@example.com  UserNumber=5", "bob@example.com"}));
  // Keys are folded like values, so the entry is found under the name with two blanks.
  EXPECT_STREQ(settings.GetMimeType("txt  zip"), "text/plain  [General]  Sender=x");
}

}  // namespace
