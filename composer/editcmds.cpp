// The Edit menu: cut, copy and paste of the photo and of text fields through
// the clipboard, clear, the Change dialog's entries, and the one-level undo
// record that every change to the card takes a snapshot into first.
//
// Whatever the record keeps, it owns, with one exception: a text field changed
// in place shares its text block with the field until a change gives the field
// a block of its own. A picture that passes to the record leaves the card's
// slot empty, and the photo a frame choice keeps is a copy, so no picture is
// ever held by both the card and the record, nothing the card frees later is
// used by an undo, and a discard frees each block once.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"

namespace {

constexpr int kPhotoInset = 30;
// A card file carries at most this many lines a field (its buffer count is 16-bit).
constexpr uint32_t kMaxLines = 0xFFFF - 20;
// A text block starts with this many slots and grows by as many. With kMaxLines 20 below 0xFFFF,
// the capacity stays within the 16-bit buffer count.
constexpr uint32_t kLineGrowth = 20;
// The last byte of a slot stays free for the terminating zero.
constexpr size_t kMaxLineLength = kLineSlot - 1;
const char kPlaceholderPhoto[] = "Phto1000.jpg";

// The kind decides which members mean anything; 0 is an empty record. Kind 3 marks a removal that
// was just undone, so the next undo removes the element again.
struct UndoRecord {
  int kind = 0;
  uint16_t fieldIndex = kNoField;
  TextFieldRecord field = {};
  CardRecord card = {};  // the members of the element the kind is about
  FieldListState fields = {0, 0, kNoField, kNoField, nullptr};
  // When false, the record's photo slots are empty and undoing the frame exchanges only the
  // photo's rectangle.
  bool photoKept = false;  // a frame choice could copy the photo
};
UndoRecord Undo;

// Takes the slot by address so that the handle is cleared with the block, and freeing the same
// slot again does nothing.
void FreeBlock(HGLOBAL* block) {
  if (*block) GlobalFree(*block);
  *block = nullptr;
}

void FreePalette(ImageDesc* desc) {
  if (desc->palette) DeleteObject(desc->palette);
  desc->palette = nullptr;
}

// ---- the element groups of the card that snapshots take and exchange ----

void SwapPhoto(CardRecord& a, CardRecord& b) {
  std::swap(a.photoImage, b.photoImage);
  std::swap(a.photoDesc, b.photoDesc);
  std::swap(a.photoRect, b.photoRect);
  std::swap(a.photoPath, b.photoPath);
}

// The stamp mask is left out of the group, so undoing a stamp change calls ApplyStampMaskRule
// after this swap.
void SwapStamp(CardRecord& a, CardRecord& b) {
  std::swap(a.stampImage, b.stampImage);
  std::swap(a.stampDesc, b.stampDesc);
  std::swap(a.stampRect, b.stampRect);
  std::swap(a.stampPath, b.stampPath);
}

// The frame and its mask travel together; a snapshot or an exchange of one without the other would
// leave them mismatched.
void SwapFrame(CardRecord& a, CardRecord& b) {
  std::swap(a.frameImage, b.frameImage);
  std::swap(a.frameMaskImage, b.frameMaskImage);
  std::swap(a.frameDesc, b.frameDesc);
  std::swap(a.frameMaskDesc, b.frameMaskDesc);
  std::swap(a.frameRect, b.frameRect);
  std::swap(a.framePath, b.framePath);
}

void SwapWallpaper(CardRecord& a, CardRecord& b) {
  std::swap(a.wallpaperImage, b.wallpaperImage);
  std::swap(a.wallpaperTile, b.wallpaperTile);
  std::swap(a.wallpaperPath, b.wallpaperPath);
}

// A group is taken by copying it into the record and emptying the card's
// picture slots of it, so that the loader that follows frees nothing the
// record holds.
void CopyGroupInto(void (*swap)(CardRecord&, CardRecord&)) {
  // Whatever the record held in the group ends up in this temporary and is dropped without being
  // freed, so the record must already have been discarded. The caller then has to empty the card's
  // slots, or both sides would own the same handles.
  CardRecord copy = Card;
  swap(Undo.card, copy);
}

// Only the picture and its palette leave the card; its rectangle, path and picture dimensions stay
// in place until something overwrites them.
void TakePhoto() {
  CopyGroupInto(SwapPhoto);
  Card.photoImage = nullptr;
  Card.photoDesc.palette = nullptr;
}

// Returns a block the caller owns, or null for a null or empty block and for a failed allocation
// or lock. Each step runs only if the one before it worked, so the unlocks below match the locks
// that were really taken.
HGLOBAL CopyBlock(HGLOBAL block) {
  if (!block) return nullptr;
  const size_t size = GlobalSize(block);
  HGLOBAL copy = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  const void* from = copy ? GlobalLock(block) : nullptr;
  void* to = from ? GlobalLock(copy) : nullptr;
  if (to) std::memcpy(to, from, size);
  if (from) GlobalUnlock(block);
  if (to) GlobalUnlock(copy);
  if (!to && copy) FreeBlock(&copy);
  return copy;
}

// The local struct has the layout of a LOGPALETTE with room for 256 entries. A smaller palette
// fills only the first entries, and the count tells CreatePalette to stop there.
HPALETTE CopyPalette(HPALETTE palette) {
  if (!palette) return nullptr;
  PALETTEENTRY entries[256] = {};
  const UINT count = GetPaletteEntries(palette, 0, 256, entries);
  if (count == 0) return nullptr;
  struct {
    WORD version, count;
    PALETTEENTRY entry[256];
  } logical = {0x300, static_cast<WORD>(count), {}};
  std::memcpy(logical.entry, entries, sizeof entries);
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

// The photo as it is now, in a copy of its own: the card may free its photo
// later (another photo, a paste, a scan) while the record still needs it.
void CopyPhotoIntoRecord() {
  CopyGroupInto(SwapPhoto);
  // After the group copy the record briefly names the card's own photo and palette. This line and
  // the next must replace both handles, even with null, before anything can discard the record.
  Undo.card.photoImage = CopyBlock(Card.photoImage);
  Undo.card.photoDesc.palette = CopyPalette(Card.photoDesc.palette);
  // A part the card lacks counts as kept. For a 24-bit photo without a palette the palette test is
  // false == false, so a good copy of the pixels is enough; a palette that exists but could not be
  // copied makes the whole photo not kept.
  Undo.photoKept = (Undo.card.photoImage != nullptr) == (Card.photoImage != nullptr) &&
                   (Undo.card.photoDesc.palette != nullptr) == (Card.photoDesc.palette != nullptr);
  if (!Undo.photoKept) {
    FreeBlock(&Undo.card.photoImage);
    FreePalette(&Undo.card.photoDesc);
  }
}

// ---- the field list ----

FieldListEntry* LockEntries(const FieldListState& list) {
  // A non-null result leaves the block locked, so the caller must unlock it before the block is
  // resized.
  return list.entries ? static_cast<FieldListEntry*>(GlobalLock(list.entries)) : nullptr;
}

// A field marked deleted still passes, because it keeps its place in the list; IsDeleted tells the
// two apart.
bool ValidField(uint16_t index) { return index != kNoField && index < FieldList.count && FieldList.entries; }

// Removing a field only sets a flag. Its index and its links stay as they were, which lets an undo
// bring it back by the index in the record.
void SetDeleted(uint16_t index, bool deleted) {
  if (!ValidField(index)) return;
  FieldListEntry* entries = LockEntries(FieldList);
  if (!entries) return;
  if (deleted) {
    entries[index].flags |= kFieldDeleted;
  } else {
    entries[index].flags &= static_cast<uint8_t>(~kFieldDeleted);
  }
  GlobalUnlock(FieldList.entries);
}

// An index outside the list, or a list that cannot be locked, counts as deleted, so the caller
// leaves it alone.
bool IsDeleted(uint16_t index) {
  FieldListEntry* entries = ValidField(index) ? LockEntries(FieldList) : nullptr;
  if (!entries) return true;
  const bool deleted = (entries[index].flags & kFieldDeleted) != 0;
  GlobalUnlock(FieldList.entries);
  return deleted;
}

// Frees a list that is not the card's: its block and its fields' text blocks.
void FreeListCopy(FieldListState* list) {
  FieldListEntry* entries = LockEntries(*list);
  if (entries) {
    // Goes by index and not along the links, so entries marked deleted are covered too. After a
    // template undo the record holds the card's former list, which can contain them.
    for (uint32_t i = 0; i < list->count; ++i) FreeBlock(&entries[i].record.text);
    GlobalUnlock(list->entries);
  }
  FreeBlock(&list->entries);
  *list = {0, 0, kNoField, kNoField, nullptr};
}

// ---- painting ----

void InvalidateGrown(const RECT& rect, int by) {
  if (!CanvasWindow) return;
  RECT grown = rect;
  InflateRect(&grown, by, by);
  InvalidateRect(CanvasWindow, &grown, FALSE);
}

void UpdateCanvas() {
  if (CanvasWindow) UpdateWindow(CanvasWindow);
}

// The photo's handles reach 5 pixels beyond its corners, which lie inside the frame.
constexpr int kHandleReach = 6;

// ---- snapshots ----

void TakeSnapshot(int kind) {
  // Expects an empty record, since the cases below overwrite handles without freeing them;
  // UndoSnapshot discards first.
  Undo.kind = kind;
  switch (kind) {
    case 1: {  // the selected field is about to go; its text passes to the record
      Undo.fieldIndex = SelectedField;
      GetField(SelectedField, &Undo.field);
      // The entry in the list and CurrentField both lose the text handle, which leaves the record
      // as the block's one holder.
      TextFieldRecord stored = Undo.field;
      stored.text = nullptr;
      SetField(SelectedField, &stored);
      CurrentField.text = nullptr;
      break;
    }
    case 5:
    case 8:
      // This copies the handle of the text and not the text itself. For kind 5, DiscardUndo
      // compares handles to find out who owns the block; for kind 8 only the rectangle is used,
      // and the text is not freed.
      Undo.fieldIndex = SelectedField;
      GetField(SelectedField, &Undo.field);
      break;
    case 20:
      // A field that was just added needs no saved contents: undoing it means removing it, and the
      // index is enough.
      Undo.fieldIndex = SelectedField;
      break;
    case 2:
    case 4:
    case 32:
      TakePhoto();
      break;
    case 28:
      // A move changes no picture, so for kinds 28 to 30 the record keeps just one rectangle and
      // owns nothing.
      Undo.card.frameRect = Card.frameRect;
      break;
    case 29:
      Undo.card.stampRect = Card.stampRect;
      break;
    case 30:
      Undo.card.photoRect = Card.photoRect;
      break;
    case 31:
      CopyGroupInto(SwapStamp);
      Card.stampImage = nullptr;
      Card.stampDesc.palette = nullptr;
      break;
    case 33: {
      // The whole record is copied, sizes and paths included, because a template can change any of
      // them. The slots below are then emptied one by one to settle who owns each picture.
      Undo.card = Card;
      // The card keeps its photo through a template change; the record never owns it.
      Undo.card.photoImage = nullptr;
      Undo.card.photoDesc.palette = nullptr;
      for (HGLOBAL* slot : {&Card.wallpaperImage, &Card.stampImage, &Card.stampMaskImage, &Card.frameImage,
                            &Card.frameMaskImage}) {
        *slot = nullptr;
      }
      Card.wallpaperTile.palette = nullptr;
      Card.stampDesc.palette = nullptr;
      Card.stampMaskDesc.palette = nullptr;
      Card.frameDesc.palette = nullptr;
      Card.frameMaskDesc.palette = nullptr;
      // The fields get text blocks of their own here, so the card's list can be cleared or
      // refilled without touching the record.
      CopyFieldList(&Undo.fields, &FieldList);
      break;
    }
    case 34:
      CopyGroupInto(SwapFrame);
      Card.frameImage = nullptr;
      Card.frameMaskImage = nullptr;
      Card.frameDesc.palette = nullptr;
      Card.frameMaskDesc.palette = nullptr;
      // The photo goes in as well, because choosing a frame can affect it. This touches only the
      // photo members and leaves the frame group just taken as it is.
      CopyPhotoIntoRecord();
      break;
    case 35:
      CopyGroupInto(SwapWallpaper);
      Card.wallpaperImage = nullptr;
      Card.wallpaperTile.palette = nullptr;
      break;
    default:
      break;
  }
}

void FreePhotoOf(CardRecord& card) {
  FreeBlock(&card.photoImage);
  FreePalette(&card.photoDesc);
}

// ---- restoring ----

void RestoreField() {  // kind 1: the removed field comes back, selected
  // Puts back the contents first and then lifts the deleted flag. Kind 3 owns nothing, so the text
  // handle must leave the record here, or two holders would remain.
  const uint16_t index = Undo.fieldIndex;
  if (!ValidField(index)) return;
  ClearSelection(0);
  SetField(index, &Undo.field);
  SetDeleted(index, false);
  SelectedField = index;
  // The working copy and the list entry name the same text block from here on.
  CurrentField = Undo.field;
  Undo.field.text = nullptr;  // the list holds it again
  Undo.kind = 3;
  InvalidateGrown(CurrentField.rect, 8);
  UpdateCanvas();
}

void RestoreRemovedPhoto() {  // kind 2: the photo comes back, selected
  if (!Undo.card.photoImage) return;
  ClearSelection(0);
  // FreePhotoOf also empties the slots, so the swap hands the record null handles and kind 3 has
  // nothing to free.
  FreePhotoOf(Card);  // the placeholder that stood in for it
  SwapPhoto(Card, Undo.card);
  PhotoSelected = TRUE;
  Undo.kind = 3;
  InvalidateGrown(Card.frameRect, kHandleReach);
  UpdateCanvas();
}

void ExchangeField() {  // kind 5
  // Exchanges the whole field, so a second undo brings the change back. Both rectangles are
  // invalidated because the two versions can differ in place and size.
  const uint16_t index = Undo.fieldIndex;
  if (!ValidField(index)) return;
  TextFieldRecord now = {};
  GetField(index, &now);
  SetField(index, &Undo.field);
  if (index == SelectedField) CurrentField = Undo.field;
  InvalidateAround(&now.rect);
  InvalidateAround(&Undo.field.rect);
  Undo.field = now;
  UpdateCanvas();
}

void ExchangeFieldRect() {  // kind 8
  const uint16_t index = Undo.fieldIndex;
  if (!ValidField(index)) return;
  // The current contents are read from the list first and only the rectangle is exchanged; writing
  // back the saved field would also undo its text and style.
  TextFieldRecord now = {};
  GetField(index, &now);
  std::swap(now.rect, Undo.field.rect);
  SetField(index, &now);
  if (index == SelectedField) CurrentField.rect = now.rect;
  InvalidateGrown(Undo.field.rect, 8);
  InvalidateGrown(now.rect, 8);
  UpdateCanvas();
}

void ExchangeTemplate() {  // kind 33: the design and the fields, around the photo
  ClearSelection(0);
  // The pictures change hands by plain assignment, with nothing copied or freed. The card's photo,
  // its description and its path are put back afterwards, but photoRect comes with the design,
  // since the photo must sit in that design's frame.
  CardRecord now = Card;
  Card = Undo.card;
  Card.photoImage = now.photoImage;
  Card.photoDesc = now.photoDesc;
  std::memcpy(Card.photoPath, now.photoPath, sizeof Card.photoPath);
  Undo.card = now;
  Undo.card.photoImage = nullptr;
  Undo.card.photoDesc.palette = nullptr;
  // Swapping the list states exchanges the blocks and their owner at once. The old selection is an
  // index into the other list, so it is reset next.
  std::swap(FieldList, Undo.fields);
  SelectedField = kNoField;
  // The card's dimensions were exchanged too, so the canvas is laid out before it is repainted.
  LayoutCanvas();
  RepaintCanvas();
}

void SelectField(uint16_t index) {
  ClearSelection(0);
  SelectedField = index;
  GetField(index, &CurrentField);
}

// ---- the clipboard ----

// The clipboard, opened by the main window for one command.
class OpenedClipboard {
 public:
  // The destructor closes only what was really opened, on every way out of a command. Copying is
  // disabled because a second object would close the clipboard twice.
  OpenedClipboard() : open_(OpenClipboard(MainWindow) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// DIB rows are padded to whole 4-byte units. Five pixels at 24 bits are 120 bits: (120 + 31) / 32
// = 4 units, so 16 bytes for 15 bytes of pixels.
size_t DibStride(uint32_t width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// The photo as a packed DIB: header, colour table, rows bottom first.
HGLOBAL PackedDibOfPhoto() {
  const ImageDesc& desc = Card.photoDesc;
  const int bits = desc.bitsPerPixel;
  if (!Card.photoImage || (bits != 1 && bits != 8 && bits != 24) || desc.width == 0 || desc.height == 0) {
    return nullptr;
  }
  const size_t stride = DibStride(desc.width, bits);
  // The unpadded length of a row. The photo may pad its rows differently from a DIB, so its lines
  // are checked against this and not against the stride.
  const size_t rowBytes = (static_cast<size_t>(desc.width) * bits + 7) / 8;
  const size_t photoBytes = ImageBlockSize(desc);
  if (desc.bytesPerLine < rowBytes || GlobalSize(Card.photoImage) < photoBytes) return nullptr;
  const int colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
  const size_t tableBytes = static_cast<size_t>(colours) * sizeof(RGBQUAD);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + tableBytes + stride * desc.height);
  if (!dib) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(dib));
  const auto* photo = static_cast<const uint8_t*>(GlobalLock(Card.photoImage));
  if (!bytes || !photo) {
    if (bytes) GlobalUnlock(dib);
    if (photo) GlobalUnlock(Card.photoImage);
    FreeBlock(&dib);
    return nullptr;
  }
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = desc.width;
  header->biHeight = desc.height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bits);
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(stride * desc.height);
  auto* table = reinterpret_cast<RGBQUAD*>(bytes + sizeof(BITMAPINFOHEADER));
  PALETTEENTRY entries[256] = {};
  // Without a usable palette the table becomes a grey ramp: 0 and 255 for 1 bit, 0 to 255 in steps
  // of one for 8 bits. A palette with fewer entries leaves the remaining colours black.
  const bool fromPalette = colours && desc.palette && GetPaletteEntries(desc.palette, 0, colours, entries) > 0;
  for (int i = 0; i < colours; ++i) {
    if (fromPalette) {
      table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    } else {
      const BYTE level = static_cast<BYTE>(colours == 2 ? i * 255 : i);
      table[i] = {level, level, level, 0};
    }
  }
  uint8_t* rows = bytes + sizeof(BITMAPINFOHEADER) + tableBytes;
  // If the photo's lines are shorter than the stride, the rest of each row stays zero from
  // GMEM_ZEROINIT; if they are longer, the surplus is left behind.
  const size_t copied = std::min<size_t>(desc.bytesPerLine, stride);
  for (size_t y = 0; y < desc.height; ++y) {
    // The card keeps the top row first, so row 0 of the DIB is read from the last line of the
    // photo.
    std::memcpy(rows + stride * y, photo + static_cast<size_t>(desc.bytesPerLine) * (desc.height - 1 - y), copied);
  }
  GlobalUnlock(Card.photoImage);
  GlobalUnlock(dib);
  return dib;
}

// The lines of a field joined by CR LF, the empty slot after the last line included.
bool FieldText(const TextFieldRecord& field, std::string* text) {
  if (!field.text) return false;
  const auto* slots = static_cast<const char*>(GlobalLock(field.text));
  if (!slots) return false;
  // The counts in the field are not enough to bound the read; the size of the block limits it as
  // well.
  const size_t available = std::min<size_t>(GlobalSize(field.text) / kLineSlot, field.bufferCount);
  // The extra slot gives the text a closing CR LF. With lineCount 2 and 20 slots, three slots are
  // joined and \"a\", \"b\" become a, CR LF, b, CR LF; pasting that gives two lines again.
  const size_t count = std::min<size_t>(static_cast<size_t>(field.lineCount) + 1, available);
  for (size_t i = 0; i < count; ++i) {
    if (i) *text += "\r\n";
    // A slot without a terminating zero ends at its 256th byte and does not run into the next
    // line.
    text->append(slots + i * kLineSlot, strnlen(slots + i * kLineSlot, kLineSlot));
  }
  GlobalUnlock(field.text);
  return true;
}

// A copy of what the clipboard holds in a format, within its block; empty when none.
std::string ClipboardBytes(UINT format) {
  // Needs the clipboard open. The handle stays the clipboard's, so it is unlocked but not freed.
  // The block can be larger than the data put into it, which is why readers look for the text's
  // zero or check the DIB's own sizes.
  HANDLE data = GetClipboardData(format);
  if (!data) return std::string();
  const size_t size = GlobalSize(data);
  const void* bytes = size ? GlobalLock(data) : nullptr;
  if (!bytes) return std::string();
  std::string copy(static_cast<const char*>(bytes), size);
  GlobalUnlock(data);
  return copy;
}

// Lines of pasted text: a line feed starts the next line, other control bytes
// are dropped and a line keeps its first 255 bytes.
HGLOBAL TextBlockFromClipboard(const std::string& text, uint16_t* lineCount, uint16_t* bufferCount) {
  uint32_t capacity = kLineGrowth, lines = 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, capacity * kLineSlot);
  auto* slots = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!slots) {
    FreeBlock(&block);
    return nullptr;
  }
  size_t column = 0;
  bool endedWithLineFeed = false;
  for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    // Taken as unsigned, so that characters from 128 up pass the test for 32 below and are not
    // dropped as negative values.
    const auto byte = static_cast<unsigned char>(text[i]);
    endedWithLineFeed = byte == '\n';
    if (byte == '\n') {
      if (lines >= kMaxLines) break;  // no more lines than a card file carries
      ++lines;
      column = 0;
      if (lines >= capacity - 1) {
        // A movable block may get a new address when it grows, so it is unlocked first and the
        // pointer is fetched again afterwards. The added slots are zeroed, so their lines are
        // terminated from the start.
        GlobalUnlock(block);
        HGLOBAL grown = GlobalReAlloc(block, (capacity + kLineGrowth) * kLineSlot, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) {
          // A failed GlobalReAlloc leaves the old block valid, so it still has to be freed.
          FreeBlock(&block);
          return nullptr;
        }
        block = grown;
        capacity += kLineGrowth;
        slots = static_cast<char*>(GlobalLock(block));
        if (!slots) {
          FreeBlock(&block);
          return nullptr;
        }
      }
    } else if (byte >= 32 && column < kMaxLineLength) {
      slots[(lines - 1) * kLineSlot + column++] = static_cast<char>(byte);
    }
  }
  // A closing line feed ends the last line and does not begin another: \"a\", line feed counts two
  // lines in the loop and is reduced to one. Text of a single line without a line feed stays at
  // one.
  if (endedWithLineFeed && lines > 1) --lines;
  GlobalUnlock(block);
  *lineCount = static_cast<uint16_t>(lines);
  *bufferCount = static_cast<uint16_t>(capacity);
  return block;
}

