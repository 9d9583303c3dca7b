// The view's arithmetic and the title and mode rules, as plain tables.
#include <gtest/gtest.h>

#include "editor_res.h"
#include "viewmath.h"

namespace {

TEST(ViewMath, ZoomToFitTakesTheSmallerAxis) {
  struct Case {
    int cw, ch, pw, ph;
    float zoom;
  } cases[] = {
      {780, 580, 850, 1100, 0.549242f},   // the inset client of an 800 x 600 view
      {800, 600, 850, 1100, 0.568182f},
      {1100, 850, 1100, 850, 1.041667f},   // equal factors
      {2000, 2000, 100, 100, 16.0f},       // a tiny page: at most the largest zoom
      {-20, -20, 850, 1100, kMinZoom},     // a client smaller than the inset
      {0, 600, 850, 1100, kMinZoom},
      {800, 600, 0, 1100, 1.0f},           // a page without area is not fitted
      {800, 600, 850, 0, 1.0f},
      {800, 600, -850, 1100, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " page " << c.pw << "x" << c.ph);
    EXPECT_NEAR(FitZoom(c.cw, c.ch, c.pw, c.ph, 96, 96), c.zoom, 1e-5);
  }
  EXPECT_NEAR(FitZoom(780, 580, 850, 1100, 0, 96), 1.0f, 1e-6);  // a device without resolution
}

TEST(ViewMath, APageThatDoesNotFitAtFullSizeStartsFitted) {
  EXPECT_TRUE(PageNeedsFit(800, 600, 850, 1100, 96, 96));  // 600 x 100 / 1100 / 96 < 1
  EXPECT_FALSE(PageNeedsFit(1000, 1100, 850, 1100, 96, 96));
  EXPECT_TRUE(PageNeedsFit(0, 0, 850, 1100, 96, 96));
  EXPECT_FALSE(PageNeedsFit(800, 600, 0, 0, 96, 96));
}

TEST(ViewMath, ScrollSizesFollowTheZoom) {
  struct Case {
    float zoom;
    int pw, ph;
    SIZE total, page, line;
  } cases[] = {
      {2.0f, 850, 1100, {1632, 2112}, {408, 528}, {102, 132}},
      {1.0f, 850, 1100, {816, 1056}, {204, 264}, {51, 66}},
      {0.549242f, 850, 1100, {442, 572}, {110, 143}, {27, 35}},  // trunc(96 x 0.549) = 52
      {0.25f, 850, 1100, {204, 264}, {51, 66}, {12, 16}},
      {1.0f, 0, 0, {0, 0}, {0, 0}, {0, 0}},
      {kMinZoom, 850, 1100, {34, 44}, {8, 11}, {2, 2}},
      {0.001f, 850, 1100, {9, 11}, {2, 2}, {0, 0}},  // never below one pixel per inch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " page " << c.pw << "x" << c.ph);
    ScrollSizes s = PageScrollSizes(c.pw, c.ph, 96, 96, c.zoom);
    EXPECT_EQ(s.total, CSize(c.total));
    EXPECT_EQ(s.page, CSize(c.page));
    EXPECT_EQ(s.line, CSize(c.line));
  }
}

TEST(ViewMath, ASmallerPageIsCentred) {
  EXPECT_EQ(CentringOffset(1000, 850), -75);
  EXPECT_EQ(CentringOffset(1001, 850), -75);  // integer division
  EXPECT_EQ(CentringOffset(850, 850), 0);
  EXPECT_EQ(CentringOffset(600, 1100), 0);
}

TEST(FrameTitle, TheModesWordFollowsTheDocumentName) {
  struct Case {
    int mode;
    const char* title;
    const char* expected;
  } cases[] = {
      {0, "Cardmain - Card", "Cardmain - Card"},
      {-1, "Cardmain - Card", "Cardmain - Card"},
      {7, "Cardmain - Card", "Cardmain - Card"},
      {1, "Cardmain - Card", "Cardmain - Calendar"},
      {2, "Cardmain - Card", "Cardmain - Sticker"},
      {3, "Cardmain - Card", "Cardmain - Poster"},
      {3, "Card", "Card"},                              // no document name
      {2, "Mum - birthday.etk - Card", "Mum - birthday.etk - Sticker"},  // a name with " - " kept whole
      {1, "A - B - C - Card", "A - B - C - Calendar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.title);
    CString word;
    ASSERT_TRUE(word.LoadString(ModeWordId(c.mode)));  // the program's own texts
    EXPECT_STREQ(TitleWithModeWord(c.title, word, "Card"), c.expected);
  }
}

TEST(AppMode, KindsOfNewAndOpenedDocuments) {
  const int kinds[] = {2, 5, 7, 1};
  for (int mode = 0; mode < 4; mode++) {
    EXPECT_EQ(KindForMode(mode), kinds[mode]);
    EXPECT_EQ(ModeForKind(kinds[mode]), mode);
  }
  EXPECT_EQ(KindForMode(-1), 2);
  EXPECT_EQ(KindForMode(9), 2);
  for (int kind : {0, 3, 4, 6, 8, 99}) EXPECT_EQ(ModeForKind(kind), -1) << kind;
}

TEST(AppMode, TheSwitchesOfTheCommandLine) {
  struct Case {
    const char* line;
    BOOL switches;
    int mode;  // -1: not set
    const char* list;
  } cases[] = {
      {"", FALSE, -1, ""},
      {"C:\\cards\\mum.etg", FALSE, -1, ""},
      {"/TYPE=2", TRUE, 2, ""},
      {"/type=1", TRUE, 1, ""},
      {"   /TYPE=3   ", TRUE, 3, ""},
      {"/LST=\"C:\\my list.lst\" /TYPE=0", TRUE, 0, "C:\\MY LIST.LST"},
      {"/TYPE=1 /LST=C:\\a.lst", TRUE, 1, "C:\\A.LST"},
      // As the launcher writes them: lower case, the path quoted when it holds a space.
      {"/type=1 /lst=\"C:\\scan lists\\~ROVEZAD.LST\"", TRUE, 1, "C:\\SCAN LISTS\\~ROVEZAD.LST"},
      {"/type=2 /lst=C:\\lists\\~rovezad.lst", TRUE, 2, "C:\\LISTS\\~ROVEZAD.LST"},
      {"/LST=\"C:\\open only", TRUE, -1, "C:\\OPEN ONLY"},  // one quote: the rest of the line
      {"/LST= /TYPE=1", TRUE, 1, ""},                      // no value: no list
      {"/TYPE=", TRUE, -1, ""},                            // no value: not set
      {"/TYPE=abc", TRUE, 0, ""},                          // no number counts as 0
      {"/TYPE=-2", TRUE, -2, ""},
      {"/TYPE=12x", TRUE, 12, ""},
      {"/LST=\"C:\\never closed /TYPE=2", TRUE, -1, "C:\\NEVER CLOSED /TYPE=2"},  // the open quote runs to the end
      {"/X /TYPE=3", TRUE, 3, ""},
      {"/TYPE=1 /TYPE=3", TRUE, 3, ""},
      {"/TYPEWRITER", TRUE, -1, ""},
      {"/", TRUE, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandLineSwitches read = ReadCommandLineSwitches(c.line);
    EXPECT_EQ(read.bSwitches, c.switches);
    EXPECT_EQ(read.bModeSet, c.mode != -1);
    EXPECT_EQ(read.nMode, c.mode);
    EXPECT_STREQ(read.strListFile, c.list);
  }
  EXPECT_FALSE(ReadCommandLineSwitches(nullptr).bSwitches);
}

TEST(AppMode, ADocumentPathOnTheCommandLine) {
  struct Case {
    const char* line;
    const char* path;
  } cases[] = {
      {"C:\\cards\\mum.etg", "C:\\cards\\mum.etg"},
      {"\"C:\\my cards\\mum.etg\"", "C:\\my cards\\mum.etg"},  // as the shell passes it
      {"  C:\\my cards\\mum.etg  ", "C:\\my cards\\mum.etg"},
      {"\"a.etg\" \"b.etg\"", "\"a.etg\" \"b.etg\""},        // two quoted names stay as they are
      {"\"", "\""},
      {"\"\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(CommandLinePath(c.line), c.path) << c.line;
  EXPECT_STREQ(CommandLinePath(nullptr), "");
}

}  // namespace
