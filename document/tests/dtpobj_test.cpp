// The drawing-object base: styles, handles, hit tests, clamps, repaint areas,
// pens and brushes, and the object record.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "fakes.h"

namespace {

// Checks CDtpObj against results worked out by hand, mostly from tables of cases. FakeView
// supplies the scale between page units and pixels, the selection and, when given one, the page
// whose limits hold a rectangle; FakeDoc counts modified marks and collects update calls. Canvas
// gives real pixels, so pens, brushes and inverted outlines are judged by what GDI painted. The
// record test stores and loads through one FakeDoc, whose m_wVersion selects the layout to read.
TEST(DtpObj, NewObjectsStartWithNoLineAndNoFill) {
  CRect rect(1, 2, 3, 4);
  CDtpObj obj(&rect);
  EXPECT_EQ(obj.m_rect, rect);
  EXPECT_EQ(obj.m_rectSaved, rect);
  EXPECT_EQ(obj.m_pDocument, nullptr);
  const BYTE* line = reinterpret_cast<const BYTE*>(&obj.m_lineStyle);
  // Five ints fill bytes 0 to 19, and the loop below covers the other 79 bytes of the 99. They
  // have to be zero because the whole structure goes into the object's record, unused bytes
  // included.
  const int lineHead[5] = {5, 1, 1, 0, 6};
  EXPECT_EQ(memcmp(line, lineHead, sizeof lineHead), 0);
  for (int i = 20; i < 99; i++) EXPECT_EQ(line[i], 0) << i;
  const int fill[5] = {1, (int)RGB(255, 255, 255), 0, 0, 1110};
  EXPECT_EQ(memcmp(&obj.m_fillStyle, fill, sizeof fill), 0);
}

TEST(DtpObj, HandlesAndCursors) {
  // Both sums are odd, which pins the rounding: (10 + 111) / 2 is 60.5 and gives 60, (20 + 221) /
  // 2 is 120.5 and gives 120.
  CRect rect(10, 20, 111, 221);  // midpoints (60, 120)
  CDtpObj obj(&rect);
  struct Case { int n; CPoint point; LPCSTR cursor; };
  // Handles count from the top right corner through the top middle and on anticlockwise, ending
  // with 8 at the middle of the right side. Numbers outside 1 to 8, here 0 and 9, act as handle 1
  // for both point and cursor.
  const Case cases[] = {
      {1, {111, 20}, IDC_SIZENESW}, {2, {60, 20}, IDC_SIZENS},   {3, {10, 20}, IDC_SIZENWSE},
      {4, {10, 120}, IDC_SIZEWE},   {5, {10, 221}, IDC_SIZENESW}, {6, {60, 221}, IDC_SIZENS},
      {7, {111, 221}, IDC_SIZENWSE}, {8, {111, 120}, IDC_SIZEWE}, {0, {111, 20}, IDC_SIZENESW},
      {9, {111, 20}, IDC_SIZENESW},
  };
  EXPECT_EQ(obj.GetHandleCount(), 8);
  for (const Case& c : cases) {
    CPoint out;
    EXPECT_EQ(obj.GetHandle(&out, c.n), c.point) << c.n;
    EXPECT_EQ(out, c.point) << c.n;
    EXPECT_EQ(obj.GetHandleCursor(c.n), LoadCursorA(nullptr, c.cursor)) << c.n;
  }
  // Handles follow the rectangle as stored, unnormalised.
  CRect flipped(100, 50, 0, 0);
  // Handle 3 is stored left and top, so here it lies at (100, 50), visually the bottom right
  // corner. The point argument may be null; the result is returned as well.
  CDtpObj mirrored(&flipped);
  EXPECT_EQ(mirrored.GetHandle(nullptr, 3), CPoint(100, 50));
}

TEST(DtpObj, HitTests) {
  CRect rect(100, 100, 200, 160);
  CDtpObj obj(&rect);
  struct Case { int x, y, want; };
  // Unselected, the answer is just 1 or 0 and no view is needed. Left and top edges count as
  // inside, right and bottom edges as outside.
  for (const Case& c : {Case{100, 100, 1}, Case{199, 159, 1}, Case{200, 150, 0}, Case{150, 160, 0},
                        Case{99, 150, 0}})
    EXPECT_EQ(obj.HitTest(c.x, c.y, nullptr, FALSE), c.want) << c.x << "," << c.y;

  // Selected: the handle squares, 6 pixels wide, at two page units a pixel.
  FakeView view;
  // Six pixels at two units each make a square of 12 units, from 6 before the handle up to but not
  // including 6 after it. Around (200, 100) x runs from 194 to 205, so 195 hits and 206 misses.
  // The result is the handle's number, and (150, 130) gives 0 although it lies inside the object:
  // a selected object is tested for its handles alone.
  const Case handles[] = {{200, 100, 1}, {195, 95, 1}, {206, 106, 0}, {150, 100, 2}, {100, 130, 4},
                          {150, 130, 0}, {200, 160, 7}, {194, 154, 7}};
  for (const Case& c : handles) EXPECT_EQ(obj.HitTest(c.x, c.y, &view, TRUE), c.want) << c.x << "," << c.y;

  CRect unnormalised(50, 50, 0, 0);
  CDtpObj back(&unnormalised);
  // Both rectangles are normalised before the comparison: the object covers 0 to 50 each way, and
  // the second argument is flipped too. The last one merely shares the line x = 50, which is no
  // overlap.
  EXPECT_TRUE(back.Intersects(CRect(49, 49, 60, 60)));
  EXPECT_TRUE(back.Intersects(CRect(10, 40, 0, 30)));
  EXPECT_FALSE(back.Intersects(CRect(50, 0, 60, 50)));
}

TEST(DtpObj, RectanglesDroppedOffThePageComeBack) {
  CDtpPage page(1000, 800, CPoint(0, 0), FALSE);  // limits (20, 20, 980, 780)
  FakeView view(&page);
  CDtpObj obj;
  struct Case { CRect in, want; };
  // A rectangle wholly beyond a limit is shifted, size unchanged, until its near edge lies on that
  // limit. Wholly left, the right edge goes from -200 to 20, a shift of 220, which takes the left
  // edge from -300 to -80. The two axes are handled independently, and a rectangle partly within
  // the limits stays put even where it hangs over.
  const Case cases[] = {
      {{1100, 100, 1200, 200}, {980, 100, 1080, 200}},     // wholly right
      {{-300, 100, -200, 200}, {-80, 100, 20, 200}},       // wholly left
      {{100, -400, 200, -300}, {100, -80, 200, 20}},       // wholly above
      {{100, 900, 200, 950}, {100, 780, 200, 830}},        // wholly below
      {{1100, 900, 1200, 950}, {980, 780, 1080, 830}},     // both
      {{900, 700, 1200, 950}, {900, 700, 1200, 950}},      // partly on the page
  };
  for (const Case& c : cases) EXPECT_EQ(obj.ClampRectToPage(&view, c.in), c.want) << c.in.left;
  FakeView noPage;
  // Without a page there are no limits, so the rectangle comes back unchanged.
  EXPECT_EQ(obj.ClampRectToPage(&noPage, cases[0].in), cases[0].in);
}

TEST(DtpObj, HandleDragsStayOnThePageAndNeverInvert) {
  CDtpPage page(1000, 800, CPoint(0, 0), FALSE);
  FakeView view(&page);
  FakeView noPage;
  struct Case { CRect start; int handle; CPoint to; CDtpViewBase* view; CRect want; };
  // Two rules meet here. A dragged edge stops one unit short of the opposite edge: right edge to
  // 50 with left at 100 gives 101. It also stops at the page limit: with left at -300 the first
  // rule alone would allow -299, as the null view shows, but the page holds the right edge at 20.
  // In the last case the drag gives 1100 to 1300, wholly off the page, and the final clamp shifts
  // it to 980 to 1180.
  const Case cases[] = {
      {{100, 100, 200, 200}, 8, {50, 150}, &view, {100, 100, 101, 200}},     // across the left edge
      {{-300, 100, -200, 200}, 8, {-500, 150}, &view, {-300, 100, 20, 200}},  // right edge stops at the limit
      {{-300, 100, -200, 200}, 8, {-500, 150}, nullptr, {-300, 100, -299, 200}},
      {{100, 100, 200, 200}, 4, {5000, 150}, &view, {199, 100, 200, 200}},
      {{900, 100, 1200, 200}, 4, {5000, 150}, &view, {980, 100, 1200, 200}},   // left edge stops at the limit
      {{100, 100, 200, 200}, 2, {150, 900}, &view, {100, 199, 200, 200}},
      {{100, 100, 200, 200}, 6, {150, -900}, &view, {100, 100, 200, 101}},
      {{100, -300, 200, -200}, 6, {150, -900}, &view, {100, -300, 200, 20}},
      {{100, 100, 200, 200}, 3, {10, 40}, &view, {10, 40, 200, 200}},
      {{100, 100, 200, 200}, 0, {300, 50}, &view, {100, 50, 300, 200}},        // acts as handle 1
      {{200, 200, 100, 100}, 7, {300, 300}, &noPage, {100, 100, 300, 300}},    // normalised first
      {{1100, 100, 1200, 200}, 8, {1300, 150}, &view, {980, 100, 1180, 200}},  // the result is clamped too
  };
  for (const Case& c : cases) {
    CDtpObj obj(&c.start);
    obj.MoveHandleTo(c.handle, c.to, c.view);
    EXPECT_EQ(obj.m_rect, c.want) << "handle " << c.handle << " from " << c.start.left;
  }
}

TEST(DtpObj, MovesRepaintThroughTheDocumentOrDrawOutlines) {
  FakeDoc doc;
  CRect rect(0, 0, 50, 50);
  CDtpObj obj(&rect);
  obj.m_pDocument = &doc;
  obj.MoveTo(rect, nullptr, TRUE);  // the same place: nothing at all
  EXPECT_EQ(doc.modified, 0);
  EXPECT_TRUE(doc.updates.empty());

  obj.MoveTo(CRect(10, 10, 60, 60), nullptr, TRUE);
  EXPECT_EQ(obj.m_rect, CRect(10, 10, 60, 60));
  // Two updates naming this object, matching the two places a move leaves to repaint, the old and
  // the new.
  ASSERT_EQ(doc.updates.size(), 2u);
  EXPECT_EQ(doc.updates[0].first, 1);
  EXPECT_EQ(doc.updates[0].second, &obj);
  EXPECT_EQ(doc.modified, 1);

  CDtpPage page(1000, 800, CPoint(0, 0), FALSE);
  FakeView view(&page);
  // With a view the target is clamped first, so a left edge of 2000 becomes 980 and the right
  // follows to 1030. The outlines go onto one prepared DC, and the document is still marked
  // modified.
  obj.MoveTo(CRect(2000, 10, 2050, 60), &view, TRUE);
  EXPECT_EQ(obj.m_rect, CRect(980, 10, 1030, 60));
  EXPECT_EQ(view.preparedDCs, 1);
  EXPECT_EQ(doc.updates.size(), 2u);  // outlines only; the drag's end repaints
  EXPECT_EQ(doc.modified, 2);
}

TEST(DtpObj, RepaintAreasCoverLineAndHandles) {
  CRect rect(100, 100, 200, 160);
  CDtpObj obj(&rect);
  obj.m_rectSaved = CRect(300, 300, 400, 360);
  obj.m_lineStyle.nPenStyle = kPenNull;
  obj.m_lineStyle.nWidth = 10;  // no line drawn, but the area still grows by 10 / 2 + 1
  FakeView view;
  // (94, 94, 206, 166) in page units is (42, 40, 98, 76) in pixels.
  EXPECT_EQ(obj.GetInvalidRect(nullptr, &view), CRect(40, 38, 100, 78));
  view.selected = &obj;
  CRect out;
  // Selection widens the area for the handle squares: 3 more pixels at left and top, 4 more at
  // right and bottom, so 40 becomes 37 and 100 becomes 104.
  EXPECT_EQ(obj.GetInvalidRect(&out, &view), CRect(37, 35, 104, 82));
  EXPECT_EQ(out, CRect(37, 35, 104, 82));

  // The saved rectangle lies 200 page units further on, so its area is the current one shifted by
  // 100 pixels. Whatever is done to measure the saved place, m_rect has to hold the current place
  // again afterwards.
  obj.InvalidateMove(&view, TRUE);
  ASSERT_EQ(view.invalidated.size(), 2u);
  EXPECT_EQ(view.invalidated[0], CRect(137, 135, 204, 182));  // the saved place first
  EXPECT_EQ(view.invalidated[1], CRect(37, 35, 104, 82));
  EXPECT_EQ(obj.m_rect, rect);

  FakeDoc doc;
  obj.m_pDocument = &doc;
  obj.InvalidateMove(nullptr, TRUE);
  EXPECT_EQ(doc.updates.size(), 2u);
  EXPECT_EQ(obj.m_rect, rect);
}

TEST(DtpObj, TrackerAndXorOutlineUndoThemselves) {
  Canvas canvas(120, 120);
  // The grey block puts two colours under the outlines, so the second drawing has to restore more
  // than plain white.
  FillRect(canvas.dc(), CRect(30, 30, 90, 90), (HBRUSH)GetStockObject(GRAY_BRUSH));
  std::vector<DWORD> before = canvas.Pixels();
  CRect rect(20, 20, 100, 80);
  CDtpObj obj(&rect);
  obj.DrawTracker(canvas.cdc());
  EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 0));   // a handle square inverts white
  // The drawn square reaches 3 pixels to either side of the corner, so 17 to 23 are inverted and
  // 16 and 24 are not.
  EXPECT_EQ(canvas.At(23, 23), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(24, 24), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(17, 17), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(16, 16), RGB(255, 255, 255));
  obj.DrawTracker(canvas.cdc());
  EXPECT_EQ(canvas.Pixels(), before);

  CDtpObj::DrawXorRect(canvas.cdc(), CRect(10, 10, 95, 95));
  EXPECT_NE(canvas.Pixels(), before);
  CDtpObj::DrawXorRect(canvas.cdc(), CRect(10, 10, 95, 95));
  EXPECT_EQ(canvas.Pixels(), before);
}