HDC CanvasDc() { return GetDC(CanvasWindow); }
void ReleaseCanvasDc(HDC dc) { ReleaseDC(CanvasWindow, dc); }

void CutOrCopy(bool cut) {
  if (PhotoSelected) {
    // The photo leaves the card only once the clipboard holds it.
    if (!CopyPhotoToClipboard()) return;
    if (cut && Card.photoImage) {
      // The snapshot must come first. DeleteSelection empties the photo slots without freeing them
      // and relies on the record already owning the picture; the same order holds for the field's
      // text below and in Clear.
      UndoSnapshot(2);
      DeleteSelection();
      cardModified = 1;
    }
  } else if (SelectedField != kNoField) {
    if (!CopyFieldTextToClipboard()) return;
    if (cut) {
      UndoSnapshot(1);
      DeleteSelection();
      cardModified = 1;
    }
  }
}

void Clear() {
  // Tests the field before the photo, in the same order as DeleteSelection, so the record
  // describes the element that is really removed.
  if (SelectedField != kNoField) {
    UndoSnapshot(1);
  } else if (PhotoSelected) {
    UndoSnapshot(2);
  } else {
    return;
  }
  DeleteSelection();
  cardModified = 1;
}

void Paste(UINT format) {
  BOOL pasted = FALSE;
  {
    // The clipboard stays open while PastePhoto or PasteText reads from it and is closed at the
    // end of this block.
    OpenedClipboard clipboard;
    if (!clipboard.open() || !IsClipboardFormatAvailable(format)) return;
    pasted = format == CF_DIB ? PastePhoto() : PasteText();
  }
  if (pasted) cardModified = 1;
}

}  // namespace

