// The caption: blend colours, the "Blend" profile, its record in both layouts
// and the numbers a file may hold, drawing on pixels (effect directions, blend
// bands, the empty caption) and the Caption dialog's answer.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "docfile_fixtures.h"
#include "docres.h"
#include "drawtitle.h"
#include "testkit.h"
#include "textfixture.h"
#include "undo.h"

namespace {

// With three colours BlendColor splits the steps in two halves of h = 15 / 2 = 7. It divides each
// channel's difference by h first, with integer truncation, and multiplies by the step after that.
// Doing it in the other order would give different colours, so the expected values repeat the same
// order.
TEST(CaptionBlend, ColoursOfTheBands) {
  CRect rect(0, 0, 100, 50);
  CDrawTitle caption(&rect);
  caption.m_crFace = RGB(200, 100, 50);
  // The blend starts from m_crFace, not from a colour in the preset, so replacing m_effect leaves
  // the first band at (200, 100, 50).
  caption.m_effect = CaptionPresets[8];  // three colours: blue, then silver
  caption.m_effect.nBlendSteps = 15;
  struct Case {
    int step;
    COLORREF colour;
  };
  // h = 7: steps 0..6 from the face towards blue, 7..14 from blue towards silver.
  const Case three[] = {{0, RGB(200, 100, 50)},
                        {1, RGB(200 - 28, 100 - 14, 50 - (50 - 255) / 7)},
                        {6, RGB(200 - 6 * 28, 100 - 6 * 14, 50 - 6 * ((50 - 255) / 7))},
                        {7, RGB(0, 0, 255)},
                        {14, RGB(0 - 7 * ((0 - 192) / 7), 0 - 7 * ((0 - 192) / 7), 255 - 7 * ((255 - 192) / 7))}};
  // Step 1 is (200 - 28, 100 - 14, 50 + 29) = (172, 86, 79). Step 14 gives (189, 189, 192) and not
  // the full silver (192, 192, 192), because 192 / 7 is cut to 27 and 7 * 27 is 189.
  for (const Case& c : three) EXPECT_EQ(caption.BlendColor(c.step), c.colour) << c.step;

  caption.m_effect = CaptionPresets[6];  // two colours: towards blue
  caption.m_effect.nBlendSteps = 15;
  // With two colours the divisor is the whole step count: 200 / 15 = 13, 100 / 15 = 6 and -205 /
  // 15 = -13, so step 5 is (135, 70, 115).
  const Case two[] = {{0, RGB(200, 100, 50)}, {5, RGB(200 - 5 * 13, 100 - 5 * 6, 50 - 5 * ((50 - 255) / 15))}};
  for (const Case& c : two) EXPECT_EQ(caption.BlendColor(c.step), c.colour) << c.step;

  // No blend: white. Fewer than two steps count as two.
  caption.m_effect.nBlend = 0;
  EXPECT_EQ(caption.BlendColor(3), RGB(255, 255, 255));
  caption.m_effect = CaptionPresets[8];
  caption.m_effect.nBlendSteps = 1;
  // Two steps make h = 1, so step 1 already begins the second half and is exactly the middle
  // colour.
  EXPECT_EQ(caption.BlendColor(1), RGB(0, 0, 255));
  caption.m_effect.nBlendSteps = 0;
  caption.m_effect.bThreeColors = 0;
  // With two colours and the count raised from 0 to 2, step 1 is halfway: (100, 50, 152). The
  // raised count also keeps the division away from zero.
  EXPECT_EQ(caption.BlendColor(1), RGB(200 - 100, 100 - 50, 50 - ((50 - 255) / 2)));
}

TEST(CaptionBlend, ProfileBandCounts) {
  std::string ini = testkit::JoinPath(testkit::TestOut(), "blend.ini");
  CWinApp app("captions");
  // ReadBlendProfile takes no path, so the test's ini file reaches it through the application
  // object, which has to exist before the first read.
  app.m_pszProfileName = ini.c_str();
  struct Case {
    const char* drawLine;
    const char* printLine;
    int screen, print;
  };
  // A missing key gives 15 on screen and 40 in print. Both counts are raised to at least 2, but
  // only the screen count is cut at 127: "300" reads as 127 for the screen and stays 300 for the
  // printer.
  const Case cases[] = {{nullptr, nullptr, 15, 40}, {"300", "300", 127, 300}, {"127", "2", 127, 2},
                        {"1", "0", 2, 2},           {"-5", "7", 2, 7}};
  for (const Case& c : cases) {
    // A null value deletes the key, which is how the first case gets the defaults even if an
    // earlier run left the file behind.
    WritePrivateProfileStringA("Blend", "DrawLine", c.drawLine, ini.c_str());
    WritePrivateProfileStringA("Blend", "PrintLine", c.printLine, ini.c_str());
    BlendProfile profile = ReadBlendProfile();
    EXPECT_EQ(profile.nScreenSteps, c.screen) << (c.drawLine ? c.drawLine : "none");
    EXPECT_EQ(profile.nPrintSteps, c.print) << (c.printLine ? c.printLine : "none");
    // Every new caption reads them, and applying attributes takes the screen count.
    CRect rect(0, 0, 200, 80);
    CDrawTitle caption(&rect);
    // Style 6 takes its effect from the presets, so the empty effect passed here is not what the
    // caption ends up with. The step count checked below comes from the profile.
    CaptionAttr attr = {"Blend", caption.m_logFont, RGB(255, 0, 0), 6, {}, 0};
    caption.SetAttributes(attr);
    EXPECT_EQ(caption.m_effect.nBlendSteps, c.screen);
    EXPECT_EQ(CDrawTitle::s_nPrintSteps, c.print);
  }
}

// ---- the record

CaptionAttr Attr(const char* text, int style, int shape, CaptionEffect effect = {}) {
  CaptionAttr attr;
  attr.strText = text;
  attr.font = PointFont("Liberation Serif", 12);
  attr.crFace = RGB(255, 0, 0);
  attr.nEffectStyle = style;
  attr.effect = effect;
  attr.nShape = shape;
  return attr;
}

TEST(CaptionRecord, RoundTripAndTheDateTitleFields) {
  HistoryDoc doc;
  CRect rect(10, 20, 410, 220);
  CDrawTitle caption(&rect);
  caption.SetAttributes(Attr("Happy", 13, 4));
  caption.m_nAngle = 20;
  std::string bytes = StoreRecord(caption, doc.AsArchiveDocument());
  // The expected bytes are built by hand, because a round trip alone would also pass if writer and
  // reader changed in the same way. The effect (52 bytes) and the font (60 bytes) are stored as
  // memory images, so changing the layout of either struct changes the file format.
  Bytes want;
  want.graph(caption).w(0).str("Happy").w(13).raw(&caption.m_effect, 52).w(4).raw(&caption.m_logFont, 60);
  want.d(RGB(255, 0, 0)).w(0);
  EXPECT_EQ(bytes, want.s);

  CDrawTitle back;
  ASSERT_TRUE(LoadRecord(back, bytes, doc.AsArchiveDocument()));
  EXPECT_STREQ(back.m_strText, "Happy");
  EXPECT_EQ(back.m_nEffectStyle, 13);
  EXPECT_EQ(back.m_nShape, 4);
  EXPECT_EQ(back.m_crFace, RGB(255, 0, 0));
  EXPECT_EQ(back.m_effect.nEffect, 1);
  EXPECT_EQ(back.m_effect.nBlend, 3);
  EXPECT_EQ(back.m_effect.bThreeColors, 1);
  // Compared with the static count and not with a literal, since the number depends on the profile
  // that captions read when they are constructed.
  EXPECT_EQ(back.m_effect.nBlendSteps, CDrawTitle::s_nScreenSteps);
  EXPECT_EQ(back.m_wYear, 1997);  // version 0 holds no date fields
  EXPECT_EQ(back.m_wMonth, 5);
  // The design size is not compared with stored bytes of its own: it matches the frame, 410 - 10
  // by 220 - 20.
  EXPECT_EQ(back.m_sizeDesign, CSize(400, 200));
  EXPECT_NE(back.m_pPolygons, nullptr);  // shaped at once
  // Storing the loaded caption again must give the same bytes, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(StoreRecord(back, doc.AsArchiveDocument()), bytes);

  // A year title writes version 1 with the reserved word, year and month.
  caption.m_nDateKind = kCaptionYearTitle;
  caption.m_wYear = 2031;
  caption.m_wMonth = 12;
  caption.m_wReserved = 7;
  std::string titled = StoreRecord(caption, doc.AsArchiveDocument());
  Bytes tail;
  // Four 16-bit words at the very end of the record. Comparing only the tail leaves the common
  // part to the check above.
  tail.w(kCaptionYearTitle).w(7).w(2031).w(12);
  EXPECT_EQ(titled.substr(titled.size() - tail.s.size()), tail.s);
  CDrawTitle year;
  ASSERT_TRUE(LoadRecord(year, titled, doc.AsArchiveDocument()));
  EXPECT_EQ(year.m_nDateKind, kCaptionYearTitle);
  EXPECT_EQ(year.m_wYear, 2031);
  EXPECT_EQ(year.m_wMonth, 12);
  // Each cut is shorter than the record, so each load must report failure. The caption is declared
  // inside the loop so that its destructor also runs on an object that was read only in part.
  for (size_t cut = 0; cut < titled.size(); cut += 5) {
    CDrawTitle partial;
    EXPECT_FALSE(LoadRecord(partial, titled.substr(0, cut), doc.AsArchiveDocument())) << cut;
  }
}

TEST(CaptionRecord, OldEffectIs34BytesOfSixteenBitValues) {
  HistoryDoc doc;
  // The document version selects the old layouts; the record itself is read by the same LoadRecord
  // call as a new one.
  doc.m_wVersion = 0x0100;
  LogFont16 font = {};
  font.lfHeight = -30;
  // 17 bytes are the 16 letters of the name and its terminating zero.
  memcpy(font.lfFaceName, "Liberation Serif", 17);
  Bytes old;
  old.w(0).w(0).w(0).w(300).w(100);
  // The line takes three words, a colour and 63 more bytes, 73 in all; the fill after it takes 2 +
  // 4 + 4 + 2 + 2 = 14. A wrong length here would shift every later field.
  old.w(0).w(2).w(2).d(RGB(1, 2, 3)).raw(std::string(63, '\0').data(), 63);
  old.w(0).d(RGB(255, 0, 0)).d(0).w(0).w(1110);
  old.w(0).w(0);
  old.w(0).str("Old").w(17);
  // outline, effect, value 2 (i16); outline colour (u32); offsets and direction
  // (i16); effect colour (u32); blend (i16); colours 2 and 3 (u32); steps and
  // three colours (i16).
  old.w(1).w(2).w(1).d(RGB(0, 0, 255)).w(0xFFFF).w(5).w(3).d(RGB(9, 9, 9)).w(2).d(RGB(1, 1, 1)).d(RGB(2, 2, 2));
  old.w(0xFFFE).w(1);
  old.w(16).raw(&font, sizeof font).d(RGB(0, 128, 0)).w(0);
  CDrawTitle caption;
  ASSERT_TRUE(LoadRecord(caption, old.s, doc.AsArchiveDocument()));
  EXPECT_EQ(caption.m_nEffectStyle, 17);
  EXPECT_EQ(caption.m_effect.nOutline, 1);
  EXPECT_EQ(caption.m_effect.nEffect, 2);
  EXPECT_EQ(caption.m_effect.nPenFactor, 1);
  EXPECT_EQ(caption.m_effect.crOutline, RGB(0, 0, 255));
  EXPECT_EQ(caption.m_effect.nDirection, 3);
  EXPECT_EQ(caption.m_effect.crEffect, RGB(9, 9, 9));
  EXPECT_EQ(caption.m_effect.nBlend, 2);
  EXPECT_EQ(caption.m_effect.crBlend2, RGB(1, 1, 1));
  EXPECT_EQ(caption.m_effect.crBlend3, RGB(2, 2, 2));
  EXPECT_EQ(caption.m_effect.bThreeColors, 1);
  EXPECT_EQ(caption.m_effect.nBlendSteps, CDrawTitle::s_nScreenSteps);  // replaced by the profile's
  EXPECT_EQ(caption.m_nShape, 16);
  EXPECT_EQ(caption.m_logFont.lfHeight, -30);
  EXPECT_STREQ(caption.m_logFont.lfFaceName, "Liberation Serif");
  EXPECT_EQ(caption.m_crFace, RGB(0, 128, 0));
  EXPECT_EQ(caption.m_rect, CRect(0, 0, 300, 100));
}

TEST(CaptionRecord, NumbersOutsideTheirTablesMakeTheFileDamaged) {
  HistoryDoc doc;
  CRect rect(0, 0, 300, 100);
  CDrawTitle good(&rect);
  // Style 17 keeps the effect as it is given, so the reader sees the spoilt effect fields and not
  // a preset's values.
  good.SetAttributes(Attr("Hi", 17, 0, CaptionPresets[2]));
  struct Case {
    const char* what;
    void (*spoil)(CDrawTitle&);
  };
  const Case cases[] = {
      {"shape 21", [](CDrawTitle& c) { c.m_nShape = 21; }},
      {"shape 65535", [](CDrawTitle& c) { c.m_nShape = 0xFFFF; }},
      {"effect style 18", [](CDrawTitle& c) { c.m_nEffectStyle = 18; }},
      {"effect 4", [](CDrawTitle& c) { c.m_effect.nEffect = 4; }},
      {"effect -1", [](CDrawTitle& c) { c.m_effect.nEffect = -1; }},
      {"direction 4", [](CDrawTitle& c) { c.m_effect.nDirection = 4; }},
      {"blend 7", [](CDrawTitle& c) { c.m_effect.nBlend = 7; }},
      {"blend -2", [](CDrawTitle& c) { c.m_effect.nBlend = -2; }},
  };
  // The value is spoilt in the object and then stored, so the cases need no byte offsets. It
  // happens after CopyAttributes, which would otherwise overwrite it with the good value.
  for (const Case& c : cases) {
    CDrawTitle spoilt(&rect);
    spoilt.CopyAttributes(&good);
    c.spoil(spoilt);
    std::string bytes = StoreRecord(spoilt, doc.AsArchiveDocument());
    CDrawTitle read;
    EXPECT_FALSE(LoadRecord(read, bytes, doc.AsArchiveDocument())) << c.what;
  }
  CDrawTitle read;
  // The control: the unspoilt caption loads, so each refusal above is due to the one changed
  // number.
  EXPECT_TRUE(LoadRecord(read, StoreRecord(good, doc.AsArchiveDocument()), doc.AsArchiveDocument()));
}

// ---- drawing

struct Centroid {
  double x = 0, y = 0;
  int n = 0;
};

// Averages the positions of the pixels that have exactly this colour; blended edge pixels do not
// count. Without a match it returns (0, 0) with n = 0, so callers check n before they use the
// position.
Centroid CentroidOf(const Canvas& canvas, int w, int h, COLORREF colour) {
  Centroid c;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (canvas.At(x, y) == colour) {
        c.x += x;
        c.y += y;
        c.n++;
      }
  if (c.n > 0) {
    c.x /= c.n;
    c.y /= c.n;
  }
  return c;
}

TEST(CaptionDrawing, ShadowLiesInItsDirection) {
  struct Case {
    int direction;
    int sx, sy;  // sign of the shadow's offset from the face
  };
  // Direction 0 is right and down, 1 left and down, 2 right and up, 3 left and up; y grows
  // downwards.
  const Case cases[] = {{0, 1, 1}, {1, -1, 1}, {2, 1, -1}, {3, -1, -1}};
  for (const Case& c : cases) {
    Canvas canvas(440, 240);
    CRect rect(20, 20, 420, 220);
    CDrawTitle caption(&rect);
    CaptionEffect effect = {};
    effect.nEffect = 1;
    effect.nDirection = c.direction;
    effect.crEffect = RGB(0, 0, 255);
    caption.SetAttributes(Attr("IHI", 17, 0, effect));
    caption.m_crFace = RGB(255, 0, 0);
    caption.Draw(canvas.cdc(), nullptr, FALSE);
    Centroid face = CentroidOf(canvas, 440, 240, RGB(255, 0, 0));
    Centroid shadow = CentroidOf(canvas, 440, 240, RGB(0, 0, 255));
    ASSERT_GT(face.n, 1000) << c.direction;
    // The limit is lower than for the face because the face covers much of the shadow, and only
    // the visible part is counted.
    ASSERT_GT(shadow.n, 100) << c.direction;
    // Multiplying by the expected sign lets one comparison serve all directions: a shadow 5 pixels
    // to the left with sx = -1 gives (-5) * (-1) = 5.
    EXPECT_GT((shadow.x - face.x) * c.sx, 1.0) << c.direction;
    EXPECT_GT((shadow.y - face.y) * c.sy, 1.0) << c.direction;
    // Face and shadow stay inside the frame.
    CRect inside = rect;
    // One pixel of overrun is allowed on each side. PtInRect leaves out the right and bottom
    // edges, so x from 19 to 420 is accepted.
    inside.InflateRect(1, 1);
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 440; x++)
        if (!inside.PtInRect(CPoint(x, y))) {
          ASSERT_EQ(canvas.At(x, y), RGB(255, 255, 255)) << x << "," << y;
        }
  }
}

