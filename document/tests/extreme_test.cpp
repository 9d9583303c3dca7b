// Objects of extreme sizes drawn at the largest scale a device reaches (1536
// dots for 100 page units: a printer of 1536 dots an inch, or the view at its
// largest zoom), or at the view's own scale where that makes glyphs tens of
// thousands of pixels tall: drawing keeps to what the device shows, so each object
// returns within a generous ceiling, on screen and printing; and at ordinary
// sizes the part a clip leaves in view is painted exactly as the whole object
// paints it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawtable.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "fakes.h"
#include "testkit.h"

namespace {

constexpr int kLargestScale = 1536;  // device pixels for 100 page units

CaptionAttr Caption(int effect, int blend, BOOL three) {
  CaptionAttr attr;
  attr.strText = "Happy Birthday";
  attr.font = {};
  attr.font.lfWeight = FW_BOLD;
  lstrcpynA(attr.font.lfFaceName, "Liberation Serif", LF_FACESIZE);
  attr.crFace = RGB(200, 0, 0);
  attr.nEffectStyle = kCaptionCustomEffect;
  attr.effect = CaptionEffect{1, effect, 1, RGB(0, 0, 0), 0, 0, 0, RGB(128, 128, 128), blend, RGB(0, 0, 255),
                              RGB(0, 200, 0), 15, three};
  attr.nShape = 0;
  return attr;
}

CDtpObj* MakeCaption(const RECT& rect, int angle, int effect, int blend, BOOL three) {
  auto* caption = new CDrawTitle(&rect);
  caption->SetAttributes(Caption(effect, blend, three));
  caption->m_nAngle = angle;
  caption->m_ptCentre = CRect(rect).CenterPoint();
  return caption;
}

CDtpObj* MakeCalendar(const RECT& rect, int angle) {
  // Every flag: fitted, weekday row, lunar days, month title, planner, large.
  auto* month = new CDrawText(&rect, TRUE, 0x0001 | 0x0002 | 0x0004 | 0x0008 | kCalPlanner | 0x0020);
  month->m_wYear = 2026;
  month->m_wMonth = 3;
  month->SetGridStyle(1);
  month->m_lineStyle.nWidth = 20;
  month->m_nAngle = angle;
  month->m_ptCentre = CRect(rect).CenterPoint();
  month->m_pDayTexts = new CStringArray;
  month->m_pDayTexts->SetSize(32);
  for (int day = 1; day <= 31; day++) month->m_pDayTexts->SetAt(day, "Meeting at ten, then lunch with the team");
  return month;
}

CDtpObj* MakeTable(const RECT& rect, int angle, int columns, int rows) {
  auto* table = new CDrawTable(&rect, columns, rows);
  table->m_lineStyle.nWidth = 20;
  table->m_nAngle = angle;
  table->m_ptCentre = CRect(rect).CenterPoint();
  for (int cell = 0; cell < columns * rows; cell++)
    table->SetCell(cell, cell % 3 == 0 ? "7" : "Room 12, second floor", nullptr);
  return table;
}

CDtpObj* MakeText(const RECT& rect, int angle) {
  auto* text = new CDrawText(&rect, FALSE, 0);
  text->m_strText = "A text of a few words, a few times over. A text of a few words, a few times over.";
  text->m_logFont.lfHeight = -40;
  text->m_nAngle = angle;
  text->m_ptCentre = CRect(rect).CenterPoint();
  return text;
}

struct Extreme {
  const char* name;
  std::function<CDtpObj*()> make;
  int scale = kLargestScale;
};

// Texts wrapped on the DC they are drawn on, as a page's first drawing does.
void Draw(CDtpObj* object, CDC* pDC) {
  if (auto* texts = dynamic_cast<CTextLayoutObj*>(object)) texts->LayoutTextsOn(pDC);
  object->Draw(pDC, nullptr, FALSE);
}

// A canvas showing page units at the scale, its top-left corner at `origin`.
void Prepare(HDC dc, int scale, POINT origin) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, scale, scale, nullptr);
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