// ---- the undo record ----

BOOL HasUndoRecord() { return Undo.kind != 0; }

int UndoKind() { return Undo.kind; }

// Frees what the current kind owns and leaves the record empty. Kinds that fall to the default,
// such as moves, an added field or a removal just undone, own no blocks.
void DiscardUndo() {
  switch (Undo.kind) {
    case 1:
      FreeBlock(&Undo.field.text);
      break;
    case 5: {
      // The block is the record's only when the field has been given another.
      TextFieldRecord field = {};
      if (ValidField(Undo.fieldIndex)) {
        GetField(Undo.fieldIndex, &field);
        // If the handles are equal, the list entry still uses the block and it must survive.
        if (Undo.field.text != field.text) FreeBlock(&Undo.field.text);
      }
      break;
    }
    case 2:
    case 4:
    case 32:
      FreePhotoOf(Undo.card);
      break;
    case 31:
      FreeBlock(&Undo.card.stampImage);
      FreePalette(&Undo.card.stampDesc);
      break;
    case 33:
      for (HGLOBAL* slot : {&Undo.card.wallpaperImage, &Undo.card.stampImage, &Undo.card.stampMaskImage,
                            &Undo.card.frameImage, &Undo.card.frameMaskImage}) {
        FreeBlock(slot);
      }
      for (ImageDesc* desc : {&Undo.card.wallpaperTile, &Undo.card.stampDesc, &Undo.card.stampMaskDesc,
                              &Undo.card.frameDesc, &Undo.card.frameMaskDesc}) {
        FreePalette(desc);
      }
      FreeListCopy(&Undo.fields);
      break;
    case 34:
      FreeBlock(&Undo.card.frameImage);
      FreeBlock(&Undo.card.frameMaskImage);
      // If the photo could not be copied, its slots are empty and this frees nothing.
      FreePhotoOf(Undo.card);
      break;
    case 35:
      FreeBlock(&Undo.card.wallpaperImage);
      FreePalette(&Undo.card.wallpaperTile);
      break;
    default:
      break;
  }
  Undo = UndoRecord();
}