// Paints a rectangle with the pen and brush of the given styles as the drawing
// code does: text colour the second fill colour, background the first.
void Paint(Canvas& canvas, const LineStyle& line, const FillStyle& fill, const CRect& rect) {
  std::unique_ptr<CPen> pen(CreateStylePen(line));
  std::unique_ptr<CBrush> brush(CreateStyleBrush(fill));
  // Styles that draw nothing still have to yield a usable GDI object. A failed ASSERT returns from
  // Paint alone, and the calling test goes on to its pixel checks.
  ASSERT_NE((HPEN)*pen, nullptr);
  ASSERT_NE((HBRUSH)*brush, nullptr);
  HDC dc = canvas.dc();
  HGDIOBJ oldPen = SelectObject(dc, *pen);
  HGDIOBJ oldBrush = SelectObject(dc, *brush);
  SetTextColor(dc, fill.crFore);
  SetBkColor(dc, fill.crBack);
  // A fixed brush origin ties pattern rows to canvas rows, which the checks on rows 8 and 9 depend
  // on.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The old objects go back first because the pen and brush are destroyed when this function
  // returns, and GDI does not properly delete an object still selected into a DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

TEST(DtpObj, PensFollowTheLineStyle) {
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  FillStyle none = DefaultFillStyle();
  LineStyle line = DefaultLineStyle();
  line.crColor = red;

  Canvas canvas(100, 100);
  line.nWidth = 40;  // no line, however wide
  Paint(canvas, line, none, CRect(10, 10, 90, 90));
  EXPECT_EQ(canvas.Pixels(), Canvas(100, 100).Pixels());

  // A solid line lies inside the rectangle (the inside-frame style).
  line.nPenStyle = kPenSolid;
  line.nWidth = 10;
  Paint(canvas, line, none, CRect(10, 10, 90, 90));
  // Ten pixels from the left edge cover columns 10 to 19. A pen centred on the edge would spill
  // out to about column 5 and fail here. On the right, 90 is exclusive, so 89 is the last red
  // column.
  EXPECT_EQ(canvas.At(9, 50), white);
  EXPECT_EQ(canvas.At(10, 50), red);
  EXPECT_EQ(canvas.At(19, 50), red);
  EXPECT_EQ(canvas.At(21, 50), white);
  EXPECT_EQ(canvas.At(89, 50), red);
  EXPECT_EQ(canvas.At(90, 50), white);
}

TEST(DtpObj, BrushesFollowTheFillStyle) {
  const COLORREF back = RGB(0, 0, 255), fore = RGB(0, 128, 0), white = RGB(255, 255, 255);
  LineStyle noLine = DefaultLineStyle();
  struct Case {
    const char* name;
    int style, id;
    COLORREF atEvenRow, atOddRow;  // pixels (3, 8) and (3, 9)
  };
  const Case cases[] = {
      {"solid", kBrushSolid, 0, back, back},
      {"hollow", kBrushNone, 0, white, white},
      {"pattern 228 paints the first colour", kBrushPattern, 228, back, back},
      {"pattern 243 paints the second colour", kBrushPattern, 243, fore, fore},
      {"pattern 245: dense lines of ink on even rows", kBrushPattern, 245, fore, back},
      {"pattern 237: a line of ink every fourth row", kBrushPattern, 237, fore, back},
      {"hatch 0: horizontal lines of the second colour", kBrushHatched, HS_HORIZONTAL, 0, 0},
      {"an id naming no pattern fills nothing", kBrushPattern, 999, white, white},
      {"a hatch index no file holds fills nothing", kBrushHatched, 9, white, white},
  };
  for (const Case& c : cases) {
    Canvas canvas(32, 32);
    FillStyle fill = {c.style, back, fore, c.id, kDrawModeNormal};
    Paint(canvas, noLine, fill, CRect(0, 0, 32, 32));
    // The hatch's line positions are not pinned: it is enough that both colours turn up in the
    // first 16 rows, and the two colours in its case entry go unused.
    if (c.style == kBrushHatched && c.id == HS_HORIZONTAL) {
      int foreRows = 0, backRows = 0;
      for (int y = 0; y < 16; y++) (canvas.At(3, y) == fore ? foreRows : backRows)++;
      EXPECT_GT(foreRows, 0) << c.name;
      EXPECT_GT(backRows, 0) << c.name;
      continue;
    }
    // Row 8 is a multiple of both 2 and 4, so it carries ink in patterns 245 and 237 alike; row 9
    // does in neither.
    EXPECT_EQ(canvas.At(3, 8), c.atEvenRow) << c.name;
    EXPECT_EQ(canvas.At(3, 9), c.atOddRow) << c.name;
  }
}

TEST(DtpObj, ObjectRecordsInBothLayouts) {
  FakeDoc doc;
  CRect rect(-5, 10, 300, 70000);
  CDtpObj obj(&rect);
  obj.m_lineStyle.nPenStyle = kPenSolid;
  obj.m_lineStyle.nWidth = 7;
  obj.m_lineStyle.reserved[78] = 0xAB;  // reserved bytes travel unchanged
  obj.m_fillStyle = {kBrushPattern, RGB(1, 2, 3), RGB(4, 5, 6), 250, 1111};

  CMemFile file;
  SerializeFor(doc, file, CArchive::store, obj);
  // Two leading bytes, four 32-bit edges, the 99-byte line style and five 32-bit fill fields make
  // 137. The record holds one rectangle, so loading sets m_rectSaved from m_rect.
  ASSERT_EQ(file.GetLength(), 2u + 16 + 99 + 20);
  file.SeekToBegin();
  CDtpObj back;
  SerializeFor(doc, file, CArchive::load, back);
  EXPECT_EQ(back.m_rect, rect);
  EXPECT_EQ(back.m_rectSaved, rect);
  EXPECT_EQ(back.m_pDocument, &doc);
  EXPECT_EQ(memcmp(&back.m_lineStyle, &obj.m_lineStyle, sizeof(LineStyle)), 0);
  EXPECT_EQ(memcmp(&back.m_fillStyle, &obj.m_fillStyle, sizeof(FillStyle)), 0);

  // The 16-bit layout of files below version 2.0: 16-bit rectangle, 73-byte line
  // and 14-byte fill records.
  std::string old;
  auto word = [&](unsigned v) { old += (char)(v & 0xFF); old += (char)(v >> 8 & 0xFF); };
  auto dword = [&](unsigned v) { word(v & 0xFFFF); word(v >> 16); };
  word(0);
  // The 16-bit edges are signed: 0xFFFF must load as -1, not 65535, and -10 must stay negative.
  word((unsigned)(unsigned short)-10); word(20); word(0xFFFF); word(40);
  word(0); word(3); word((unsigned)(unsigned short)-2); dword(RGB(9, 8, 7));
  // Four fields take 10 bytes and this filler the other 63 of the 73. It is nonzero so that
  // conversion is seen to drop it: nFrameStyle and the reserved bytes must end up zero.
  old += std::string(63, '\x55');
  word(3); dword(RGB(1, 1, 1)); dword(RGB(2, 2, 2)); word((unsigned)(unsigned short)-1); word(1112);
  ASSERT_EQ(old.size(), 2u + 8 + 73 + 14);
  // The file works directly on the string's buffer, so the string must not change while the file
  // is in use.
  CMemFile oldFile(reinterpret_cast<BYTE*>(&old[0]), (UINT)old.size());
  doc.m_wVersion = 0x0100;
  CDtpObj converted;
  SerializeFor(doc, oldFile, CArchive::load, converted);
  EXPECT_EQ(converted.m_rect, CRect(-10, 20, -1, 40));
  EXPECT_EQ(converted.m_rectSaved, converted.m_rect);
  EXPECT_EQ(converted.m_lineStyle.nPenStyle, 0);
  EXPECT_EQ(converted.m_lineStyle.nWidth, 3);
  EXPECT_EQ(converted.m_lineStyle.nWidthY, -2);
  EXPECT_EQ(converted.m_lineStyle.crColor, RGB(9, 8, 7));
  EXPECT_EQ(converted.m_lineStyle.nFrameStyle, 0);
  for (BYTE b : converted.m_lineStyle.reserved) EXPECT_EQ(b, 0);
  const FillStyle wantFill = {3, RGB(1, 1, 1), RGB(2, 2, 2), -1, 1112};
  EXPECT_EQ(memcmp(&converted.m_fillStyle, &wantFill, sizeof wantFill), 0);

  // A record cut short fails as an archive error, never reads past the end.
  for (size_t cut : {size_t{1}, size_t{12}, old.size() - 1}) {
    CMemFile shortFile(reinterpret_cast<BYTE*>(&old[0]), (UINT)cut);
    CArchive ar(&shortFile, CArchive::load);
    ar.m_pDocument = doc.AsArchiveDocument();
    CDtpObj victim;
    bool failed = false;
    try {
      victim.Serialize(ar);
    } catch (CException* e) {
      failed = true;
      e->Delete();
    }
    EXPECT_TRUE(failed) << cut;
    ar.Abort();
  }
}

}  // namespace
