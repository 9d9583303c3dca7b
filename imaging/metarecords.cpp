#include "metarecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "internal.h"

namespace metarecords {
namespace {

constexpr WORD kMemoryMetafile = 1, kDiskMetafile = 2;
constexpr WORD kEndRecord = 0;

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return Word(p) | (DWORD(Word(p + 2)) << 16); }

// The parameters of one record, read as playback reads them: words by index.
class Params {
 public:
  Params(const BYTE* bytes, size_t words) : bytes_(bytes), words_(words) {}
  size_t words() const { return words_; }
  bool Has(size_t count) const { return words_ >= count; }
  // Callers check Has(i + 1) first.
  WORD operator[](size_t i) const { return Word(bytes_ + 2 * i); }
  // The bytes from word `i` to the end of the record.
  imaging::Reader From(size_t i) const {
    return i <= words_ ? imaging::Reader(bytes_ + 2 * i, 2 * (words_ - i)) : imaging::Reader(bytes_, 0);
  }

 private:
  const BYTE* bytes_;
  size_t words_;
};

// Records whose parameters are a fixed number of words; -1 for the others.
int FixedWords(WORD function) {
  switch (function) {
    case META_SAVEDC: case META_REALIZEPALETTE:
      return 0;
    case META_SETBKMODE: case META_SETMAPMODE: case META_SETROP2: case META_SETRELABS: case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE: case META_SETTEXTCHAREXTRA: case META_SETTEXTALIGN: case META_RESTOREDC:
      return 1;
    case META_SETBKCOLOR: case META_SETTEXTCOLOR: case META_SETTEXTJUSTIFICATION: case META_SETWINDOWORG:
    case META_SETWINDOWEXT: case META_SETVIEWPORTORG: case META_SETVIEWPORTEXT: case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG: case META_LINETO: case META_MOVETO: case META_OFFSETCLIPRGN:
    case META_SETMAPPERFLAGS:
      return 2;
    case META_SCALEWINDOWEXT: case META_SCALEVIEWPORTEXT: case META_EXCLUDECLIPRECT: case META_INTERSECTCLIPRECT:
    case META_ELLIPSE: case META_FLOODFILL: case META_RECTANGLE: case META_SETPIXEL:
      return 4;
    case META_EXTFLOODFILL: case META_CREATEPENINDIRECT:
      return 5;
    case META_ROUNDRECT: case META_PATBLT:
      return 6;
    case META_ARC: case META_PIE: case META_CHORD:
      return 8;
    default:
      return -1;
  }
}

// A packed bitmap (header, colours, bits) whole in `in`: uncompressed, of a
// depth the system draws, with at most 256 colours. Colours are counted at 4
// bytes, the most any reading of them takes.
bool DibFits(imaging::Reader in) {
  uint32_t headerSize;
  if (!in.U32(headerSize)) return false;
  int64_t width, height;
  uint16_t planes, bits;
  uint32_t compression = 0, colors = 0;
  size_t entryBytes = 4;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    uint16_t w, h;
    if (!in.U16(w) || !in.U16(h) || !in.U16(planes) || !in.U16(bits)) return false;
    width = w;
    height = h;
    entryBytes = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= in.size()) {
    uint32_t w, h, sizeImage, xppm, yppm;
    if (!in.U32(w) || !in.U32(h) || !in.U16(planes) || !in.U16(bits) || !in.U32(compression) ||
        !in.U32(sizeImage) || !in.U32(xppm) || !in.U32(yppm) || !in.U32(colors))
      return false;
    width = int32_t(w);
    height = int32_t(h);
  } else {
    return false;
  }
  if (width <= 0 || height == 0 || compression != BI_RGB || !imaging::ValidDepth(bits)) return false;
  if (height < 0) height = -height;
  if (width > imaging::kMaxSide || height > imaging::kMaxSide) return false;
  if (colors == 0 && bits <= 8) colors = 1u << bits;
  if (colors > 256) return false;
  const uint64_t need = uint64_t(headerSize) + uint64_t(colors) * entryBytes +
                        uint64_t(imaging::StrideFor(int(width), bits)) * uint64_t(height);
  return need <= in.size();
}