void UndoSnapshot(int kind) {
  // TakeSnapshot overwrites handles without freeing them, so the previous record has to go first.
  DiscardUndo();
  TakeSnapshot(kind);
}

// For a change that was given up after its snapshot: the pictures go back to the card. In the
// cases that swap, anything the card has received meanwhile moves into the record and is freed
// with it.
void CancelUndoSnapshot() {
  switch (Undo.kind) {
    case 2:
    case 4:
    case 32:
      SwapPhoto(Card, Undo.card);
      break;
    case 31:
      SwapStamp(Card, Undo.card);
      break;
    case 33:
      // These assignments free nothing, so the card's slots must still be empty as the snapshot
      // left them.
      Card.wallpaperImage = Undo.card.wallpaperImage;
      Card.stampImage = Undo.card.stampImage;
      Card.stampMaskImage = Undo.card.stampMaskImage;
      Card.frameImage = Undo.card.frameImage;
      Card.frameMaskImage = Undo.card.frameMaskImage;
      Card.wallpaperTile.palette = Undo.card.wallpaperTile.palette;
      Card.stampDesc.palette = Undo.card.stampDesc.palette;
      Card.stampMaskDesc.palette = Undo.card.stampMaskDesc.palette;
      Card.frameDesc.palette = Undo.card.frameDesc.palette;
      Card.frameMaskDesc.palette = Undo.card.frameMaskDesc.palette;
      // DiscardUndo would otherwise free the pictures that were just handed back. The kind stays
      // 33, so the copied field list is still freed.
      Undo.card = CardRecord();
      break;
    case 34:
      // Only the frame returns. The card never gave up its photo, and the record's copy of it is
      // freed by the discard.
      SwapFrame(Card, Undo.card);
      break;
    case 35:
      SwapWallpaper(Card, Undo.card);
      break;
    default:
      break;
  }
  // What is left in the record (the empty slots, a photo's copy) goes with it.
  DiscardUndo();
}