TEST(CaptionDrawing, BlendBandsRunFromTheFaceColourDown) {
  Canvas canvas(440, 240);
  CRect rect(20, 20, 420, 220);
  CDrawTitle caption(&rect);
  CaptionEffect effect = {};
  effect.nBlend = 1;
  effect.crBlend2 = RGB(0, 0, 255);
  caption.SetAttributes(Attr("III", 17, 0, effect));
  caption.m_crFace = RGB(255, 0, 0);
  // The bands start from the face colour, so they are worked out after it is set.
  caption.ComputeBlendColors();
  caption.Draw(canvas.cdc(), nullptr, FALSE);
  // Down the column with the most ink: red at the top, blue at the bottom.
  int top = -1, bottom = -1, column = -1, most = 0;
  // The upright of an "I" is unbroken, so the fullest column runs through the blend from top to
  // bottom. On a tie the leftmost column stays.
  for (int x = 20; x < 420; x++) {
    int ink = 0;
    for (int y = 20; y < 220; y++) ink += canvas.At(x, y) != RGB(255, 255, 255);
    if (ink > most) {
      most = ink;
      column = x;
    }
  }
  ASSERT_GT(column, 0);
  for (int y = 20; y < 220; y++)
    if (canvas.At(column, y) != RGB(255, 255, 255)) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GT(bottom - top, 100);
  // Read two pixels in from each end, away from the edge pixels. The limits are loose because the
  // bands are steps: with 15 of them red falls by 17 a band, and the last one is (17, 0, 238), not
  // pure blue.
  COLORREF high = canvas.At(column, top + 2), low = canvas.At(column, bottom - 2);
  EXPECT_GT(GetRValue(high), 180);
  EXPECT_LT(GetBValue(high), 90);
  EXPECT_LT(GetRValue(low), 100);
  EXPECT_GT(GetBValue(low), 150);
}

