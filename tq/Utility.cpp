// Capability containers: reading one value out of what a source answered, and
// building what a MSG_SET carries to the source.
#include <cstdint>
#include <cstring>
#include <string>

#include "scan_module.h"
#include "suite/win32_kit.h"
#include "trace.h"

#define TQ_UNIT "Utility"

double FIX32ToFloat(TW_FIX32 value) {
  return static_cast<double>(value.Whole) + static_cast<double>(value.Frac) / 65536.0;
}

TW_FIX32 FloatToFIX32(float value) {
  // The half is added before truncating toward zero, for negative values too, so a
  // negative value comes out a little above itself; sources have always been sent that.
  TW_INT32 scaled = static_cast<TW_INT32>(static_cast<double>(value) * 65536.0 + 0.5);
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(scaled >> 16);
  fix.Frac = static_cast<TW_UINT16>(scaled & 0xffff);
  return fix;
}

TW_UINT32 ItemTypeSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    default:
      return 4;
  }
}

namespace {

bool IsNumericType(TW_UINT16 itemType) { return itemType <= TWTY_FIX32; }

// A locked container; unlocked (never freed) when it goes.
class LockedContainer {
 public:
  explicit LockedContainer(HANDLE handle) : lock_(handle) {}
  bool Locked() const { return lock_.ok(); }
  // Reads `count` bytes at `offset`, when the block holds them.
  bool Read(size_t offset, void* target, size_t count) const {
    if (offset > lock_.size() || count > lock_.size() - offset) return false;
    std::memcpy(target, lock_.data() + offset, count);
    return true;
  }

 private:
  suite::LockedGlobal lock_;
};

// Copies one item of a numeric type into the low end of the caller's word.
bool ReadItem(const LockedContainer& block, size_t offset, TW_UINT16 itemType, TW_UINT32* value) {
  TW_UINT32 word = 0;
  if (!block.Read(offset, &word, ItemTypeSize(itemType))) return false;
  *value = word;
  return true;
}

// The common steps of the readers: no container, lock failure, item type.
struct ReaderStart {
  int result = 0;
  TW_UINT16 itemType = 0;
};

ReaderStart StartReading(const LockedContainer& block, const char* name) {
  ReaderStart start;
  if (!block.Locked()) {
    TQ_WARN(std::string("Lock memory error in ") + name);
    start.result = kTqLowMemory;
    return start;
  }
  if (!block.Read(0, &start.itemType, sizeof start.itemType) || !IsNumericType(start.itemType))
    start.result = kTqBadValue;
  return start;
}

}  // namespace

namespace {

// What every reader does around its own read: the word set to 0, the container
// present, locked and holding one of the numeric item types; `read` then copies the
// value (false when the container does not hold it, and the word goes back to 0).
template <typename Read>
int ReadContainer(TW_CAPABILITY* cap, TW_UINT32* value, const char* name, Read read) {
  TQ_TRACE(std::string("Coming ") + name);
  *value = 0;
  int result = kTqBadValue;
  if (!cap->hContainer) {
    TQ_WARN(std::string("Invalid memory in ") + name);
  } else {
    LockedContainer block(cap->hContainer);
    ReaderStart start = StartReading(block, name);
    result = start.result;
    if (result == 0 && !read(block, start.itemType)) {
      *value = 0;
      result = kTqBadValue;
    }
  }
  TQ_TRACE(std::string("Leaving ") + name);
  return result;
}

}  // namespace

int ExtractOneValue(TW_CAPABILITY* cap, TW_UINT32* value) {
  return ReadContainer(cap, value, "ExtractOneValue", [&](const LockedContainer& block, TW_UINT16 itemType) {
    return ReadItem(block, offsetof(TW_ONEVALUE, Item), itemType, value);
  });
}

int ExtractEnumerationNumItems(TW_CAPABILITY* cap, TW_UINT32* value) {
  return ReadContainer(cap, value, "ExtractEnumerationNumItems", [&](const LockedContainer& block, TW_UINT16) {
    return block.Read(offsetof(TW_ENUMERATION, NumItems), value, sizeof *value);
  });
}

int ExtractEnumerationValue(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 index) {
  return ReadContainer(cap, value, "ExtractEnumerationValue", [&](const LockedContainer& block, TW_UINT16 itemType) {
    TW_UINT32 position = static_cast<TW_UINT32>(index);
    if (index == -2) block.Read(offsetof(TW_ENUMERATION, CurrentIndex), &position, sizeof position);
    if (index == -1) block.Read(offsetof(TW_ENUMERATION, DefaultIndex), &position, sizeof position);
    // An index beyond the items (a source's own current or default index among
    // them) reads nothing: the read stays inside the container.
    TW_UINT32 count = 0;
    block.Read(offsetof(TW_ENUMERATION, NumItems), &count, sizeof count);
    size_t itemSize = ItemTypeSize(itemType);
    return position < count && position <= (SIZE_MAX - kTwEnumerationHeader) / itemSize &&
           ReadItem(block, kTwEnumerationHeader + static_cast<size_t>(position) * itemSize, itemType, value);
  });
}

