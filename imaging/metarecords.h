// Windows metafile records as the system's player reads them. Every reader
// of outside metafiles (the editor's clip art, the library's metafile
// pictures) walks and checks their records here and plays them through
// MetaRecordPlayer: the system's player trusts every count, object-table
// index and bitmap inside a record, so only records whose parameters hold
// what playback reads reach it, and records it does not draw with (escapes
// to the device, unknown functions) never do.
#pragma once

#include <windows.h>

#include <cstddef>
#include <set>

namespace metarecords {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kRecordHeadWords = 3;  // size (2 words) and function

// The metafile header at the start of metafile bits.
struct MetaHeader {
  size_t bytes = 0;  // the length the header gives the metafile, header included
  WORD objects = 0;  // slots of the object table records create objects in
};

// FALSE unless the bits start with a metafile header (memory or disk type,
// its own size right) whose length lies inside `size` and leaves room for a
// record.
bool ReadMetaHeader(const BYTE* bits, size_t size, MetaHeader* header);

// The records of metafile bits, one by one. Next() is FALSE at the end record
// (Ended()), at the first record that does not lie inside the metafile
// (Broken()), or where the metafile stops without its end record.
class MetaRecordWalker {
 public:
  MetaRecordWalker(const BYTE* bits, size_t size);
  bool Next();
  bool Ended() const { return ended_; }
  bool Broken() const { return broken_; }
  const MetaHeader& Header() const { return header_; }
  WORD Function() const { return function_; }
  // Offset of the record's first parameter in the bits, and the parameter words.
  size_t ParamsAt() const { return at_ + kRecordHeadWords * 2; }
  size_t ParamWords() const { return words_; }

 private:
  const BYTE* bits_;
  MetaHeader header_;
  bool usable_ = false;
  bool ended_ = false;
  bool broken_ = false;
  size_t next_ = kHeaderBytes;
  size_t at_ = 0;
  size_t words_ = 0;
  WORD function_ = 0;
};

// What the player does with one record.
enum class RecordUse {
  kPlay,    // the record holds everything playback reads of it
  kSkip,    // not handed to the system: an escape to the device, a record it ignores, an unknown one
  kRefuse,  // a record playback knows that holds less than playback reads: the metafile is damaged
};

// Checks one record against what playback reads of it: counts against the
// record's size, object-table slots against the header's count, bitmaps
// inside the record, brushes and texts that would name memory outside it.
RecordUse CheckRecord(WORD function, const BYTE* params, size_t paramWords, unsigned objects);

// TRUE when the bits are a metafile whose records all lie inside it up to the
// end record and none of which is refused.
bool IsPlayableMetafile(const BYTE* bits, size_t size);

// How far past what the device can show a glyph or a pen may reach. The
// system's drawing of a text or an outline costs what the whole glyph or the
// whole widened outline covers, not what shows of it: a picture scaled far up
// (clip art at the largest zoom, on a printer of high resolution) would draw
// for minutes. A glyph or a pen many times larger than the device's whole
// surface shows as little more than a plain area, so it is left out.
constexpr double kVisibleReach = 4.0;

// The larger side, in device pixels, of all the device can show: its surface
// (the screen, the page, a memory DC's bitmap). Never the part being repainted
// alone: a repaint of a thin strip draws what a full paint draws.
double VisibleExtent(HDC hdc);

// FALSE when the DC's current font draws glyphs larger than kVisibleReach
// times VisibleExtent.
bool FontShows(HDC hdc);

// The widest curve (ellipse, arc, pie, chord, rounded corners) the player
// hands the system, in device pixels across. The system takes seconds over a
// curve a few hundred thousand pixels across and breaks on one of a million;
// no page the suite draws comes near it at any zoom or printer resolution
// (a page at the largest zoom, or at 1200 dots an inch, is some 14,000).
constexpr double kMaxCurveSide = 1 << 18;

// FALSE when the curve record's bounding box is wider or taller on the device
// than kMaxCurveSide. `params` hold what CheckRecord took for the function.
bool CurveFits(HDC hdc, WORD function, const WORD* params);

// While it lives, the DC's current pen is the null pen if the pen is wider on
// the device than kVisibleReach times VisibleExtent: fills still draw, the
// outline does not. The pen is put back when it goes.
class VisiblePen {
 public:
  explicit VisiblePen(HDC hdc);
  ~VisiblePen();
  VisiblePen(const VisiblePen&) = delete;
  VisiblePen& operator=(const VisiblePen&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ kept_ = nullptr;
};

// Plays the records EnumMetaFile hands out, one player per enumeration. It
// checks each record once more, keeps creations from running past the end of
// the object table (where the system would drop the new object without ever
// deleting it) and keeps the metafile from restoring device states it did not
// save itself.
class MetaRecordPlayer {
 public:
  // FALSE when the record was left out.
  bool Play(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects);

 private:
  bool PlayText(HDC hdc, const WORD* params, size_t words, bool glyphsShow);
  std::set<UINT> freed_;  // slots below fresh_ emptied again by a deletion
  UINT fresh_ = 0;        // the first slot no record has filled yet
  int savedStates_ = 0;
};

// Plays a whole metafile on the DC through a player (in place of PlayMetaFile).
// Its bits must have passed IsPlayableMetafile: the system's walk over the
// records trusts their sizes.
bool PlayMetafile(HDC hdc, HMETAFILE metafile);

}  // namespace metarecords