TEST(CaptionDrawing, EmptyCaptionShowsTheCheckerboardOnScreenAndPrintsNothing) {
  Canvas canvas(240, 140);
  CRect rect(20, 20, 220, 120);
  CDrawTitle caption(&rect);
  caption.Rebuild(nullptr);
  ASSERT_NE(caption.m_pPolygons, nullptr);
  caption.Draw(canvas.cdc(), nullptr, FALSE);
  // Neighbouring pixels alternate inside the box, away from the marker.
  int alternating = 0, inked = 0;
  for (int y = 30; y < 60; y++)
    for (int x = 40; x < 90; x++) {
      COLORREF a = canvas.At(x, y), b = canvas.At(x + 1, y);
      inked += a == RGB(0, 0, 0);
      alternating += a != b && (a == RGB(0, 0, 0) || b == RGB(0, 0, 0));
    }
  // The area is 30 rows of 50 pixels. A perfect checkerboard has 750 black pixels and 1500
  // alternating pairs, so the limits leave about a fifth for deviations.
  EXPECT_GT(inked, 600);
  EXPECT_GT(alternating, 1200);
  // The marker at the centre (120, 70): its grey frame.
  EXPECT_EQ(canvas.At(120 - 12, 70 - 5), RGB(128, 128, 128));

  Canvas printed(240, 140);
  printed.cdc()->m_bPrinting = TRUE;
  caption.Draw(printed.cdc(), nullptr, FALSE);
  printed.cdc()->m_bPrinting = FALSE;
  for (DWORD p : printed.Pixels()) ASSERT_EQ(p, 0xFFFFFFu);
}

