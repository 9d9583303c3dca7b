// Painting routines: text fields, inverted outlines and the program's bitmap
// resources, plus the two pauses of the bar and desk animations.
#include <algorithm>
#include <cstring>
#include <map>

#include "fieldlist.h"
#include "glenvo.h"

namespace {

struct LoadedBitmap {
  HBITMAP bitmap;
  int width;
  int height;
};

// The program's bitmaps are loaded once and kept until it ends: the bars and
// the desk draw the same few pictures over and over (close to two hundred
// draws for the first paint), and loading one cost far more than drawing it.
const LoadedBitmap* ResourceBitmap(int bitmapId) {
  static std::map<int, LoadedBitmap> loaded;
  auto found = loaded.find(bitmapId);
  if (found != loaded.end()) return &found->second;
  HBITMAP bitmap = LoadBitmapA(AppInstance, MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return nullptr;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  return &(loaded[bitmapId] = LoadedBitmap{bitmap, info.bmWidth, info.bmHeight});
}

template <typename Draw>
BOOL WithResourceBitmap(HDC dc, int bitmapId, Draw draw) {
  const LoadedBitmap* loaded = ResourceBitmap(bitmapId);
  if (!loaded) return FALSE;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, loaded->bitmap);
  draw(memory, loaded->width, loaded->height);
  SelectObject(memory, old);
  DeleteDC(memory);
  return TRUE;
}

}  // namespace

BOOL DrawResourceBitmapCentred(HDC dc, int bitmapId, const RECT* cell) {
  return WithResourceBitmap(dc, bitmapId, [&](HDC memory, int width, int height) {
    int x = cell->left + ((cell->right - cell->left + 1) - width) / 2;
    int y = cell->top + ((cell->bottom - cell->top + 1) - height) / 2;
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  });
}

BOOL DrawResourceBitmapCentredAlong(HDC dc, int bitmapId, const RECT* first, int dx, int dy, int count) {
  // One memory DC for the whole run: a window's frame has a few hundred cells.
  return WithResourceBitmap(dc, bitmapId, [&](HDC memory, int width, int height) {
    int x = first->left + ((first->right - first->left + 1) - width) / 2;
    int y = first->top + ((first->bottom - first->top + 1) - height) / 2;
    for (int i = 0; i < count; ++i, x += dx, y += dy) BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  });
}

BOOL TileResourceBitmap(HDC dc, int bitmapId, const RECT* area) {
  return WithResourceBitmap(dc, bitmapId, [&](HDC memory, int width, int height) {
    if (width <= 0 || height <= 0) return;
    for (int y = area->top; y < area->bottom; y += height) {
      for (int x = area->left; x < area->right; x += width) {
        // The last tiles of a row and of the column are cut at the area's edges.
        BitBlt(dc, x, y, std::min(width, int(area->right - x)), std::min(height, int(area->bottom - y)), memory, 0,
               0, SRCCOPY);
      }
    }
  });
}

HPALETTE CreatePalette256(const PALETTEENTRY* entries) {
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entry[256];
  } logical;
  logical.version = 0x300;
  logical.count = 256;
  for (int i = 0; i < 256; ++i) logical.entry[i] = entries[i];
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

void FillGrayRamp(PALETTEENTRY* entries) {
  for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
}

