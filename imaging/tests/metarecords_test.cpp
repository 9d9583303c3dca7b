// The record checks and the player that every reader of outside metafiles
// plays through: sound recordings drawn exactly as the system's own player
// draws them, the smallest sound form of each record the system reads taken
// and one word less refused, and the player's own limits (the end of the
// object table, the device states it did not save).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "metarecords.h"
#include "recorded_metafiles.h"
#include "testkit.h"

namespace {

using metarecords::RecordUse;

// Every pixel of a recording played into a 240 x 160 picture (its middle part
// when zoomed), by our player or the system's.
std::vector<uint32_t> Played(const std::string& bits, bool throughPlayer, int zoom = 1) {
  const int width = 240, height = 160;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, width * zoom, height * zoom, nullptr);
  SetViewportOrgEx(dc, -width * (zoom - 1) / 2, -height * (zoom - 1) / 2, nullptr);
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), reinterpret_cast<const BYTE*>(bits.data()));
  EXPECT_NE(metafile, nullptr);
  if (throughPlayer)
    EXPECT_TRUE(metarecords::PlayMetafile(dc, metafile));
  else
    EXPECT_TRUE(PlayMetaFile(dc, metafile));
  DeleteMetaFile(metafile);
  GdiFlush();
  const uint32_t* p = static_cast<const uint32_t*>(pixels);
  std::vector<uint32_t> result(p, p + width * height);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return result;
}

// What keeps the bits from being playable, for the failure message.
std::string Refusal(const std::string& bits) {
  const BYTE* data = reinterpret_cast<const BYTE*>(bits.data());
  metarecords::MetaRecordWalker walker(data, bits.size());
  while (walker.Next()) {
    if (metarecords::CheckRecord(walker.Function(), data + walker.ParamsAt(), walker.ParamWords(),
                                 walker.Header().objects) == RecordUse::kRefuse) {
      char text[96];
      wsprintfA(text, "record 0x%04x of %u words refused", walker.Function(), (unsigned)walker.ParamWords());
      return text;
    }
  }
  return walker.Ended() ? "" : "no end record";
}

TEST(MetafilePlayer, DrawsSoundRecordingsAsTheSystemsOwnPlayerDoes) {
  const char* names[] = {"shapes", "texts", "pictures", "regions and palettes"};
  std::vector<std::string> recordings = recorded::AllKinds();
  // Whole, and at the largest zoom of the editor's view.
  for (int zoom : {1, 16}) {
    for (size_t i = 0; i < recordings.size(); ++i) {
      SCOPED_TRACE(std::string(names[i]) + " at " + std::to_string(zoom * 100) + " %");
      const std::string& bits = recordings[i];
      ASSERT_TRUE(metarecords::IsPlayableMetafile(reinterpret_cast<const BYTE*>(bits.data()), bits.size()))
          << Refusal(bits);
      std::vector<uint32_t> ours = Played(bits, true, zoom), system = Played(bits, false, zoom);
      size_t drawn = 0, different = 0;
      for (size_t p = 0; p < ours.size(); ++p) {
        drawn += (system[p] & 0xFFFFFF) != 0xFFFFFF;
        different += ours[p] != system[p];
      }
      EXPECT_GT(drawn, 200u);
      EXPECT_EQ(different, 0u);
    }
  }
}