// Bytes the system reads for a device-dependent bitmap of these fields (0
// when it makes none): its rows are rounded to words, its depth up to the next
// one it knows. FALSE for a size no picture of ours reaches.
bool DdbBytes(int64_t width, int64_t height, unsigned planes, unsigned bits, uint64_t* bytes) {
  *bytes = 0;
  if (width == 0 || height == 0 || planes != 1 || bits > 32) return true;
  width = std::llabs(width);
  height = std::llabs(height);
  if (width > imaging::kMaxSide || height > imaging::kMaxSide) return false;
  const unsigned depth = bits == 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  const uint64_t stride = ((uint64_t(width) * depth + 15) >> 3) & ~uint64_t(1);
  *bytes = stride * uint64_t(height);
  return true;
}

// A device-dependent bitmap of these fields whose bits start at word `at`.
bool DdbFits(const Params& p, int64_t width, int64_t height, unsigned planes, unsigned bits, size_t at) {
  uint64_t bytes;
  if (!DdbBytes(width, height, planes, bits, &bytes)) return false;
  return bytes == 0 || (p.Has(at) && bytes <= p.From(at).size());
}

bool SlotsFit(std::initializer_list<WORD> slots, unsigned objects) {
  for (WORD slot : slots)
    if (slot >= objects) return false;
  return true;
}

// CREATEREGION: a header of 11 words (the band count at word 5), then bands
// of "m, y0, y1, m x values, m", m even, each wholly inside the record.
bool RegionFits(const Params& p) {
  if (!p.Has(6)) return false;
  size_t at = 11;
  for (unsigned band = 0; band < p[5]; ++band) {
    if (!p.Has(at + 1)) return false;
    const size_t pairs = p[at];
    if (pairs % 2 != 0) return false;
    const size_t last = at + pairs + 3;
    if (!p.Has(last + 1) || p[last] != pairs) return false;
    at = last + 1;
  }
  return true;
}

bool PolyPolygonFits(const Params& p) {
  if (!p.Has(1)) return false;
  const size_t polygons = p[0];
  if (polygons > p.words() - 1) return false;
  uint64_t points = 0;
  for (size_t i = 0; i < polygons; ++i) {
    // Playback takes the counts as signed.
    if (p[1 + i] > 0x7FFF) return false;
    points += p[1 + i];
  }
  return points * 2 <= p.words() - 1 - polygons;
}

RecordUse Use(bool fits) { return fits ? RecordUse::kPlay : RecordUse::kRefuse; }

}  // namespace

bool ReadMetaHeader(const BYTE* bits, size_t size, MetaHeader* header) {
  if (bits == nullptr || size < kHeaderBytes) return false;
  const WORD type = Word(bits), headerWords = Word(bits + 2);
  const DWORD totalWords = Dword(bits + 6);
  if ((type != kMemoryMetafile && type != kDiskMetafile) || headerWords != kHeaderBytes / 2) return false;
  if (totalWords > size / 2 || totalWords < kHeaderBytes / 2 + kRecordHeadWords) return false;
  header->bytes = size_t(totalWords) * 2;
  header->objects = Word(bits + 10);
  return true;
}

MetaRecordWalker::MetaRecordWalker(const BYTE* bits, size_t size) : bits_(bits) {
  usable_ = ReadMetaHeader(bits, size, &header_);
}

bool MetaRecordWalker::Next() {
  if (!usable_ || ended_) return false;
  if (next_ + kRecordHeadWords * 2 > header_.bytes) {
    usable_ = false;
    return false;
  }
  const DWORD recordWords = Dword(bits_ + next_);
  const WORD function = Word(bits_ + next_ + 4);
  if (recordWords < kRecordHeadWords || recordWords > (header_.bytes - next_) / 2) {
    usable_ = false;
    broken_ = true;
    return false;
  }
  if (function == kEndRecord) {
    ended_ = true;
    return false;
  }
  at_ = next_;
  function_ = function;
  words_ = recordWords - kRecordHeadWords;
  next_ += size_t(recordWords) * 2;
  return true;
}