int ExtractEnumerationItem(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 index) {
  return ExtractEnumerationValue(cap, value, index);
}
int ExtractEnumerationCurrentValue(TW_CAPABILITY* cap, TW_UINT32* value) {
  return ExtractEnumerationValue(cap, value, -2);
}
int ExtractEnumerationDefaultValue(TW_CAPABILITY* cap, TW_UINT32* value) {
  return ExtractEnumerationValue(cap, value, -1);
}

int ExtractRangeValue(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 selector) {
  return ReadContainer(cap, value, "ExtractRangeValue", [&](const LockedContainer& block, TW_UINT16 itemType) {
    size_t field = selector == -1   ? offsetof(TW_RANGE, MinValue)
                   : selector == -2 ? offsetof(TW_RANGE, MaxValue)
                   : selector == -3 ? offsetof(TW_RANGE, StepSize)
                   : selector == -4 ? offsetof(TW_RANGE, DefaultValue)
                                    : offsetof(TW_RANGE, CurrentValue);
    return ReadItem(block, field, itemType, value);
  });
}

int ExtractRangeMinValue(TW_CAPABILITY* cap, TW_UINT32* value) { return ExtractRangeValue(cap, value, -1); }
int ExtractRangeMaxValue(TW_CAPABILITY* cap, TW_UINT32* value) { return ExtractRangeValue(cap, value, -2); }
int ExtractRangeStepSize(TW_CAPABILITY* cap, TW_UINT32* value) { return ExtractRangeValue(cap, value, -3); }
int ExtractRangeDefaultValue(TW_CAPABILITY* cap, TW_UINT32* value) { return ExtractRangeValue(cap, value, -4); }
int ExtractRangeCurrentValue(TW_CAPABILITY* cap, TW_UINT32* value) { return ExtractRangeValue(cap, value, -5); }

namespace {

// Allocates and locks a container for a builder; on failure nothing is left behind.
TW_UINT8* AllocateContainer(TW_CAPABILITY* cap, SIZE_T size, TW_UINT16 conType, const char* name) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!handle) {
    TQ_WARN(std::string("Memory alloc error in ") + name);
    return nullptr;
  }
  cap->hContainer = handle;
  cap->ConType = conType;
  auto* block = static_cast<TW_UINT8*>(GlobalLock(handle));
  if (!block) {
    TQ_WARN(std::string("Lock memory error in ") + name);
    GlobalFree(handle);
    cap->hContainer = nullptr;
  }
  return block;
}

}  // namespace

int BuildupOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 item) {
  TQ_TRACE("Coming BuildupOneValue");
  int result = kTqLowMemory;
  if (TW_UINT8* block = AllocateContainer(cap, sizeof(TW_ONEVALUE), TWON_ONEVALUE, "BuildupOneValue")) {
    TW_ONEVALUE value;
    value.ItemType = itemType;
    value.Item = item;
    std::memcpy(block, &value, sizeof value);
    GlobalUnlock(cap->hContainer);
    result = kTqSuccess;
  }
  TQ_TRACE("Leaving BuildupOneValue");
  return result;
}

int BuildupEnumeration(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 count, TW_UINT32 currentIndex,
                       TW_UINT32 defaultIndex, const void* items) {
  TQ_TRACE("Coming BuildupEnumeration");
  int result = kTqLowMemory;
  SIZE_T itemBytes = static_cast<SIZE_T>(ItemTypeSize(itemType)) * count;
  // The header, the items, then two spare zero bytes.
  SIZE_T size = itemBytes + kTwEnumerationHeader + 2;
  if (TW_UINT8* block = AllocateContainer(cap, size, TWON_ENUMERATION, "BuildupEnumeration")) {
    TW_ENUMERATION header = {};
    header.ItemType = itemType;
    header.NumItems = count;
    header.CurrentIndex = currentIndex;
    header.DefaultIndex = defaultIndex;
    std::memcpy(block, &header, kTwEnumerationHeader);
    if (itemBytes) std::memcpy(block + kTwEnumerationHeader, items, itemBytes);
    GlobalUnlock(cap->hContainer);
    result = kTqSuccess;
  }
  TQ_TRACE("Leaving BuildupEnumeration");
  return result;
}

void CopyBounded(char* target, size_t capacity, const char* source, size_t sourceCapacity) {
  if (capacity == 0) return;
  size_t length = 0;
  while (length + 1 < capacity && length < sourceCapacity && source[length]) ++length;
  std::memcpy(target, source, length);
  target[length] = '\0';
}

double FIX32WordToFloat(TW_UINT32 word) {
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(word & 0xffff);
  fix.Frac = static_cast<TW_UINT16>(word >> 16);
  return FIX32ToFloat(fix);
}

TW_UINT32 FIX32ToWord(TW_FIX32 value) {
  return static_cast<TW_UINT16>(value.Whole) | (static_cast<TW_UINT32>(value.Frac) << 16);
}
