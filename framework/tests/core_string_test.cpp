// Strings, the string table and the geometry classes.
#include <gtest/gtest.h>

#include <string>

#include "fwcore.h"

// Pins down the string class, the loading of message texts from resources and the rectangle, point
// and size arithmetic. Most checks compare a result with a literal, and the edge cases matter
// most: counts and indexes outside the text, searches that find nothing, a string appended to
// itself, null input and empty rectangles. The loading test switches the global resource module
// and has to set it back, since later loads depend on it.
TEST(CString, PiecesClampToTheString) {
  const CString s("Hello, World");
  // Counts and starts outside the text are clamped, not refused: Left(-1) is empty, and Mid(-3, 2)
  // starts at 0 and still takes two characters, "He".
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Left(5), "Hello"},        {s.Left(99), "Hello, World"}, {s.Left(-1), ""},
      {s.Right(5), "World"},       {s.Right(99), "Hello, World"}, {s.Mid(7), "World"},
      {s.Mid(7, 2), "Wo"},         {s.Mid(7, 99), "World"},       {s.Mid(99), ""},
      {s.Mid(-3, 2), "He"},        {s.SpanIncluding("HeloW"), "Hello"},
      {s.SpanExcluding(",!"), "Hello"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(CString, SearchesFindTheFirstAndLastMatch) {
  const CString s("a.b.c.txt");
  EXPECT_EQ(s.Find('.'), 1);
  // The start index is part of the search: from 2 the next dot is at 3, and the search for "txt"
  // from 6 below matches at 6 itself.
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.ReverseFind('.'), 5);
  EXPECT_EQ(s.Find("c.t"), 4);
  EXPECT_EQ(s.Find(".", 6), -1);
  EXPECT_EQ(s.Find("txt", 6), 6);
  EXPECT_EQ(s.Find("txtx"), -1);
  // The result is the earliest place in the text holding either character: c at 4 comes before x
  // at 7, whatever their order in the set.
  EXPECT_EQ(s.FindOneOf("xc"), 4);
  EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CString, EditingOperations) {
  CString s("  \tMixed Case\r\n ");
  s.TrimLeft();
  s.TrimRight();
  EXPECT_STREQ(s, "Mixed Case");
  s.MakeUpper();
  EXPECT_STREQ(s, "MIXED CASE");
  s.MakeLower();
  EXPECT_STREQ(s, "mixed case");

  CString path("xx\\dir\\file.bmp;;");
  path.TrimLeft('x');
  path.TrimRight(";");
  EXPECT_STREQ(path, "\\dir\\file.bmp");
  EXPECT_EQ(path.Replace('\\', '/'), 2);
  EXPECT_STREQ(path, "/dir/file.bmp");
  // The inserted colons are not searched again; the count is of replacements, so two slashes give
  // 2 although the text grows by two characters.
  EXPECT_EQ(path.Replace("/", "::"), 2);
  EXPECT_STREQ(path, "::dir::file.bmp");
  EXPECT_EQ(path.Remove(':'), 4);
  EXPECT_STREQ(path, "dirfile.bmp");
  path.Insert(3, '\\');
  path.Insert(0, "C:\\");
  EXPECT_STREQ(path, "C:\\dir\\file.bmp");
  path.Delete(0, 3);
  EXPECT_STREQ(path, "dir\\file.bmp");
  // A start beyond the end changes nothing.
  path.Delete(50, 2);
  EXPECT_STREQ(path, "dir\\file.bmp");

  CString joined = CString("a") + "b" + 'c' + CString("d");
  // Source and destination are the same string, so the append must not lose the old text if it has
  // to enlarge the buffer.
  joined += joined;  // appending itself
  EXPECT_STREQ(joined, "abcdabcd");
  EXPECT_TRUE(joined == "abcdabcd");
  EXPECT_TRUE(CString("abc") < CString("abd"));
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_NE(CString("ABC").Compare("abc"), 0);
}

TEST(CString, FormatHandlesLongResultsAndBuffersKeepTheirText) {
  CString s;
  s.Format("%s-%03d-%.1f", "id", 7, 2.5);
  EXPECT_STREQ(s, "id-007-2.5");
  std::string big(5000, 'q');
  s.Format("<%s>", big.c_str());
  // 5000 characters plus the two brackets: a long result is neither cut nor limited by a fixed
  // buffer.
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s[5001], '>');

  CString buffer("abc");
  char* p = buffer.GetBuffer(100);
  EXPECT_STREQ(p, "abc");
  // Starts on the old terminator and stays within the 100 characters asked for.
  strcpy(p + 3, "defg");
  // Without a count the length is taken from the terminator, 3 + 4 = 7. Until this call the string
  // does not know its new length.
  buffer.ReleaseBuffer();
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(buffer.GetLength(), 7);
  buffer.GetBuffer(10);
  // An explicit count cuts the text there, whatever follows in the buffer.
  buffer.ReleaseBuffer(2);
  EXPECT_STREQ(buffer, "ab");

  CString copy = buffer;  // copies do not share the buffer
  copy.SetAt(0, 'X');
  EXPECT_STREQ(buffer, "ab");
  EXPECT_STREQ(copy, "Xb");
  CString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ((LPCSTR)empty, "");
  EXPECT_STREQ(CString((LPCSTR) nullptr), "");
}