// Recordings played far past any scale a page reaches (clip art in a huge
// frame at the largest zoom, a window extent of one unit): glyphs of tens of
// thousands of pixels, dashed pens thousands wide, curves millions across.
// The system's drawing of those takes minutes or breaks; the player leaves out
// what cannot show, and returns.
TEST(MetafilePlayer, RecordingsAtScalesPastAnyPageReturnWithinACeiling) {
  struct Case {
    const char* name;
    std::string bits;
    SIZE viewport;  // against the recording's own window extent
  } cases[] = {
      // Texts: a window of 400 x 200 units.
      {"texts a thousand times over", recorded::Texts(), {400000, 200000}},
      {"texts fifty times over", recorded::Texts(), {20000, 10000}},
      {"texts stretched tall", recorded::Texts(), {400, 2000000}},
      // Shapes: a window of 300 x 200 units, a dashed pen 3 units wide.
      {"shapes a thousand times over", recorded::Shapes(), {300000, 200000}},
      {"shapes stretched tall", recorded::Shapes(), {300, 8 << 20}},
      {"shapes stretched wide", recorded::Shapes(), {12 << 20, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool done = testkit::FinishesWithin(30000, [&c] {
      BITMAPINFO info = {};
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -160, 1, 32, BI_RGB};
      void* pixels = nullptr;
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
      HGDIOBJ old = SelectObject(dc, dib);
      SetMapMode(dc, MM_ANISOTROPIC);
      SetViewportExtEx(dc, c.viewport.cx, c.viewport.cy, nullptr);
      HMETAFILE metafile =
          SetMetaFileBitsEx(static_cast<UINT>(c.bits.size()), reinterpret_cast<const BYTE*>(c.bits.data()));
      metarecords::PlayMetafile(dc, metafile);
      DeleteMetaFile(metafile);
      SelectObject(dc, old);
      DeleteObject(dib);
      DeleteDC(dc);
    });
    // A drawing that has not returned holds GDI's locks: nothing after it can run.
    ASSERT_TRUE(done) << "playing did not return";
  }
}

// A record: its size in words (two words), its function, its parameters.
std::vector<WORD> Record(WORD function, const std::vector<WORD>& params) {
  const DWORD size = static_cast<DWORD>(3 + params.size());
  std::vector<WORD> words = {LOWORD(size), HIWORD(size), function};
  words.insert(words.end(), params.begin(), params.end());
  return words;
}

std::vector<WORD> Without(std::vector<WORD> params, size_t last) {
  params.resize(params.size() - last);
  return params;
}

// A 1 x 1 picture of 24 bits: its header and its one row.
std::vector<WORD> OnePixelDib() {
  return {40, 0, 1, 0, 1, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00FF, 0};
}

std::vector<WORD> Join(std::vector<WORD> head, const std::vector<WORD>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(MetafileRecords, TheSmallestSoundFormIsTakenAndOneWordLessRefused) {
  struct Case {
    const char* name;
    WORD function;
    std::vector<WORD> params;
    unsigned objects;
    RecordUse use;
  } cases[] = {
      {"polygon of two points", META_POLYGON, {2, 0, 0, 9, 9}, 0, RecordUse::kPlay},
      {"polygon short of its last point", META_POLYGON, {2, 0, 0, 9}, 0, RecordUse::kRefuse},
      {"polypolygon", META_POLYPOLYGON, {2, 1, 1, 0, 0, 5, 5}, 0, RecordUse::kPlay},
      {"polypolygon short of its points", META_POLYPOLYGON, {2, 1, 1, 0, 0, 5}, 0, RecordUse::kRefuse},
      {"text of three characters", META_TEXTOUT, {3, 0x6261, 0x0063, 5, 6}, 0, RecordUse::kPlay},
      {"text without its place", META_TEXTOUT, {3, 0x6261, 0x0063, 5}, 0, RecordUse::kRefuse},
      {"text with a box and widths", META_EXTTEXTOUT, {5, 6, 2, ETO_OPAQUE, 0, 0, 9, 9, 0x6261, 4, 4}, 0,
       RecordUse::kPlay},
      {"text short of its box", META_EXTTEXTOUT, {5, 6, 2, ETO_OPAQUE, 0, 0, 9}, 0, RecordUse::kRefuse},
      {"text of glyph indexes", META_EXTTEXTOUT, {5, 6, 2, ETO_GLYPH_INDEX, 0x6261}, 0, RecordUse::kRefuse},
      {"text with vertical advances", META_EXTTEXTOUT, {5, 6, 2, ETO_PDY, 0x6261, 4, 4, 4, 4}, 0,
       RecordUse::kRefuse},
      {"palette selected from the last slot", META_SELECTPALETTE, {0}, 1, RecordUse::kPlay},
      {"palette selected from past the table", META_SELECTPALETTE, {1}, 1, RecordUse::kRefuse},
      {"palette record with a word after its slot", META_SELECTPALETTE, {0, 0x7FFF}, 1, RecordUse::kPlay},
      {"deletion of the last slot", META_DELETEOBJECT, {1}, 2, RecordUse::kPlay},
      {"deletion past the table", META_DELETEOBJECT, {2}, 2, RecordUse::kRefuse},
      {"framed region", META_FRAMEREGION, {1, 1, 0, 1}, 2, RecordUse::kPlay},
      {"framed region short of its slots", META_FRAMEREGION, {1, 1, 0}, 2, RecordUse::kRefuse},
      {"no clip region", META_SELECTCLIPREGION, {0}, 0, RecordUse::kPlay},
      {"solid brush", META_CREATEBRUSHINDIRECT, {BS_SOLID, 0xFF, 0, 0}, 1, RecordUse::kPlay},
      {"hatched brush", META_CREATEBRUSHINDIRECT, {BS_HATCHED, 0xFF, 0, HS_CROSS}, 1, RecordUse::kPlay},
      {"brush of a bitmap handle", META_CREATEBRUSHINDIRECT, {BS_PATTERN, 0, 0, 0x1234}, 1, RecordUse::kRefuse},
      {"brush of a bitmap block", META_CREATEBRUSHINDIRECT, {BS_DIBPATTERN, 0, 0, 0x1234}, 1, RecordUse::kRefuse},
      {"font with a short face name", META_CREATEFONTINDIRECT, {0xFFEC, 0, 0, 0, 400, 0, 0, 0, 0x4241}, 1,
       RecordUse::kPlay},
      {"font without a face name", META_CREATEFONTINDIRECT, {0xFFEC, 0, 0, 0, 400, 0, 0, 0}, 1,
       RecordUse::kRefuse},
      {"palette of two colours", META_CREATEPALETTE, {0x300, 2, 0xFF, 0, 0xFF00, 0}, 1, RecordUse::kPlay},
      {"palette short of its last colour", META_CREATEPALETTE, {0x300, 2, 0xFF, 0, 0xFF00}, 1, RecordUse::kRefuse},
      {"region of one band", META_CREATEREGION, {0, 6, 0, 0, 1, 1, 0, 0, 9, 9, 0, 2, 0, 9, 0, 9, 2}, 1,
       RecordUse::kPlay},
      {"region short of its band's end", META_CREATEREGION, {0, 6, 0, 0, 1, 1, 0, 0, 9, 9, 0, 2, 0, 9, 0, 9}, 1,
       RecordUse::kRefuse},
      {"pattern fill without a bitmap", META_DIBBITBLT, {0x21, 0xF0, 0, 0, 0, 0, 8, 8, 0}, 0, RecordUse::kPlay},
      {"pattern fill short of its place", META_DIBBITBLT, {0x21, 0xF0, 0, 0, 0, 0, 8, 8}, 0, RecordUse::kRefuse},
      {"stretched bitmap", META_STRETCHDIB, Join({0x20, 0xCC, DIB_RGB_COLORS, 1, 1, 0, 0, 9, 9, 0, 0}, OnePixelDib()),
       0, RecordUse::kPlay},
      {"stretched bitmap short of its row", META_STRETCHDIB,
       Without(Join({0x20, 0xCC, DIB_RGB_COLORS, 1, 1, 0, 0, 9, 9, 0, 0}, OnePixelDib()), 1), 0, RecordUse::kRefuse},
      {"stretched bitmap of unknown colours", META_STRETCHDIB, Join({0x20, 0xCC, 2, 1, 1, 0, 0, 9, 9, 0, 0}, OnePixelDib()),
       0, RecordUse::kRefuse},
      {"bitmap brush", META_DIBCREATEPATTERNBRUSH, Join({BS_DIBPATTERN, DIB_RGB_COLORS}, OnePixelDib()), 1,
       RecordUse::kPlay},
      {"bitmap brush short of its row", META_DIBCREATEPATTERNBRUSH,
       Without(Join({BS_DIBPATTERN, DIB_RGB_COLORS}, OnePixelDib()), 1), 1, RecordUse::kRefuse},
      {"device bitmap copied", META_BITBLT, {0x20, 0xCC, 0, 0, 1, 32, 0, 32, 1, 2, 1, 1, 0xFFFF, 0xFFFF}, 0,
       RecordUse::kPlay},
      {"device bitmap short of its row", META_BITBLT, {0x20, 0xCC, 0, 0, 1, 32, 0, 32, 1, 2, 1, 1, 0xFFFF}, 0,
       RecordUse::kRefuse},
      {"escape to the device", META_ESCAPE, {MFCOMMENT, 2, 0x6261}, 0, RecordUse::kSkip},
      {"a function playback does not know", 0x0999, {1, 2, 3}, 0, RecordUse::kSkip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(metarecords::CheckRecord(c.function, reinterpret_cast<const BYTE*>(c.params.data()), c.params.size(),
                                       c.objects),
              c.use);
  }
}

TEST(MetafilePlayer, KeepsToTheObjectTableAndToTheStatesItSaved) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ slots[2] = {};
  HANDLETABLE* table = reinterpret_cast<HANDLETABLE*>(slots);
  metarecords::MetaRecordPlayer player;
  auto play = [&](WORD function, const std::vector<WORD>& params, UINT objects) {
    std::vector<WORD> record = Record(function, params);
    return player.Play(dc, table, reinterpret_cast<const METARECORD*>(record.data()), objects);
  };
  const std::vector<WORD> pen = {PS_SOLID, 1, 0, 0xFF, 0};
  // A table of one slot takes one pen; a second one would be made and never
  // deleted, so it is left out until the slot is emptied.
  EXPECT_TRUE(play(META_CREATEPENINDIRECT, pen, 1));
  ASSERT_NE(slots[0], nullptr);
  EXPECT_FALSE(play(META_CREATEPENINDIRECT, pen, 1));
  EXPECT_TRUE(play(META_DELETEOBJECT, {0}, 1));
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_TRUE(play(META_CREATEPENINDIRECT, pen, 1));
  EXPECT_NE(slots[0], nullptr);
  // A creation that fails (a bitmap of no planes) leaves its slot empty for the next one.
  std::vector<WORD> planeless = Join({BS_DIBPATTERN, DIB_RGB_COLORS}, OnePixelDib());
  planeless[2 + 6] = 0;
  EXPECT_TRUE(play(META_DIBCREATEPATTERNBRUSH, planeless, 2));
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_TRUE(play(META_CREATEPENINDIRECT, pen, 2));
  EXPECT_NE(slots[1], nullptr);
  EXPECT_TRUE(play(META_DELETEOBJECT, {0}, 2));
  EXPECT_TRUE(play(META_DELETEOBJECT, {1}, 2));

  // The caller's saved state stays its own.
  const int callers = SaveDC(dc);
  const WORD back = static_cast<WORD>(-1);
  EXPECT_FALSE(play(META_RESTOREDC, {back}, 0));
  EXPECT_TRUE(play(META_SAVEDC, {}, 0));
  EXPECT_FALSE(play(META_RESTOREDC, {static_cast<WORD>(-2)}, 0));
  EXPECT_FALSE(play(META_RESTOREDC, {static_cast<WORD>(callers)}, 0));
  EXPECT_TRUE(play(META_RESTOREDC, {back}, 0));
  EXPECT_FALSE(play(META_RESTOREDC, {back}, 0));
  EXPECT_TRUE(RestoreDC(dc, callers));
  // A record the checks refuse never reaches the system.
  EXPECT_FALSE(play(META_SELECTPALETTE, {0x7FFF}, 1));
  // A palette is selected from the slot the record's first word names,
  // whatever follows it.
  EXPECT_TRUE(play(META_CREATEPALETTE, {0x300, 1, 0xFF, 0}, 1));
  ASSERT_NE(slots[0], nullptr);
  EXPECT_TRUE(play(META_SELECTPALETTE, {0, 0x7FFF}, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), slots[0]);
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(slots[0]);
  DeleteDC(dc);
}

}  // namespace