RecordUse CheckRecord(WORD function, const BYTE* params, size_t paramWords, unsigned objects) {
  const Params p(params, paramWords);
  const int fixed = FixedWords(function);
  if (fixed >= 0) return Use(p.Has(size_t(fixed)));
  switch (function) {
    case META_ESCAPE:  // reaches the device driver as it stands: on a printer, raw data into the job
      return RecordUse::kSkip;
    case META_DELETEOBJECT: case META_SELECTOBJECT: case META_INVERTREGION: case META_PAINTREGION:
      return Use(p.Has(1) && SlotsFit({p[0]}, objects));
    case META_SELECTCLIPREGION:  // slot 0 is no region at all
      return Use(p.Has(1) && (p[0] == 0 || SlotsFit({p[0]}, objects)));
    case META_FILLREGION:
      return Use(p.Has(2) && SlotsFit({p[0], p[1]}, objects));
    case META_FRAMEREGION:
      return Use(p.Has(4) && SlotsFit({p[2], p[3]}, objects));
    case META_SELECTPALETTE:  // the player's own (see MetaRecordPlayer::Play)
      return Use(p.Has(1) && SlotsFit({p[0]}, objects));
    case META_CREATEBRUSHINDIRECT:
      // The other styles take their fourth word for a bitmap handle or a
      // pointer: nothing a file can name.
      return Use(p.Has(4) && (p[0] == BS_SOLID || p[0] == BS_NULL || p[0] == BS_HATCHED));
    case META_CREATEFONTINDIRECT:  // the player pads a short face name
      return Use(p.Has(9));
    case META_CREATEPALETTE:
      return Use(p.Has(2) && uint64_t(p[1]) * 2 <= p.words() - 2);
    case META_POLYGON: case META_POLYLINE:
      return Use(p.Has(1) && uint64_t(p[0]) * 2 <= p.words() - 1);
    case META_POLYPOLYGON:
      return Use(PolyPolygonFits(p));
    case META_CREATEREGION:
      return Use(RegionFits(p));
    case META_TEXTOUT:  // the length, the text, then y and x; playback takes the length as signed
      return Use(p.Has(1) && p[0] <= 0x7FFF && p.Has(1 + (size_t(p[0]) + 1) / 2 + 2));
    case META_EXTTEXTOUT: {
      if (!p.Has(4)) return RecordUse::kRefuse;
      const WORD length = p[2], options = p[3];
      // Glyph indexes and vertical advances would be read at twice the length.
      if (options & (ETO_GLYPH_INDEX | ETO_PDY)) return RecordUse::kRefuse;
      const size_t rectWords = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0;
      return Use(8 + 2 * rectWords + length <= 2 * p.words());
    }
    case META_BITBLT:
      return Use(p.Has(12) && DdbFits(p, p[7], p[8], p[10], p[11], 12));
    case META_STRETCHBLT:
      return Use(p.Has(15) && DdbFits(p, p[10], p[11], p[13], p[14], 15));
    case META_DIBBITBLT:  // without a bitmap it is a pattern fill of nine words
      return Use(p.words() > 9 ? DibFits(p.From(8)) : p.Has(9));
    case META_DIBSTRETCHBLT:
      return Use(p.Has(10) && DibFits(p.From(10)));
    case META_STRETCHDIB:
      return Use(p.Has(11) && p[2] <= DIB_PAL_COLORS && DibFits(p.From(11)));
    case META_SETDIBTODEV:
      return Use(p.Has(9) && p[0] <= DIB_PAL_COLORS && DibFits(p.From(9)));
    case META_DIBCREATEPATTERNBRUSH:
      return Use(p.Has(2) && p[1] <= DIB_PAL_COLORS && DibFits(p.From(2)));
    case META_CREATEPATTERNBRUSH: {
      if (!p.Has(1)) return RecordUse::kRefuse;
      if (p[0] == BS_DIBPATTERN) return Use(p.Has(2) && p[1] <= DIB_PAL_COLORS && DibFits(p.From(2)));
      if (p[0] != BS_PATTERN) return RecordUse::kSkip;  // playback makes nothing of it
      // A bitmap header at word 2 of which playback takes the size, planes
      // and depth, and bits at word 24.
      if (!p.Has(10)) return RecordUse::kRefuse;
      const int32_t width = int32_t(p[4] | (DWORD(p[5]) << 16)), height = int32_t(p[6] | (DWORD(p[7]) << 16));
      return Use(DdbFits(p, width, height, p[8], p[9], 24));
    }
    default:  // records playback ignores, and unknown ones
      return RecordUse::kSkip;
  }
}

bool IsPlayableMetafile(const BYTE* bits, size_t size) {
  MetaRecordWalker walker(bits, size);
  while (walker.Next()) {
    if (CheckRecord(walker.Function(), bits + walker.ParamsAt(), walker.ParamWords(), walker.Header().objects) ==
        RecordUse::kRefuse)
      return false;
  }
  return walker.Ended();
}

