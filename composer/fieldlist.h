// The text fields of the open card: one growable list in a global-memory block,
// the selection, the attributes new fields take and the 16-colour table.
#pragma once
#include <windows.h>

#include <cstdint>

#include "card.h"

constexpr uint16_t kNoField = 0xFFFF;
constexpr uint32_t kFieldListGrowth = 20;
constexpr uint8_t kFieldDeleted = 0x01;
// Indices are 16-bit and 0xFFFF means none, so a list holds at most this many entries.
constexpr uint32_t kMaxFields = 0xFFFE;

#pragma pack(push, 1)
struct FieldListEntry {
  uint8_t flags;  // bit 0: deleted
  uint16_t previous;
  uint16_t next;
  TextFieldRecord record;
};
#pragma pack(pop)

struct FieldListState {
  uint32_t capacity;
  uint32_t count;  // entries used, deleted ones included
  uint16_t first;
  uint16_t last;
  HGLOBAL entries;
};

extern FieldListState FieldList;
extern uint16_t SelectedField;
extern TextFieldRecord CurrentField;

extern LOGFONTA CurrentTextFont;
extern int CurrentColorIndex;
extern int CurrentAlignment;
extern BOOL VerticalText;

constexpr int kColorCount = 16;
extern const COLORREF ColorTable[kColorCount];
extern char ColorNames[kColorCount][32];

void InitFieldList();
// Grows an empty list's block at once to the capacity that adding `count`
// fields one by one would reach, so that a long list is read in linear time.
BOOL ReserveFields(uint32_t count);
void InitField(TextFieldRecord* record, char type);
uint16_t AddField(const TextFieldRecord* record);
void GetField(uint16_t index, TextFieldRecord* record);
void SetField(uint16_t index, const TextFieldRecord* record);
uint16_t HitTestFields(int x, int y);
void SetColorIndexFromColor(COLORREF color);

// Frees the list block and every field's text block, leaving an empty list
// without a block (a card being replaced).
void FreeFieldList();
// Calls visit(index, entry) for every field that is not deleted, in drawing order.
template <typename Visit>
void ForEachField(Visit visit) {
  if (!FieldList.entries) return;
  auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
  if (!entries) return;
  for (uint16_t index = FieldList.first; index != kNoField && index < FieldList.count;
       index = entries[index].next) {
    if (!(entries[index].flags & kFieldDeleted)) visit(index, entries[index]);
  }
  GlobalUnlock(FieldList.entries);
}