bool AnyPainted(const Canvas& canvas) {
  for (DWORD pixel : canvas.Pixels())
    if ((pixel & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

TEST(ExtremeSizes, ObjectsOfExtremeSizesDrawAtTheLargestScaleWithinACeiling) {
  const RECT square = {0, 0, 100000, 100000}, tall = {0, 0, 100000, 524548};
  const Extreme objects[] = {
      {"caption with a shadow and bands down", [&] { return MakeCaption(square, 0, 1, 1, FALSE); }},
      {"caption with an extrusion and bands across, turned",
       [&] { return MakeCaption(square, 30, 2, 2, FALSE); }},
      {"caption with a halo and nested bands of three colours",
       [&] { return MakeCaption(square, 0, 3, 3, TRUE); }},
      {"plain caption, turned", [&] { return MakeCaption(square, 330, 0, 0, FALSE); }},
      {"month calendar with every flag", [&] { return MakeCalendar(tall, 0); }},
      {"month calendar with every flag, turned", [&] { return MakeCalendar(tall, 30); }},
      {"table with every cell lettered", [&] { return MakeTable(tall, 0, 32, 32); }},
      {"table of four cells, turned", [&] { return MakeTable(tall, 30, 2, 2); }},
      {"text", [&] { return MakeText(tall, 0); }},
      {"narrow month calendar with every flag", [&] { return MakeCalendar({0, 0, 800, 524548}, 0); }},
      {"narrow table, turned", [&] { return MakeTable({0, 0, 800, 524548}, 30, 32, 32); }},
      {"wide month calendar", [&] { return MakeCalendar({0, 0, 524548, 8000}, 0); }},
      {"table of large one-letter cells, turned", [&] { return MakeTable({0, 0, 32000, 32000}, 30, 32, 32); }},
      // Its month's name some 40,000 pixels tall in the view at 100 %.
      {"narrow month planner at the view's own scale", [&] { return MakeCalendar({30, 500, 700, 375000}, 0); }, 96},
  };
  // Where the device looks: the top-left corner and the middle of the object.
  const POINT looks[] = {{0, 0}, {400, 50000}};
  for (const Extreme& object : objects) {
    for (BOOL printing : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(object.name) + (printing ? ", printing" : ", on screen"));
      std::unique_ptr<CDtpObj> drawn(object.make());
      const bool done = testkit::FinishesWithin(60000, [&] {
        for (POINT look : looks) {
          Canvas canvas(400, 300);
          canvas.cdc()->m_bPrinting = printing;
          Prepare(canvas.dc(), object.scale, look);
          Draw(drawn.get(), canvas.cdc());
        }
      });
      // A drawing that has not returned holds GDI's locks: nothing after it can run.
      ASSERT_TRUE(done) << "drawing did not return";
      drawn->OnRemove();
    }
  }
}

TEST(ExtremeSizes, AtOrdinarySizesTheClippedPartIsPaintedAsTheWhole) {
  const RECT box = {20, 20, 300, 220};
  const Extreme objects[] = {
      {"caption with a shadow and bands down", [&] { return MakeCaption(box, 0, 1, 1, FALSE); }},
      {"caption with an extrusion, turned", [&] { return MakeCaption(box, 30, 2, 2, FALSE); }},
      {"caption with a halo and nested bands", [&] { return MakeCaption(box, 0, 3, 3, TRUE); }},
      {"month calendar with every flag", [&] { return MakeCalendar(box, 0); }},
      {"month calendar, turned", [&] { return MakeCalendar(box, 30); }},
      {"table", [&] { return MakeTable(box, 0, 4, 3); }},
      {"table, turned", [&] { return MakeTable(box, 30, 4, 3); }},
      {"text, turned", [&] { return MakeText(box, 20); }},
  };
  const RECT window = {90, 70, 230, 170};  // device pixels, at 1 : 1
  for (const Extreme& object : objects) {
    SCOPED_TRACE(object.name);
    std::unique_ptr<CDtpObj> drawn(object.make());
    Canvas whole(320, 240), part(320, 240);
    Draw(drawn.get(), whole.cdc());
    IntersectClipRect(part.dc(), window.left, window.top, window.right, window.bottom);
    Draw(drawn.get(), part.cdc());
    ASSERT_TRUE(AnyPainted(whole));
    int differences = 0, outside = 0;
    for (int y = 0; y < 240; y++) {
      for (int x = 0; x < 320; x++) {
        const POINT p = {x, y};
        if (PtInRect(&window, p))
          differences += part.At(x, y) != whole.At(x, y);
        else
          outside += part.At(x, y) != RGB(255, 255, 255);
      }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(outside, 0);
    drawn->OnRemove();
  }
}

}  // namespace