namespace {

constexpr size_t kFontWords = 9 + LF_FACESIZE / 2;

bool CreatesObject(WORD function, const METARECORD* record) {
  switch (function) {
    case META_CREATEPENINDIRECT: case META_CREATEFONTINDIRECT: case META_CREATEBRUSHINDIRECT:
    case META_CREATEPALETTE: case META_CREATEREGION: case META_DIBCREATEPATTERNBRUSH:
      return true;
    case META_CREATEPATTERNBRUSH:
      return record->rdParm[0] == BS_PATTERN || record->rdParm[0] == BS_DIBPATTERN;
    default:
      return false;
  }
}

// Device pixels to one logical unit, along x and along y.
void DeviceScale(HDC hdc, double* x, double* y) {
  SIZE window = {1, 1}, viewport = {1, 1};
  GetWindowExtEx(hdc, &window);
  GetViewportExtEx(hdc, &viewport);
  *x = window.cx != 0 ? std::fabs(double(viewport.cx) / window.cx) : 1.0;
  *y = window.cy != 0 ? std::fabs(double(viewport.cy) / window.cy) : 1.0;
}

double Reach(HDC hdc) { return kVisibleReach * VisibleExtent(hdc); }

// Records that draw an outline with the current pen.
bool DrawsOutline(WORD function) {
  switch (function) {
    case META_LINETO: case META_POLYLINE: case META_POLYGON: case META_POLYPOLYGON: case META_RECTANGLE:
    case META_ROUNDRECT: case META_ELLIPSE: case META_ARC: case META_PIE: case META_CHORD:
      return true;
    default:
      return false;
  }
}

}  // namespace

double VisibleExtent(HDC hdc) {
  int width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  // A memory DC shows its bitmap (its device sizes are the screen's).
  BITMAP surface;
  HGDIOBJ bitmap = GetObjectType(hdc) == OBJ_MEMDC ? GetCurrentObject(hdc, OBJ_BITMAP) : nullptr;
  if (bitmap != nullptr && GetObjectA(bitmap, sizeof surface, &surface) == sizeof surface) {
    width = surface.bmWidth;
    height = surface.bmHeight;
  }
  return std::max({width, height, 1});
}

bool FontShows(HDC hdc) {
  LOGFONTA font;
  HGDIOBJ current = GetCurrentObject(hdc, OBJ_FONT);
  if (current == nullptr || GetObjectA(current, sizeof font, &font) != sizeof font) return true;
  double x, y;
  DeviceScale(hdc, &x, &y);
  const double glyph = std::max(std::fabs(double(font.lfHeight)) * y, std::fabs(double(font.lfWidth)) * x);
  return glyph <= Reach(hdc);
}

bool CurveFits(HDC hdc, WORD function, const WORD* params) {
  size_t box;  // where the bounding box's four words (bottom, right, top, left) start
  switch (function) {
    case META_ELLIPSE: box = 0; break;
    case META_ROUNDRECT: box = 2; break;
    case META_ARC: case META_PIE: case META_CHORD: box = 4; break;
    default: return true;
  }
  double x, y;
  DeviceScale(hdc, &x, &y);
  const double height = std::fabs(double(short(params[box])) - short(params[box + 2])) * y;
  const double width = std::fabs(double(short(params[box + 1])) - short(params[box + 3])) * x;
  return width <= kMaxCurveSide && height <= kMaxCurveSide;
}

VisiblePen::VisiblePen(HDC hdc) : hdc_(hdc) {
  LOGPEN pen;
  HGDIOBJ current = GetCurrentObject(hdc, OBJ_PEN);
  if (current == nullptr || GetObjectA(current, sizeof pen, &pen) != sizeof pen || pen.lopnStyle == PS_NULL) return;
  double x, y;
  DeviceScale(hdc, &x, &y);
  if (std::fabs(double(pen.lopnWidth.x)) * x <= Reach(hdc)) return;
  kept_ = SelectObject(hdc, GetStockObject(NULL_PEN));
}

VisiblePen::~VisiblePen() {
  if (kept_ != nullptr) SelectObject(hdc_, kept_);
}