TEST(CaptionDrawing, AspectFollowsTheFrame) {
  for (const CRect& rect : {CRect(0, 0, 406, 106), CRect(0, 0, 106, 406), CRect(0, 0, 206, 206)}) {
    Canvas canvas(420, 420);
    CDrawTitle caption(&rect);
    caption.SetAttributes(Attr("Ratio", 0, 0));
    // Kept from before Draw, so the square case compares against a value that drawing cannot have
    // touched.
    CSize shaped = caption.m_sizeShaped;
    caption.Draw(canvas.cdc(), nullptr, FALSE);
    if (rect.Width() == rect.Height()) {
      // A square frame keeps the shape's own proportions.
      EXPECT_EQ(caption.m_sizeFitted, shaped);
      continue;
    }
    // Three pixels are left free on each side: 406 x 106 gives 400 / 100 = 4, and the tall frame
    // gives 0.25. The tolerance is relative, so both get the same 5 percent.
    const double frame = (rect.Width() - 6.0) / (rect.Height() - 6.0);
    const double fitted = (double)caption.m_sizeFitted.cx / caption.m_sizeFitted.cy;
    EXPECT_NEAR(fitted, frame, 0.05 * frame) << rect.Width() << "x" << rect.Height();
  }
}

// ---- the Caption dialog's answer