HFONT CreateScreenFont(int height, int weight, const char* face) {
  LOGFONTA font = {};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = 1;  // the default character set
  font.lfOutPrecision = 4;
  font.lfClipPrecision = 0x20;
  font.lfQuality = 2;
  font.lfPitchAndFamily = 0x36;
  lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

// ---- text fields ----

HFONT CreateFieldFont(const LOGFONTA* font) {
  LOGFONTA scaled = *font;
  // Points to screen pixels, rounding a fractional size up; printing uses the
  // same size so that the printed card matches the screen.
  scaled.lfHeight = (font->lfHeight * DisplayLogPixelsY + 71) / 72;
  return CreateFontIndirectA(&scaled);
}

namespace {

// The line buffers of a field, bounded by the text block's real size so that a
// record with a wrong count never reads past its block.
class FieldLines {
 public:
  explicit FieldLines(const TextFieldRecord& record) : block_(record.text) {
    if (!block_) return;
    text_ = static_cast<const char*>(GlobalLock(block_));
    if (!text_) return;
    size_t slots = GlobalSize(block_) / kLineSlot;
    slots_ = static_cast<unsigned>(std::min<size_t>(slots, record.bufferCount));
  }
  ~FieldLines() {
    if (text_) GlobalUnlock(block_);
  }
  FieldLines(const FieldLines&) = delete;
  FieldLines& operator=(const FieldLines&) = delete;
  // Line i with its length; an empty line for an index past the buffers.
  const char* Line(unsigned i, int* length) const {
    if (!text_ || i >= slots_) {
      *length = 0;
      return "";
    }
    const char* line = text_ + static_cast<size_t>(i) * kLineSlot;
    *length = static_cast<int>(strnlen(line, kLineSlot));
    return line;
  }

 private:
  HGLOBAL block_;
  const char* text_ = nullptr;
  unsigned slots_ = 0;
};

constexpr uint8_t kVerticalBit = 0x80;
constexpr uint8_t kAlignMask = 0x0F;

int LineWidth(HDC dc, const char* line, int length) {
  SIZE extent = {0, 0};
  if (length > 0) GetTextExtentPoint32A(dc, line, length, &extent);
  return extent.cx;
}

}  // namespace

void DrawTextField(HDC dc, TextFieldRecord* record) {
  HFONT font = CreateFieldFont(&record->font);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);

  RECT& rect = record->rect;
  const int alignment = record->align & kAlignMask;
  int startX = (record->align & kVerticalBit) ? rect.right - metrics.tmMaxCharWidth : rect.left;
  int y = rect.top;
  FieldLines lines(*record);
  // The buffer after the last line is visited as well; it is empty and draws nothing.
  for (unsigned i = 0; i <= record->lineCount; ++i) {
    int length = 0;
    const char* line = lines.Line(i, &length);
    int w = LineWidth(dc, line, length);
    int available = rect.right - rect.left + 1;
    int x = startX;
    switch (alignment) {
      case 0:
        if (w > available) rect.right = rect.left + w;
        x = rect.left;
        break;
      case 1:
        if (w > available) rect.right = rect.left + w;
        x = rect.left + ((rect.right - rect.left + 1) - w) / 2;
        break;
      case 2:
        if (w > available) rect.right = rect.left + w;
        x = rect.left + (rect.right - rect.left) + 1 - w;
        break;
      default:
        break;
    }
    if (length > 0) {
      COLORREF oldColor = SetTextColor(dc, record->color);
      TextOutA(dc, x, y, line, length);
      SetTextColor(dc, oldColor);
    }
    y += metrics.tmHeight;
  }

  SetBkMode(dc, oldMode);
  if (font) {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
}

void DrawAllFields(HDC dc) {
  ForEachField([&](uint16_t, FieldListEntry& entry) {
    TextFieldRecord& record = entry.record;
    if ((record.type == 'A' || record.type == 'X') && record.text) DrawTextField(dc, &record);
  });
}

void FitFieldToText(HDC dc, TextFieldRecord* record) {
  if (record->align & kVerticalBit) return;
  HFONT font = CreateFieldFont(&record->font);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  {
    FieldLines lines(*record);
    for (unsigned i = 0; i < record->lineCount; ++i) {
      int length = 0;
      const char* line = lines.Line(i, &length);
      widest = std::max(widest, LineWidth(dc, line, length));
    }
  }
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  int height = record->lineCount == 0 ? 0 : metrics.tmHeight * record->lineCount;

  RECT& rect = record->rect;
  rect.bottom = rect.top + height + 1;
  switch (record->align & kAlignMask) {
    case 0:
      rect.right = rect.left + widest + 1;
      break;
    case 1: {
      // Keeps the block on the old centre, rounding toward minus infinity.
      long twice = static_cast<long>(rect.left) + rect.right - widest;
      rect.left = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
      rect.right = rect.left + widest + 1;
      break;
    }
    case 2:
      rect.left = rect.right - widest - 1;
      break;
    default:
      break;
  }
  if (font) {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
}

// ---- outlines and invalidation ----

void XorFrame(HDC dc, const RECT* rect) {
  int oldRop = SetROP2(dc, R2_NOT);
  int oldMapping = SetMapMode(dc, MM_TEXT);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SetMapMode(dc, oldMapping);
  SetROP2(dc, oldRop);
}

void InvalidateAround(const RECT* rect) {
  if (!CanvasWindow) return;
  RECT grown = *rect;
  InflateRect(&grown, 16, 16);
  InvalidateRect(CanvasWindow, &grown, FALSE);
}

// ---- pauses ----

void Delay(DWORD milliseconds) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
  }
}

void Pause(DWORD) {}