bool MetaRecordPlayer::Play(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
  if (record->rdSize < kRecordHeadWords) return false;
  const size_t words = record->rdSize - kRecordHeadWords;
  const WORD function = record->rdFunction;
  if (CheckRecord(function, reinterpret_cast<const BYTE*>(record->rdParm), words, objects) != RecordUse::kPlay)
    return false;
  if ((function == META_TEXTOUT && !FontShows(hdc)) || !CurveFits(hdc, function, record->rdParm)) return false;
  METARECORD* playing = const_cast<METARECORD*>(record);
  alignas(DWORD) WORD font[kRecordHeadWords + kFontWords] = {};
  switch (function) {
    case META_SAVEDC:
      ++savedStates_;
      break;
    case META_RESTOREDC: {
      // Only states the metafile saved, counted back from its last one: an
      // absolute level, or one further back, is a state of the caller's.
      const short level = short(record->rdParm[0]);
      if (level >= 0 || -level > savedStates_) return false;
      savedStates_ += level;
      break;
    }
    case META_EXTTEXTOUT:
      return PlayText(hdc, record->rdParm, words, FontShows(hdc));
    case META_SELECTPALETTE:
      // The record holds one word, the palette's slot, as the system's
      // recorder writes it; the system's player takes its slot from the word
      // after it. Played here as the record means it.
      SelectPalette(hdc, static_cast<HPALETTE>(table->objectHandle[record->rdParm[0]]), FALSE);
      return true;
    case META_CREATEFONTINDIRECT: {
      // Playback copies a whole face name out of the record: a copy padded
      // with zeros, whose name always ends, is played instead.
      const size_t keep = words < kFontWords ? words : kFontWords;
      std::memcpy(font + kRecordHeadWords, record->rdParm, keep * 2);
      reinterpret_cast<BYTE*>(font + kRecordHeadWords + 9)[LF_FACESIZE - 1] = 0;
      playing = reinterpret_cast<METARECORD*>(font);
      playing->rdSize = kRecordHeadWords + kFontWords;
      playing->rdFunction = function;
      break;
    }
    default:
      break;
  }

  if (!CreatesObject(function, playing)) {
    {
      // An outline is drawn with the pen the device can show.
      std::optional<VisiblePen> pen;
      if (DrawsOutline(function)) pen.emplace(hdc);
      PlayMetaFileRecord(hdc, table, playing, objects);
    }
    if (function == META_DELETEOBJECT && record->rdParm[0] < fresh_) freed_.insert(record->rdParm[0]);
    return true;
  }
  // The new object goes into the lowest empty slot.
  const UINT slot = freed_.empty() ? fresh_ : *freed_.begin();
  if (slot >= objects) return false;
  PlayMetaFileRecord(hdc, table, playing, objects);
  if (table->objectHandle[slot] != nullptr) {  // a creation that failed leaves the slot empty
    if (slot == fresh_)
      ++fresh_;
    else
      freed_.erase(slot);
  }
  return true;
}

bool MetaRecordPlayer::PlayText(HDC hdc, const WORD* p, size_t words, bool glyphsShow) {
  const UINT length = p[2], options = p[3];
  const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  RECT rect = {};
  size_t at = 4;
  if (hasRect) {
    rect = {short(p[4]), short(p[5]), short(p[6]), short(p[7])};
    at = 8;
  }
  const size_t textWords = (size_t(length) + 1) / 2;
  // Widths follow the text when the record holds exactly one a character.
  // The system's reading takes a double-byte character's second width from
  // the slot after it, so the copy has a spare one.
  std::vector<INT> widths;
  if (words == at + textWords + length) {
    widths.assign(size_t(length) + 1, 0);
    for (size_t i = 0; i < length; ++i) widths[i] = short(p[at + textWords + i]);
  }
  // Glyphs too large to show leave the record's opaque box, drawn by a text of no characters.
  return ExtTextOutA(hdc, short(p[1]), short(p[0]), options, hasRect ? &rect : nullptr,
                     reinterpret_cast<const char*>(p + at), glyphsShow ? length : 0,
                     widths.empty() ? nullptr : widths.data()) != FALSE;
}

namespace {

int CALLBACK PlayEach(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  reinterpret_cast<MetaRecordPlayer*>(data)->Play(hdc, table, record, UINT(objects));
  return 1;
}

}  // namespace

bool PlayMetafile(HDC hdc, HMETAFILE metafile) {
  MetaRecordPlayer player;
  return EnumMetaFile(hdc, metafile, PlayEach, reinterpret_cast<LPARAM>(&player)) != FALSE;
}

}  // namespace metarecords