// Exchanges where it can: the card takes the saved state and the record takes the present one, so
// a second undo repeats the change without a separate redo.
void UndoRestore() {
  const int kind = Undo.kind;
  // A removal that found no photo kept nothing to bring back.
  if (kind == 0 || (kind == 2 && !Undo.card.photoImage)) return;
  switch (kind) {
    case 1:
      RestoreField();
      break;
    case 2:
      RestoreRemovedPhoto();
      break;
    case 3:
      // The restored element was left selected, so clearing removes it again and takes a new
      // snapshot of kind 1 or 2. Undo thus alternates between removing and restoring.
      OnEditCommand(IDM_CLEAR);
      break;
    case 4:
      SwapPhoto(Card, Undo.card);
      InvalidateGrown(Card.frameRect, std::max(4, kHandleReach));
      UpdateCanvas();
      break;
    case 5:
      ExchangeField();
      break;
    case 8:
      ExchangeFieldRect();
      break;
    case 20:
      // The added field may have been deleted since. If it is still there, Clear replaces this
      // record with one of kind 1, so the next undo brings the field back.
      if (ValidField(Undo.fieldIndex) && !IsDeleted(Undo.fieldIndex)) {
        SelectField(Undo.fieldIndex);
        OnEditCommand(IDM_CLEAR);
      }
      break;
    case 28: {
      const RECT before = Card.frameRect;
      Card.frameRect = Undo.card.frameRect;
      Undo.card.frameRect = before;
      // The record keeps no photo rectangle for a frame move, so the photo is shifted by the same
      // distance. If the frame's left edge goes from 100 back to 60, the photo moves 40 to the
      // left.
      OffsetRect(&Card.photoRect, Card.frameRect.left - before.left, Card.frameRect.top - before.top);
      InvalidateGrown(before, kHandleReach);
      InvalidateGrown(Card.frameRect, kHandleReach);
      UpdateCanvas();
      break;
    }
    case 29:
      std::swap(Card.stampRect, Undo.card.stampRect);
      InvalidateGrown(Card.stampRect, 8);
      InvalidateGrown(Undo.card.stampRect, 8);
      UpdateCanvas();
      break;
    case 30:
      std::swap(Card.photoRect, Undo.card.photoRect);
      // The photo shows inside the frame, so the area of the frame covers both its old and its new
      // place.
      InvalidateGrown(Card.frameRect, kHandleReach);
      UpdateCanvas();
      break;
    case 31:
      // The swap also exchanges stampRect, so the area is invalidated once before it and once
      // after it.
      InvalidateGrown(Card.stampRect, 8);
      SwapStamp(Card, Undo.card);
      ApplyStampMaskRule();
      InvalidateGrown(Card.stampRect, 8);
      UpdateCanvas();
      break;
    case 32:
      SwapPhoto(Card, Undo.card);
      InvalidateGrown(Card.frameRect, kHandleReach);
      UpdateCanvas();
      break;
    case 33:
      ExchangeTemplate();
      break;
    case 34:
      InvalidateGrown(Card.frameRect, kHandleReach);
      SwapFrame(Card, Undo.card);
      if (Undo.photoKept) {
        // The photo and its rectangle go back together with the frame they were fitted to. The
        // card's present photo passes to the record, which then owns it.
        SwapPhoto(Card, Undo.card);
      } else {
        std::swap(Card.photoRect, Undo.card.photoRect);
      }
      InvalidateGrown(Card.frameRect, kHandleReach);
      UpdateCanvas();
      break;
    case 35:
      SwapWallpaper(Card, Undo.card);
      RepaintCanvas();
      break;
    default:
      return;
  }
  // The card now differs from what it was, and maybe from its file.
  cardModified = 1;
}

