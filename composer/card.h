// The card model: the one current card, its picture descriptors and the text
// field record, with the card file that stores them.
//
// Each record is declared once as a template over its handle slots: in memory
// the slots hold real handles (pointer-sized in the 64-bit build), on disk they
// are 32-bit words. Both forms keep the stored field order and 1-byte packing,
// so the 32-bit in-memory record is byte for byte the stored one.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#pragma pack(push, 1)

template <typename PaletteSlot>
struct ImageDescT {
  uint8_t fileType;      // 1 TIFF, 2 PCX, 3 BMP/WPR/STP/MSK, 4 JPEG, 5 Targa/FRM, 0 none
  uint8_t unused1;
  uint16_t bytesPerLine;
  uint16_t width;
  uint16_t height;
  uint8_t planes;
  uint8_t bitsPerPixel;  // 1, 8, 24 (32 when a plug-in reports four bytes a pixel)
  uint16_t unused2;
  int32_t resolution;    // dots per inch
  uint8_t unused3[8];
  PaletteSlot palette;   // the picture's HPALETTE, or 0
};

template <typename HandleSlot, typename Desc>
struct CardRecordT {
  uint8_t marker;
  uint8_t unused1[3];
  uint32_t width;
  uint32_t height;
  uint8_t backStyle;
  uint8_t unused2[3];
  HandleSlot wallpaperImage;  // memory: card-size 24-bit canvas; file: tile block offset
  char wallpaperPath[256];
  uint8_t unused3[8];
  Desc wallpaperTile;
  RECT stampRect;
  HandleSlot stampImage;
  uint32_t reserved1;
  HandleSlot stampMaskImage;
  char stampPath[256];
  uint8_t unused4[260];
  Desc stampDesc;
  uint8_t unused5[28];
  Desc stampMaskDesc;
  RECT photoRect;
  RECT frameRect;
  HandleSlot photoImage;
  HandleSlot frameImage;
  HandleSlot frameMaskImage;
  char photoPath[256];
  char framePath[256];
  uint32_t reserved2;
  Desc photoDesc;
  Desc frameDesc;
  Desc frameMaskDesc;
  uint32_t fieldCount;
  uint32_t reserved3;
};

template <typename TextSlot>
struct TextFieldRecordT {
  char type;             // 'A' text field; 'N' and 'X' other field kinds
  uint8_t reserved1;
  uint8_t reserved2[2];
  uint32_t reserved3;
  char name[16];         // "FIELD%d"
  int32_t spacingA;
  int32_t spacingB;
  LOGFONTA font;         // lfHeight in points
  COLORREF color;
  uint8_t reserved4;
  uint8_t align;         // bits 0-3: 0 left, 1 centre, 2 right; bit 7: vertical text
  uint8_t reserved5[2];
  RECT rect;             // card pixels
  uint16_t bufferCount;  // 256-byte line buffers in the text block
  uint16_t lineCount;
  TextSlot text;         // movable global block of bufferCount * 256 bytes
};

#pragma pack(pop)

// In-memory forms.
using ImageDesc = ImageDescT<HPALETTE>;
using CardRecord = CardRecordT<HGLOBAL, ImageDesc>;
using TextFieldRecord = TextFieldRecordT<HGLOBAL>;

// Stored forms.
using ImageDescFile = ImageDescT<uint32_t>;
using CardRecordFile = CardRecordT<uint32_t, ImageDescFile>;
using TextFieldRecordFile = TextFieldRecordT<uint32_t>;

