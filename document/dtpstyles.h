// Line and fill attributes of every drawing object. Both records are carried
// raw (1-byte packing) in document files, on the clipboard and in undo actions,
// so their layouts are fixed byte for byte.
#pragma once

#include <windows.h>

#include <stddef.h>

#pragma pack(push, 1)

struct LineStyle {
  int nPenStyle;       // kPenNull or kPenSolid; the pen factory ORs in the inside-frame style
  int nWidth;          // page units
  int nWidthY;         // the y member of a Windows pen width point; 1 in new objects, not drawn
  COLORREF crColor;
  int nFrameStyle;     // 6 in new objects; nothing reads it
  BYTE reserved[79];   // zero in new objects, copied unchanged, never interpreted
};

struct FillStyle {
  int nBrushStyle;     // kBrushSolid, kBrushNone, kBrushHatched, kBrushPattern
  COLORREF crBack;     // the solid colour; the background of hatches and patterns
  COLORREF crFore;     // the hatch lines; the foreground of patterns
  int nHatch;          // hatch index (hatched) or pattern bitmap id (pattern); else 0
  int nDrawMode;       // kDrawModeFirst..kDrawModeLast; kDrawModeNormal paints normally
};

#pragma pack(pop)

static_assert(sizeof(LineStyle) == 99, "LineStyle is 99 bytes in files");
static_assert(offsetof(LineStyle, crColor) == 12 && offsetof(LineStyle, reserved) == 20, "LineStyle layout");
static_assert(sizeof(FillStyle) == 20, "FillStyle is 20 bytes in files");
static_assert(offsetof(FillStyle, nHatch) == 12 && offsetof(FillStyle, nDrawMode) == 16, "FillStyle layout");

enum : int { kPenSolid = 0, kPenNull = 5, kPenInsideFrame = 6 };
enum : int { kBrushSolid = 0, kBrushNone = 1, kBrushHatched = 2, kBrushPattern = 3 };
enum : int { kDrawModeFirst = 1109, kDrawModeNormal = 1110, kDrawModeLast = 1112 };

// The 38 monochrome 8 x 8 fill patterns are bitmap resources 228..265. Two of
// them are never made into bitmap brushes: 228 paints the first colour solid,
// 243 the second.
enum : int { kFirstPatternId = 228, kLastPatternId = 265, kSolidBackPatternId = 228, kSolidForePatternId = 243 };
constexpr int kPatternCount = kLastPatternId - kFirstPatternId + 1;

// What new objects start with.
LineStyle DefaultLineStyle();  // {5, 1, 1, black, 6, zeros}: no line
FillStyle DefaultFillStyle();  // {1, white, black, 0, 1110}: no fill

// The widest line and the farthest coordinate a document file may give an
// object, in page units; values beyond are read as these bounds. The program
// gives lines 0 to 20 units; a line of 1000 (ten inches) is wider than any
// card's panel. Pages are a few thousand units at most, and GDI spends seconds
// to minutes on pens and outlines far larger than that at a high zoom.
constexpr int kMaxLineWidth = 1000;
constexpr int kMaxCoordinate = 100000;
inline LONG BoundCoordinate(long long value) {
  return (LONG)(value < -kMaxCoordinate ? -kMaxCoordinate : value > kMaxCoordinate ? kMaxCoordinate : value);
}

// Object sizes shared by the editor's sources, in page units.
constexpr int kDefaultObjectSize = 150;  // every object a command creates
constexpr int kMinObjectSize = 3;        // resizing
constexpr int kMinHandleExtent = 10;     // picture handle drags