// ---- edit commands ----

void OnEditCommand(int id) {
  switch (id) {
    case IDM_UNDO:
      UndoRestore();
      break;
    case IDM_CUT:
    case IDM_COPY:
      CutOrCopy(id == IDM_CUT);
      break;
    case IDM_PASTE_PHOTO:
      Paste(CF_DIB);
      break;
    case IDM_PASTE_TEXT:
      Paste(CF_TEXT);
      break;
    case IDM_CLEAR:
      Clear();
      break;
    case IDM_CHANGE_STAMP:
    case IDM_CHANGE_PHOTO:
    case IDM_CHANGE_FRAME:
    case IDM_CHANGE_WALLPAPER: {
      // Indexed by the distance from IDM_CHANGE_STAMP, so the four command ids must be
      // consecutive, in the order this table assumes. The stamp's own id gives index 0 and kind 1.
      static const int kinds[4] = {1, 0, 2, 3};
      ChangeKind = kinds[id - IDM_CHANGE_STAMP];
      if (DialogBoxFromId(MainWindow, IDD_CHANGE, ChangeDlgProc) == 1) cardModified = 1;
      break;
    }
    default:
      break;
  }
}

// Call this only after a snapshot of kind 1 or 2. It drops the handles of the text or the photo
// without freeing them, because the record holds them by then.
void DeleteSelection() {
  if (SelectedField != kNoField) {
    TextFieldRecord stored = {};
    GetField(SelectedField, &stored);
    SetDeleted(SelectedField, true);
    InvalidateGrown(stored.rect, 8);
    // The working copy can have another rectangle than the stored field, so both areas are
    // repainted.
    InvalidateGrown(CurrentField.rect, 8);
    SelectedField = kNoField;
    CurrentField.text = nullptr;
    UpdateCanvas();
  } else if (PhotoSelected) {
    ClearSelection(1);
    // The picture belongs to the undo record; the placeholder stands in.
    Card.photoImage = nullptr;
    Card.photoDesc.palette = nullptr;
    char placeholder[MAX_PATH];
    // The sizeof counts the terminating zero, so the name takes 13 bytes and a folder path of up
    // to 247 characters fits in 260. With a longer path no placeholder is loaded and the photo
    // stays empty.
    if (std::strlen(Settings.photoPath) + sizeof kPlaceholderPhoto <= sizeof placeholder) {
      lstrcpyA(placeholder, Settings.photoPath);
      lstrcatA(placeholder, kPlaceholderPhoto);
      LoadPhoto(MainWindow, placeholder);
    }
    InvalidateGrown(Card.frameRect, kHandleReach);
    UpdateCanvas();
  }
}