static_assert(sizeof(LOGFONTA) == 60, "LOGFONT in the text record is 60 bytes");
static_assert(sizeof(ImageDescFile) == 28, "stored image descriptor is 28 bytes");
static_assert(sizeof(CardRecordFile) == 1592, "stored card record is 1592 bytes");
static_assert(sizeof(TextFieldRecordFile) == 124, "stored text record is 124 bytes");
static_assert(offsetof(CardRecordFile, wallpaperImage) == 16 &&
                  offsetof(CardRecordFile, wallpaperTile) == 284 &&
                  offsetof(CardRecordFile, stampImage) == 328 &&
                  offsetof(CardRecordFile, stampMaskImage) == 336 &&
                  offsetof(CardRecordFile, stampDesc) == 856 &&
                  offsetof(CardRecordFile, stampMaskDesc) == 912 &&
                  offsetof(CardRecordFile, photoRect) == 940 &&
                  offsetof(CardRecordFile, photoImage) == 972 &&
                  offsetof(CardRecordFile, frameMaskImage) == 980 &&
                  offsetof(CardRecordFile, photoPath) == 984 &&
                  offsetof(CardRecordFile, photoDesc) == 1500 &&
                  offsetof(CardRecordFile, frameMaskDesc) == 1556 &&
                  offsetof(CardRecordFile, fieldCount) == 1584,
              "stored card record offsets");
static_assert(offsetof(TextFieldRecordFile, font) == 32 &&
                  offsetof(TextFieldRecordFile, color) == 92 &&
                  offsetof(TextFieldRecordFile, align) == 97 &&
                  offsetof(TextFieldRecordFile, rect) == 100 &&
                  offsetof(TextFieldRecordFile, bufferCount) == 116 &&
                  offsetof(TextFieldRecordFile, text) == 120,
              "stored text record offsets");

// Six handle slots of the card and the palette of each descriptor widen to
// pointer size in the 64-bit build; the text record's block handle as well.
static_assert(sizeof(ImageDesc) == 24 + sizeof(void*), "in-memory image descriptor");
static_assert(sizeof(CardRecord) == 1592 + 12 * (sizeof(void*) - 4), "in-memory card record");
static_assert(sizeof(TextFieldRecord) == 120 + sizeof(void*), "in-memory text record");

constexpr uint8_t kCardMagic = 0x81;
constexpr uint32_t kCardVersion = 1;
constexpr DWORD kCardHeaderSize = 8 + sizeof(CardRecordFile);  // 1600
constexpr DWORD kLineSlot = 256;

// Reader results.
constexpr int kCardRead = 1;
constexpr int kFileMissing = 800;
constexpr int kFileCannotOpen = 801;
constexpr int kFileBadFormat = 802;

// Largest card side accepted from a file: the canvas is width x height x 3 bytes.
constexpr uint32_t kMaxCardSide = 8192;

extern CardRecord Card;  // the current card

// Replaces the current card with the one in the file, or leaves it as it was
// when the file is refused. `beforeReplacing`, when given, runs once the new
// card is read and sure to take the current one's place, before it does.
int ReadCardFile(HWND owner, const char* path, void (*beforeReplacing)() = nullptr);

// What one card file holds, read apart from the current card: the record with
// its own picture blocks and the text fields with their text blocks, freed with
// it unless they were handed on. `carried` tells a file that carries its
// pictures from one that only names them.
struct CardFileContents {
  CardRecord card = {};
  std::vector<TextFieldRecord> fields;
  bool carried = false;
  bool committed = false;
  CardFileContents() = default;
  CardFileContents(const CardFileContents&) = delete;
  CardFileContents& operator=(const CardFileContents&) = delete;
  ~CardFileContents();
};
int ReadCardFileContents(const char* path, CardFileContents* contents);
BOOL OutputCardFile(HWND owner, const char* path);
BOOL IsCardHeader(const void* firstBytes);
BOOL IsCardFile(const char* path);
void RerootPath(const char* folder, char* path);  // path: a 256-byte buffer
void ClampRectToCard(RECT* rect);

// Bytes of a picture's pixel block as its descriptor gives them.
template <typename Desc>
inline size_t ImageBlockSize(const Desc& desc) {
  return static_cast<size_t>(desc.bytesPerLine) * desc.height;
}
// Row stride of the wallpaper canvas for a card width.
inline size_t CanvasStride(uint32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3); }