TEST(CString, LoadsTheStandardMessagesFromTheResourceModule) {
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {IDS_FW_UNTITLED, "Untitled"},
      {IDP_FW_FAILED_TO_OPEN_DOC, "Failed to open document."},
      {IDP_FW_FAILED_TO_SAVE_DOC, "Failed to save document."},
      {IDP_FW_ASK_TO_SAVE, "Save changes to %1?"},
      {IDP_FW_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
      {IDP_FW_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
      {IDP_FW_NO_OLE_SAVE_AT_EXIT, "ActiveX objects cannot be saved while exiting Windows!\nDiscard all changes to %1?"},
      {IDP_FW_FAILED_TO_CREATE,
       "Failed to create object.  Make sure the application is entered in the system registry."},
  };
  // Fixes the ids as numbers, so renumbering the header and the table together would still fail
  // here.
  EXPECT_EQ(IDP_FW_FAILED_TO_OPEN_DOC, 61697);
  EXPECT_EQ(IDS_FW_UNTITLED, 61443);
  for (const Case& c : cases) {
    CString s;
    EXPECT_TRUE(s.LoadString(c.id)) << c.id;
    EXPECT_STREQ(s, c.text);
  }
  CString message;
  AfxFormatString1(message, IDP_FW_ASK_TO_SAVE, "Card1.dtp");
  EXPECT_STREQ(message, "Save changes to Card1.dtp?");
  AfxFormatString2(message, IDP_FW_PARSE_INT_RANGE, "1", "32");
  EXPECT_STREQ(message, "Please enter an integer between 1 and 32.");

  CString missing("old");
  EXPECT_FALSE(missing.LoadString(1));
  // A failed load empties the string instead of leaving "old" in it.
  EXPECT_TRUE(missing.IsEmpty());

  // Strings come from the resource module that is set, not always the program.
  HINSTANCE hKernel = GetModuleHandleA("kernel32.dll");
  AfxSetResourceHandle(hKernel);
  EXPECT_EQ(AfxGetResourceHandle(), hKernel);
  EXPECT_FALSE(message.LoadString(IDS_FW_UNTITLED));
  // Null brings back the program's own module. Without this, later string loads would keep looking
  // in kernel32.dll.
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
  EXPECT_TRUE(message.LoadString(IDS_FW_UNTITLED));
}

TEST(Geometry, RectanglesPointsAndSizes) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_TRUE(r.CenterPoint() == CPoint(60, 45));
  // The left and top edges belong to the rectangle.
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right edge is outside

  CRect moved = r + CPoint(5, -5);
  EXPECT_TRUE(moved == CRect(15, 15, 115, 65));
  CRect both = r & CRect(100, 60, 200, 200);
  // The overlap takes the larger left and top and the smaller right and bottom: 100, 60, 110, 70.
  EXPECT_TRUE(both == CRect(100, 60, 110, 70));
  EXPECT_TRUE((r & CRect(500, 500, 600, 600)).IsRectNull());
  EXPECT_TRUE((r | CRect(0, 0, 5, 5)) == CRect(0, 0, 110, 70));
  // An empty rectangle adds nothing to a union; counting its corner would have stretched the
  // result to 0, 0.
  EXPECT_TRUE((CRect() | r) == r);

  CRect flipped(50, 40, 10, 0);
  EXPECT_TRUE(flipped.IsRectEmpty());
  flipped.NormalizeRect();
  EXPECT_TRUE(flipped == CRect(10, 0, 50, 40));
  // Each side moves outward: 10 - 2, 0 - 3, 50 + 2 and 40 + 3.
  flipped.InflateRect(2, 3);
  EXPECT_TRUE(flipped == CRect(8, -3, 52, 43));
  // TopLeft refers to the corner inside the rectangle, so the assignment moves it while right and
  // bottom stay at 52 and 43.
  flipped.TopLeft() = CPoint(0, 0);
  EXPECT_TRUE(flipped.Size() == CSize(52, 43));

  CPoint p(3, 4);
  p += CSize(1, 1);
  EXPECT_TRUE(p - CPoint(1, 2) == CSize(3, 3));
}