BOOL CopyFieldTextToClipboard() {
  if (SelectedField == kNoField) return FALSE;
  TextFieldRecord field = {};
  GetField(SelectedField, &field);
  std::string text;
  if (!FieldText(field, &text)) return FALSE;
  // CF_TEXT ends at a zero byte, so one byte more than the text is needed; c_str supplies it in
  // the copy below.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    FreeBlock(&block);
    return FALSE;
  }
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // Opened only when the block is ready, so a failure up to here leaves the clipboard's old
  // contents alone.
  OpenedClipboard clipboard;
  if (!clipboard.open()) {
    FreeBlock(&block);
    return FALSE;
  }
  EmptyClipboard();
  // Once this succeeds the system owns the block and it must not be freed here; after a failure it
  // is still ours.
  if (!SetClipboardData(CF_TEXT, block)) {
    FreeBlock(&block);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyPhotoToClipboard() {
  OpenedClipboard clipboard;
  if (!clipboard.open()) return FALSE;
  HGLOBAL dib = PackedDibOfPhoto();
  // Returning before EmptyClipboard keeps the old contents when there is no photo to copy.
  if (!dib) return FALSE;
  HBITMAP bitmap = nullptr;
  // A bitmap is offered as well, and it has to be made now, because the DIB belongs to the system
  // once it is on the clipboard. If it cannot be made, the copy still succeeds with the DIB alone.
  if (auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(header) + sizeof(BITMAPINFOHEADER) +
                          (header->biBitCount == 1 ? 2 : header->biBitCount == 8 ? 256 : 0) * sizeof(RGBQUAD);
    HDC screen = GetDC(nullptr);
    bitmap = CreateDIBitmap(screen, header, CBM_INIT, rows, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    GlobalUnlock(dib);
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_DIB, dib)) {
    FreeBlock(&dib);
    if (bitmap) DeleteObject(bitmap);
    return FALSE;
  }
  if (bitmap && !SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  return TRUE;
}

BOOL PhotoFromDib(const void* dib, size_t size, HGLOBAL* picture, ImageDesc* desc) {
  *picture = nullptr;
  // The data comes from another program, so each size in the header is checked against the block
  // before it is used. On success the caller owns the picture and the palette; on failure nothing
  // is left allocated.
  if (!dib || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  const int bits = header.biBitCount;
  // Only uncompressed DIBs with rows bottom first are taken; a negative height, which means top
  // first, is refused. Width and height must fit the descriptor's 16-bit members.
  if (header.biSize < sizeof header || header.biSize > size || header.biPlanes != 1 ||
      (bits != 1 && bits != 8 && bits != 24) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biHeight <= 0 || header.biWidth > 0xFFFF || header.biHeight > 0xFFFF) {
    return FALSE;
  }
  const uint32_t width = static_cast<uint32_t>(header.biWidth), height = static_cast<uint32_t>(header.biHeight);
  const uint64_t stride = DibStride(width, bits);
  // At 24 bits, 21844 pixels give 65532 bytes and pass, while 21845 pixels give 65536 and are
  // refused.
  if (stride > 0xFFFF) return FALSE;  // a descriptor's bytes per line are 16-bit
  const uint32_t fullTable = bits == 24 ? 0 : 1u << bits;
  uint64_t colours = header.biClrUsed;
  // A 24-bit DIB may carry a table of suggested colours; it is not used, but its length is needed
  // to find the pixels. A used count of 0 stands for the full table, 2 or 256 entries.
  if (colours > (bits == 24 ? 256u : fullTable)) return FALSE;
  if (colours == 0) colours = fullTable;
  const uint64_t pixels = uint64_t(header.biSize) + colours * sizeof(RGBQUAD);
  // The first test keeps the subtraction from wrapping below zero, and the 64-bit product cannot
  // overflow. An 8-bit DIB with a 40-byte header and 16 colours has its pixels at 40 + 16 * 4 =
  // 104.
  if (pixels > size || stride * height > size - pixels) return FALSE;

  const auto* bytes = static_cast<const uint8_t*>(dib);
  HPALETTE palette = nullptr;
  if (bits != 24) {
    const auto* table = reinterpret_cast<const RGBQUAD*>(bytes + header.biSize);
    struct {
      WORD version, count;
      PALETTEENTRY entry[256];
    } logical = {0x300, static_cast<WORD>(fullTable), {}};
    // The palette gets the full number of entries even if the table is shorter; the rest stay
    // black, so every pixel value has an entry.
    for (uint64_t i = 0; i < colours && i < fullTable; ++i) {
      RGBQUAD quad;
      // Copied bytewise because nothing guarantees the alignment of the table within the buffer.
      std::memcpy(&quad, table + i, sizeof quad);
      logical.entry[i] = {quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
    }
    palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    if (!palette) return FALSE;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(stride * height));
  auto* rows = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (!rows) {
    FreeBlock(&block);
    if (palette) DeleteObject(palette);
    return FALSE;
  }
  const uint8_t* source = bytes + pixels;
  for (uint32_t y = 0; y < height; ++y) {
    // Turns the rows top first, the reverse of what PackedDibOfPhoto does. The padding is kept, so
    // the stride becomes the photo's bytes per line.
    std::memcpy(rows + stride * y, source + stride * (height - 1 - y), static_cast<size_t>(stride));
  }
  GlobalUnlock(block);
  *desc = {};
  desc->width = static_cast<uint16_t>(width);
  desc->height = static_cast<uint16_t>(height);
  desc->bytesPerLine = static_cast<uint16_t>(stride);
  desc->bitsPerPixel = static_cast<uint8_t>(bits);
  desc->planes = 1;
  desc->resolution = 300;
  desc->palette = palette;
  *picture = block;
  return TRUE;
}

BOOL PastePhoto() {
  const std::string dib = ClipboardBytes(CF_DIB);
  if (dib.empty()) return FALSE;
  ClearSelection(0);
  HGLOBAL picture = nullptr;
  ImageDesc desc = {};
  // The conversion comes before the snapshot, so an unusable DIB costs neither the card's photo
  // nor the existing undo record.
  if (!PhotoFromDib(dib.data(), dib.size(), &picture, &desc)) return FALSE;
  // The snapshot empties the card's photo slots, so the assignments below overwrite no handle that
  // is still owned.
  UndoSnapshot(4);
  Card.photoImage = picture;
  Card.photoDesc = desc;
  const RECT& frame = Card.frameRect;
  // The photo is fitted into the frame less 30 on each side: a frame from 100 to 500 leaves 130 to
  // 470.
  FitRectKeepAspect(&Card.photoDesc, &Card.photoRect, frame.left + kPhotoInset, frame.top + kPhotoInset,
                    frame.right - kPhotoInset, frame.bottom - kPhotoInset);
  PhotoSelected = TRUE;
  InvalidateGrown(Card.frameRect, kHandleReach);
  UpdateCanvas();
  return TRUE;
}

BOOL PasteText() {
  const std::string text = ClipboardBytes(CF_TEXT);
  if (text.empty()) return FALSE;
  ClearSelection(0);
  TextFieldRecord field = {};
  InitField(&field, 'A');
  const bool pointSet = NewTextPoint.x != 0 || NewTextPoint.y != 0;
  const LONG x = pointSet ? NewTextPoint.x : static_cast<LONG>(Card.width / 2);
  const LONG y = pointSet ? NewTextPoint.y : static_cast<LONG>(Card.height / 2);
  field.rect = {x, y, x + 40, y + 40};
  field.text = TextBlockFromClipboard(text, &field.lineCount, &field.bufferCount);
  if (!field.text) return FALSE;
  HDC dc = CanvasDc();
  FitFieldToText(dc, &field);
  ReleaseCanvasDc(dc);
  // FitFieldToText has set the size, and the field is now centred with it. On a card 600 wide, a
  // field 200 wide gets left 200 and right 400.
  const LONG w = field.rect.right - field.rect.left, h = field.rect.bottom - field.rect.top;
  field.rect.left = (static_cast<LONG>(Card.width) - w) / 2;
  field.rect.top = (static_cast<LONG>(Card.height) - h) / 2;
  field.rect.right = field.rect.left + w;
  field.rect.bottom = field.rect.top + h;
  const uint16_t index = AddField(&field);
  // The list did not take the field, so its text block is still ours to free.
  if (index == kNoField) {
    FreeBlock(&field.text);
    return FALSE;
  }
  SelectedField = index;
  CurrentField = field;
  // Taken after the field is added, unlike the other snapshots, because kind 20 records
  // SelectedField, which must already be the new index.
  UndoSnapshot(20);
  InvalidateGrown(field.rect, 8);
  UpdateCanvas();
  return TRUE;
}

// Overwrites the target without freeing it, so the target must own nothing. A failed allocation
// leaves an empty list of capacity 0, and an empty source gives an empty list.
void CopyFieldList(FieldListState* target, const FieldListState* source) {
  *target = {kFieldListGrowth, 0, kNoField, kNoField,
             GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFieldListGrowth * sizeof(FieldListEntry))};
  if (!target->entries) {
    target->capacity = 0;
    return;
  }
  FieldListEntry* from = LockEntries(*source);
  if (!from) return;
  // Follows the links, so the copy keeps the list's order, but entries are numbered anew without
  // gaps. An index into the source is therefore not valid in the copy.
  for (uint16_t index = source->first; index != kNoField && index < source->count; index = from[index].next) {
    const FieldListEntry& entry = from[index];
    const char type = entry.record.type;
    if ((entry.flags & kFieldDeleted) || (type != 'A' && type != 'X') || !entry.record.text) continue;
    TextFieldRecord record = entry.record;
    // The record was copied with the source's text handle; replacing it here keeps the two lists
    // from freeing the same block. A field whose text cannot be copied is left out.
    record.text = CopyBlock(entry.record.text);
    if (!record.text) continue;
    // The list grows while one slot is still spare. The target is unlocked at this point, since
    // each pass locks it only to store its entry, so the block can move.
    if (target->count + 1 >= target->capacity) {
      HGLOBAL grown = GlobalReAlloc(target->entries, (target->capacity + kFieldListGrowth) * sizeof(FieldListEntry),
                                    GMEM_MOVEABLE | GMEM_ZEROINIT);
      // The old block is still valid, so the copy ends with the fields linked so far.
      if (!grown) {
        FreeBlock(&record.text);
        break;
      }
      target->entries = grown;
      target->capacity += kFieldListGrowth;
    }
    FieldListEntry* to = LockEntries(*target);
    if (!to) {
      FreeBlock(&record.text);
      break;
    }
    const uint32_t at = target->count;
    to[at].flags = 0;
    to[at].record = record;
    to[at].previous = target->last;
    to[at].next = kNoField;
    if (target->first == kNoField) {
      target->first = static_cast<uint16_t>(at);
    } else {
      // The former last entry gets its forward link here; its index is still in target->last,
      // which is updated only afterwards.
      to[target->last].next = static_cast<uint16_t>(at);
    }
    target->last = static_cast<uint16_t>(at);
    target->count++;
    GlobalUnlock(target->entries);
  }
  GlobalUnlock(source->entries);
}
