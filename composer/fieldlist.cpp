/*
 * Keeps the card's text fields as entries in one movable memory block, chained by 16-bit indices
 * in the order they were added. InitFieldList must supply the block before AddField can work, and
 * FreeFieldList takes it away again. Callers work on copies: they fill a record, append it, then
 * read and write it back by index. The index stays good when the block moves, a pointer into it
 * does not.
 */
#include "fieldlist.h"

#include <cstdio>
#include <cstring>

#include "glenvo.h"

FieldListState FieldList = {0, 0, kNoField, kNoField, nullptr};
uint16_t SelectedField = kNoField;
TextFieldRecord CurrentField;

LOGFONTA CurrentTextFont;
int CurrentColorIndex = 0;
int CurrentAlignment = 0;
BOOL VerticalText = FALSE;

// COLORREF keeps red in the low byte, so 0x0000FF at index 9 is red and 0xFF0000 at index 12 is
// blue.
const COLORREF ColorTable[kColorCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
char ColorNames[kColorCount][32];

// Overwrites the block handle without freeing it, so an earlier list has to go through
// FreeFieldList first. If the allocation fails, entries is null and the other functions here
// return early.
void InitFieldList() {
  FieldList.capacity = kFieldListGrowth;
  FieldList.count = 0;
  FieldList.first = kNoField;
  FieldList.last = kNoField;
  FieldList.entries = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFieldListGrowth * sizeof(FieldListEntry));
}

void FreeFieldList() {
  // Deleted fields keep their text blocks until the card goes away, so every
  // entry used is freed, not only those of the chain.
  if (FieldList.entries) {
    auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
    if (entries) {
      for (uint32_t i = 0; i < FieldList.count; ++i) {
        if (entries[i].record.text) GlobalFree(entries[i].record.text);
        entries[i].record.text = nullptr;
      }
      GlobalUnlock(FieldList.entries);
    }
    GlobalFree(FieldList.entries);
  }
  FieldList = {0, 0, kNoField, kNoField, nullptr};
  SelectedField = kNoField;
}

// For a type other than A, N or X only the type is set; the rest of the record stays as the caller
// left it.
void InitField(TextFieldRecord* record, char type) {
  record->type = type;
  if (type != 'A' && type != 'N' && type != 'X') return;
  // The count includes deleted entries: with four used, deleted or not, the next name is FIELD5.
  std::snprintf(record->name, sizeof record->name, "FIELD%u", FieldList.count + 1);
  if (type == 'A') {
    EnsureFontList();  // the text tools' face may still wait for its character set
    record->font = CurrentTextFont;
    int colorIndex = (CurrentColorIndex >= 0 && CurrentColorIndex < kColorCount) ? CurrentColorIndex : 0;
    record->color = ColorTable[colorIndex];
    // The low four bits hold the alignment and the top bit vertical text, so alignment 2 set
    // vertically gives 0x82.
    record->align = static_cast<uint8_t>((CurrentAlignment & 0x0F) | (VerticalText ? 0x80 : 0));
    record->spacingA = 0;
    record->spacingB = 0;
  }
  record->reserved1 = 0;
  record->reserved3 = 0;
  record->text = nullptr;
  SetRectEmpty(&record->rect);
}

BOOL ReserveFields(uint32_t count) {
  // Rounds up past count so that a free entry remains: 19 gives 20, but 20 gives 40, as AddField
  // would reach.
  uint32_t capacity = (count / kFieldListGrowth + 1) * kFieldListGrowth;
  if (!FieldList.entries || capacity <= FieldList.capacity) return FieldList.entries != nullptr;
  HGLOBAL grown = GlobalReAlloc(FieldList.entries, capacity * sizeof(FieldListEntry), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return FALSE;
  FieldList.entries = grown;
  FieldList.capacity = capacity;
  return TRUE;
}

uint16_t AddField(const TextFieldRecord* record) {
  // A list whose block could not grow has no free entry left.
  if (!FieldList.entries || FieldList.count >= FieldList.capacity || FieldList.count >= kMaxFields) return kNoField;
  auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
  if (!entries) return kNoField;
  uint32_t index = FieldList.count;
  FieldListEntry& entry = entries[index];
  // The text handle is copied, not its block, and FreeFieldList later frees it through this entry.
  entry.record = *record;
  entry.flags = 0;
  entry.previous = FieldList.last;
  entry.next = kNoField;
  if (FieldList.first == kNoField) {
    FieldList.first = static_cast<uint16_t>(index);
  } else {
    entries[FieldList.last].next = static_cast<uint16_t>(index);
  }
  FieldList.last = static_cast<uint16_t>(index);
  FieldList.count++;
  GlobalUnlock(FieldList.entries);

  // Keep one free entry at all times, so the next AddField needs no check.
  if (FieldList.count >= FieldList.capacity) {
    uint32_t capacity = FieldList.capacity + kFieldListGrowth;
    // A failure here does not undo the add; the old block stays valid and the index is still
    // returned.
    HGLOBAL grown = GlobalReAlloc(FieldList.entries, capacity * sizeof(FieldListEntry),
                                  GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown) {
      FieldList.entries = grown;
      FieldList.capacity = capacity;
    }
  }
  return static_cast<uint16_t>(index);
}

// With a bad index the caller's record is left untouched.
void GetField(uint16_t index, TextFieldRecord* record) {
  if (index == kNoField || index >= FieldList.count || !FieldList.entries) return;
  auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
  if (!entries) return;
  *record = entries[index].record;
  GlobalUnlock(FieldList.entries);
}

// Flags and links stay as they are. A text handle overwritten here is not freed.
void SetField(uint16_t index, const TextFieldRecord* record) {
  if (index == kNoField || index >= FieldList.count || !FieldList.entries) return;
  auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
  if (!entries) return;
  entries[index].record = *record;
  GlobalUnlock(FieldList.entries);
}

// Where fields overlap, the lowest index wins. Right and bottom edges lie outside the field.
uint16_t HitTestFields(int x, int y) {
  if (!FieldList.entries) return kNoField;
  auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
  if (!entries) return kNoField;
  uint16_t hit = kNoField;
  for (uint32_t i = 0; i < FieldList.count; ++i) {
    if (entries[i].flags & kFieldDeleted) continue;
    const RECT& rect = entries[i].record.rect;
    if (rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom) {
      hit = static_cast<uint16_t>(i);
      break;
    }
  }
  GlobalUnlock(FieldList.entries);
  return hit;
}

// A colour not in the table leaves the current index unchanged.
void SetColorIndexFromColor(COLORREF color) {
  for (int i = 0; i < kColorCount; ++i) {
    if (ColorTable[i] == color) {
      CurrentColorIndex = i;
      return;
    }
  }
}