struct CaptionCommand : ::testing::Test {
  void SetUp() override {
    LoadUndoNames();
    page = new CDtpPage(800, 600, CPoint(0, 0), FALSE);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
  }
  // Puts the caption on the page and into the selection, because the dialog's answer is applied to
  // the selected captions. It needs the page from SetUp.
  CDrawTitle* AddCaption(const char* text) {
    CRect rect(10, 10, 310, 110);
    CDrawTitle* caption = new CDrawTitle(&rect);
    caption->SetAttributes(Attr(text, 0, 0));
    page->AddObject(caption);
    view.selection.AddTail(caption);
    return caption;
  }
  HistoryDoc doc;
  SelectingView view;
  ScriptedDialogs dialogs;
  // Declared after dialogs and so destroyed before it; the installed pointer never outlives the
  // object it points to.
  DialogsInstalled installed{&dialogs};
  CDtpPage* page = nullptr;
};

TEST_F(CaptionCommand, CustomEffectReachesEveryCaptionAndUndoShapesItBack) {
  CDrawTitle* first = AddCaption("One");
  CDrawTitle* second = AddCaption("Two");
  first->m_effect.crOutline = RGB(1, 2, 3);  // a custom outline colour
  dialogs.onCaption = [](CaptionDialogData& d) {
    d.nEffect = 17;
    d.nShadowKind = 2;
    d.nShadowPosition = 3;
    d.nShadowColor = 1;
    d.nOutlineColor = -1;  // no choice: the colour stays
    d.bOutline = TRUE;
    d.nShape = 9;
    return true;
  };
  ASSERT_TRUE(first->OnOpen(&view, FALSE));
  // Index 16 is the slot for a colour outside the standard ones. The dialog was opened with it,
  // and the answer of -1 must leave RGB(1, 2, 3) in place.
  EXPECT_EQ(dialogs.shownCaption.nOutlineColor, 16);
  for (CDrawTitle* c : {first, second}) {
    EXPECT_EQ(c->m_nEffectStyle, 17);
    EXPECT_EQ(c->m_effect.nEffect, 2);
    EXPECT_EQ(c->m_effect.nDirection, 3);
    EXPECT_EQ(c->m_effect.crEffect, StandardColors[1]);
    EXPECT_EQ(c->m_effect.nOutline, 1);
    EXPECT_EQ(c->m_nShape, 9);
  }
  EXPECT_EQ(first->m_effect.crOutline, RGB(1, 2, 3));
  EXPECT_STREQ(second->m_strText, "Two");  // the text was not changed

  // Copied, because undoing shapes the caption again and the old polygons cannot be relied on
  // afterwards.
  std::vector<POINT> bent = first->m_pPolygons->glyphs[0].points;
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(first->m_nShape, 0);
  EXPECT_EQ(second->m_nEffectStyle, 0);
  ASSERT_NE(first->m_pPolygons, nullptr);
  std::vector<POINT> unbent = first->m_pPolygons->glyphs[0].points;
  // The same letter has the same number of points in either shape; only their places differ. Equal
  // sizes also keep the memcmp below within both arrays.
  ASSERT_EQ(unbent.size(), bent.size());
  EXPECT_NE(memcmp(unbent.data(), bent.data(), bent.size() * sizeof(POINT)), 0);
}

