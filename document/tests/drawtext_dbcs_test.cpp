// Texts in the double-byte code page 950 (the test runs with that system
// code page): a double-byte character is one unit of the line layout, and
// its second byte is never taken for a break character or a line end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textfixture.h"

namespace {

// Three characters of Big5: "zhong", "wen" and a character whose second byte
// is the closing bracket, a break character of the single-byte text.
const std::string kZhong = "\xA4\xA4", kWen = "\xA4\xE5", kBracketTrail = "\xA4\x5D";

TEST(DoubleByteText, TheSystemCodePageIs950) { ASSERT_EQ(GetACP(), 950u) << "run with LC_ALL=zh_TW.UTF-8"; }

TEST(DoubleByteText, CharacterClasses) {
  const std::string text = kZhong + "a\r\n" + kBracketTrail + "\xA4";
  struct Case {
    int pos;
    int cls;
  };
  // The lead byte at the very end has no second half and stands alone.
  const Case cases[] = {{0, kCharDouble}, {2, kCharSingle}, {3, kCharLineEnd}, {5, kCharDouble}, {7, kCharSingle},
                        {8, kCharEnd},    {-1, kCharEnd}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyTextChar(text.data(), (int)text.size(), c.pos), c.cls) << c.pos;
  // The same bytes in the Western code page are single bytes.
  EXPECT_EQ(ClassifyTextChar(text.data(), (int)text.size(), 0, 1252), kCharSingle);
}

struct Big5Layout {
  Canvas canvas{600, 600};
  LOGFONTA font = PointFont("Droid Sans Fallback", 36, CHINESEBIG5_CHARSET);
  int Width(const std::string& s) { return ExtentIn(canvas.dc(), font, s); }
  std::vector<std::string> Layout(const std::string& s, int width) {
    CDrawText text;
    text.m_rect = CRect(0, 0, width, 500);
    text.m_nVAlign = 0;
    text.m_logFont = font;
    text.m_strText = s.c_str();
    text.LayoutText(canvas.cdc());
    return LineTexts(text);
  }
};

TEST(DoubleByteText, ADoubleByteCharacterIsOneUnitOfTheLayout) {
  Big5Layout big5;
  const int wide = big5.Width(kZhong);
  ASSERT_GT(wide, 20);
  ASSERT_EQ(big5.Width(kZhong + kWen), 2 * wide);
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::string six = kZhong + kWen + kZhong + kWen + kZhong + kWen;
  const Case cases[] = {
      // Lines break between double-byte characters, two to a line here.
      {six, wide * 5 / 2, {kZhong + kWen, kZhong + kWen, kZhong + kWen}},
      // A line breaks after a word and before a double-byte character...
      {"ab" + kZhong + kWen, big5.Width("ab" + kZhong), {"ab" + kZhong, kWen}},
      // ...and after a double-byte character, before a word that does not fit.
      {kZhong + "ab", big5.Width(kZhong + "a"), {kZhong, "ab"}},
      // A trail byte that looks like "]" is half of its character, never a
      // place to break: the word after the character moves whole.
      {"x" + kBracketTrail + "yz", big5.Width("x" + kBracketTrail + "y"), {"x" + kBracketTrail, "yz"}},
      // A box narrower than one character still moves on a character a line.
      {kZhong + kWen, wide / 2, {kZhong, kWen}},
  };
  for (const Case& c : cases) EXPECT_EQ(big5.Layout(c.text, c.width), c.lines) << c.width;
}

}  // namespace
