// The launcher's hand-over to a program target, read back the way the page editor
// reads its command line: the list file named by "/lst=" must come out whole,
// whatever folder it lies in.
#include <gtest/gtest.h>

#include <string>

#include "launcher.h"
#include "suite/switches.h"

namespace {

std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

// The editor's reading rule itself, on the command lines it meets.
TEST(EditorSwitches, TypeAndListFile) {
  struct Case {
    const char* line;
    bool hasSwitch;
    bool modeSet;
    long mode;
    bool listSet;
    const char* list;
  };
  const Case cases[] = {
      {"/type=2 /lst=c:\\lists\\a.lst", true, true, 2, true, "C:\\LISTS\\A.LST"},
      {"/LST=\"C:\\my list.lst\" /TYPE=0", true, true, 0, true, "C:\\MY LIST.LST"},
      {"  /type=3   ", true, true, 3, false, ""},
      {"/type=-1", true, true, -1, false, ""},
      {"/TYPE=abc", true, true, 0, false, ""},  // no number counts as 0
      {"/TYPE=", true, false, 0, false, ""},    // no value: the mode is not set
      {"/LST=", true, false, 0, false, ""},
      {"/x /type=1 other", true, true, 1, false, ""},
      {"/lst=a.lst /lst=b.lst", true, false, 0, true, "B.LST"},
      // An opening quote that never closes runs to the end of the line.
      {"/LST=\"C:\\never closed /TYPE=2", true, false, 0, true, "C:\\NEVER CLOSED /TYPE=2"},
      // Quotes around the whole switch leave one quote in its token: no path.
      {"\"/lst=C:\\TEMP\\X.LST\"", true, false, 0, true, ""},
      {"C:\\docs\\card.dtp", false, false, 0, false, ""},
      {"", false, false, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    suite::EditorSwitches read = suite::ReadEditorSwitches(c.line);
    EXPECT_EQ(read.hasSwitch, c.hasSwitch);
    EXPECT_EQ(read.modeSet, c.modeSet);
    if (c.modeSet) {
      EXPECT_EQ(read.mode, c.mode);
    }
    EXPECT_EQ(read.listSet, c.listSet);
    EXPECT_EQ(read.listPath, c.list);
  }
}

// What the launcher writes for a list file reaches the editor as that file, in
// folders with and without spaces, after any command a button gives.
TEST(HandOver, ListFileArgumentReadsBackAsTheListFile) {
  const char* lists[] = {"C:\\TEMP\\~ROVEZAD.LST", "C:\\My Lists\\~ROVEZAD.LST", "C:\\a  b\\c d\\~ROVEZAD.LST",
                         "\\~ROVEZAD.LST"};
  const struct {
    const char* command;
    bool modeSet;
    long mode;
  } commands[] = {{"", false, 0}, {"/type=1", true, 1}, {"/TYPE=2 /x", true, 2}};
  for (const char* list : lists) {
    for (const auto& command : commands) {
      std::string parameters = DispatchParameters(command.command, 1, list);
      SCOPED_TRACE(parameters);
      suite::EditorSwitches read = suite::ReadEditorSwitches(parameters);
      EXPECT_TRUE(read.listSet);
      EXPECT_EQ(read.listPath, Upper(list));
      EXPECT_EQ(read.modeSet, command.modeSet);
      if (command.modeSet) {
        EXPECT_EQ(read.mode, command.mode);
      }
    }
  }
  // Without a space the argument is written plainly, as programs expect it.
  EXPECT_EQ(DispatchParameters("/type=1", 1, "C:\\TEMP\\~ROVEZAD.LST"), "/type=1 /lst=C:\\TEMP\\~ROVEZAD.LST");
  EXPECT_EQ(ListFileArgument("C:\\My Lists\\~ROVEZAD.LST"), "/lst=\"C:\\My Lists\\~ROVEZAD.LST\"");
  // The plain-file option passes the picture's path as it is.
  EXPECT_EQ(DispatchParameters("", 0, "C:\\Scans\\Temp\\SCAN0001.BMP"), " C:\\Scans\\Temp\\SCAN0001.BMP");
  EXPECT_EQ(DispatchParameters("-open", 0, "C:\\S\\SCAN0001.BMP"), "-open C:\\S\\SCAN0001.BMP");
}

}  // namespace