TEST_F(CaptionCommand, APresetReplacesTheEffectAndANewCaptionRecordsNothing) {
  CDrawTitle* caption = AddCaption("New");
  CUndoAction* added = new CUndoAction("Add Object");
  doc.m_undo.AddAction(added, TRUE);
  dialogs.onCaption = [](CaptionDialogData& d) {
    d.strText = "Fresh";
    // A style below 17 names a preset, which replaces the whole effect apart from the step count;
    // that comes from the profile.
    d.nEffect = 15;
    d.nFontColor = 4;
    return true;
  };
  ASSERT_TRUE(caption->OnOpen(&view, TRUE));
  EXPECT_STREQ(caption->m_strText, "Fresh");
  EXPECT_EQ(caption->m_crFace, StandardColors[4]);
  EXPECT_EQ(caption->m_effect.nEffect, CaptionPresets[15].nEffect);
  EXPECT_EQ(caption->m_effect.crOutline, CaptionPresets[15].crOutline);
  EXPECT_EQ(caption->m_effect.nPenFactor, 1);
  EXPECT_EQ(caption->m_effect.nBlendSteps, CDrawTitle::s_nScreenSteps);
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  // The same action object is still at the head: opening a new caption adds no step, so one undo
  // takes back the object together with its first edit.
  EXPECT_EQ(doc.m_undo.m_actions.GetHead(), added);

  dialogs.onCaption = [](CaptionDialogData& d) {
    d.strText = "Never";
    // The callback changes the data before it returns false, so this shows that the answer is
    // dropped and not merely empty.
    return false;
  };
  EXPECT_FALSE(caption->OnOpen(&view, FALSE));
  EXPECT_STREQ(caption->m_strText, "Fresh");
}

}  // namespace
