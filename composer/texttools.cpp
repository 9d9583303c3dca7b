// Text tools: the installed faces, the modeless Text Setting dialog with the
// text tool bar across its top (face, size and colour lists, style, alignment
// and apply buttons), the Text menu, and ApplyTextAttribute, the one way a text
// change reaches the selected field.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"

// Turns user choices into changes on card fields by way of shared state: CurrentTextFont,
// CurrentAlignment and CurrentColorIndex hold what the tools show. A bar click, list choice or
// style command changes that state first and then calls ApplyTextAttribute, which copies the
// attribute into the selected field's record, refits it and stores it. Typed text takes another
// path: ApplyDialogText packs the edit box into fixed line slots and replaces the field's text or
// adds a new field. SyncTextTools runs the opposite way, from a record to the tools. Font list
// readers go through EnsureFontList, so the list may be read at any of these points.
HWND TextSetupDialog = nullptr;

namespace {

const char kToolClass[] = "IMC_GLENVOTOOL10";
constexpr int kToolbarHeight = 32;
constexpr int kEditTop = 33;
constexpr int kDropHeight = 210;
constexpr int kItemHeight = 14;
// Must stay in ascending order, with kSmallestSize first and kLargestSize last: SelectSize stops
// its search on that last entry, and the smaller and larger steps rely on the order. A size list
// index is also an index into this table.
constexpr LONG kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kSizeCount = sizeof kStandardSizes / sizeof kStandardSizes[0];
constexpr LONG kSmallestSize = 8;
constexpr LONG kLargestSize = 72;
// A card file carries at most this many lines a field (its buffer count is 16-bit).
constexpr LRESULT kMaxLines = 0xFFFF - 20;

// Movable block with room for kMaxFonts entries. The first FontCount are in use, sorted by face
// once InitFontList is done; it is locked only while being read or filled.
HGLOBAL FontBlock = nullptr;
int FontCount = 0;
// Reading the installed faces takes a while, so the list is read after the
// first paint, or at its first use when that comes sooner.
bool fontListRead = false;
// The text tools' face came from the settings before the list was read; it
// takes its character set and pitch from the list once the list is there.
bool startFaceToLookUp = false;

HWND Toolbar = nullptr;
HFONT ToolbarFont = nullptr;

// The order is shared with kSlots and kSlotBitmaps, which are indexed by it. Left, centre and
// right must stay adjacent, because the alignment is worked out as slot - kLeftSlot, giving 0, 1
// and 2.
enum Slot {
  kFaceSlot, kSizeSlot, kBoldSlot, kItalicSlot, kUnderlineSlot, kLeftSlot, kCentreSlot, kRightSlot, kColorSlot,
  kApplySlot, kSlotCount
};
// Client coordinates in the tool bar. PtInRect leaves out the right and bottom edges, so x = 215
// lies between bold and italic and hits neither.
const RECT kSlots[kSlotCount] = {{5, 5, 133, 26},    {139, 5, 187, 26},  {193, 4, 215, 26}, {216, 4, 238, 26},
                                 {239, 4, 261, 26},  {267, 4, 289, 26},  {290, 4, 312, 26}, {313, 4, 335, 26},
                                 {341, 5, 440, 26},  {446, 5, 468, 26}};
// Zero marks a slot filled by a combo box, for which no bitmap is loaded.
const int kSlotBitmaps[kSlotCount] = {0, 0, IDB_TOOL_BOLD, IDB_TOOL_ITALIC, IDB_TOOL_UNDERLINE, IDB_TOOL_LEFT,
                                      IDB_TOOL_CENTRE, IDB_TOOL_RIGHT, 0, IDB_TOOL_APPLY};
HBITMAP SlotBitmaps[kSlotCount] = {};

// ---- the font list ----

int CompareFaces(const char* a, const char* b) {
  // Ignores case and ends at the first difference or at a shared end. A shorter name sorts before
  // one it begins: "Arial" against "Arial Black" compares 0 with a space and returns -32. The cast
  // to unsigned char keeps accented letters from reaching tolower as negative values.
  for (;; ++a, ++b) {
    const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x - y;
  }
}

// Called by EnumFontFamiliesA for each family, with the locked block as data. It appends at
// FontCount, so the count must be zero before the enumeration starts. Returning 0 ends the
// enumeration when the block is full; returning 1 goes on, which is also how raster fonts are
// passed over.
int CALLBACK CollectFace(const LOGFONTA* logical, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* entries = reinterpret_cast<FontEntry*>(data);
  if (FontCount >= kMaxFonts) return 0;
  if (type & RASTER_FONTTYPE) return 1;
  FontEntry& entry = entries[FontCount++];
  entry.type = type;
  lstrcpynA(entry.face, logical->lfFaceName, sizeof entry.face);
  entry.pitchAndFamily = logical->lfPitchAndFamily;
  entry.charSet = logical->lfCharSet;
  return 1;
}

// The face a font takes from the list: its own when listed, else the first; -1
// when no face is listed, and the font keeps its face.
int ChooseFace(LOGFONTA* font) {
  // This may rewrite the caller's font: an unlisted face is replaced by the first listed one,
  // along with its character set and pitch. LookupFace is the variant that leaves an unlisted face
  // alone.
  EnsureFontList();
  FontEntry entry = {};
  for (int i = 0; i < FontCount; ++i) {
    if (GetFontListEntry(i, &entry) && CompareFaces(entry.face, font->lfFaceName) == 0) {
      font->lfCharSet = entry.charSet;
      font->lfPitchAndFamily = entry.pitchAndFamily;
      return i;
    }
  }
  if (!GetFontListEntry(0, &entry)) return -1;
  lstrcpynA(font->lfFaceName, entry.face, sizeof font->lfFaceName);
  font->lfCharSet = entry.charSet;
  font->lfPitchAndFamily = entry.pitchAndFamily;
  return 0;
}

// ---- the tool bar ----

HWND ToolList(int id) { return Toolbar ? GetDlgItem(Toolbar, id) : nullptr; }

// The buttons store no state of their own; how they look is worked out from the current font and
// alignment at each paint. So that state has to change before a slot is redrawn.
bool Pressed(int slot) {
  switch (slot) {
    case kBoldSlot: return CurrentTextFont.lfWeight == FW_BOLD;
    case kItalicSlot: return CurrentTextFont.lfItalic != 0;
    case kUnderlineSlot: return CurrentTextFont.lfUnderline != 0;
    case kLeftSlot: return CurrentAlignment == 0;
    case kCentreSlot: return CurrentAlignment == 1;
    case kRightSlot: return CurrentAlignment == 2;
    default: return false;
  }
}

// Repaints at once rather than at the next idle moment. A positive grow widens the area around the
// slot; without a tool bar nothing happens, so callers need not check first.
void RedrawSlot(int slot, int grow = 0) {
  if (!Toolbar) return;
  RECT rect = kSlots[slot];
  InflateRect(&rect, grow, grow);
  InvalidateRect(Toolbar, &rect, FALSE);
  UpdateWindow(Toolbar);
}

void CheckItem(int id, bool checked) {
  if (MainMenu) CheckMenuItem(MainMenu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool FieldSelected() { return SelectedField != kNoField; }

// A combo box's creation height includes its dropped list, so kDropHeight is passed and the slot's
// own height is not used. The list starts hidden; CreateToolbarControls shows it once it is
// filled.
HWND CreateList(HWND parent, int id, DWORD style, int slot) {
  const RECT& rect = kSlots[slot];
  HWND list = CreateWindowA("COMBOBOX", nullptr, WS_CHILD | WS_VSCROLL | WS_BORDER | style, rect.left, rect.top,
                            rect.right - rect.left, kDropHeight, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppInstance, nullptr);
  // The colour list draws its names with the tool bar font itself.
  if (list && ToolbarFont && id != IDC_COLOR_LIST) {
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(ToolbarFont), FALSE);
  }
  return list;
}

void CreateToolbarControls(HWND window) {
  // Set here, inside WM_CREATE, because CreateWindowA has not yet returned the handle to the
  // dialog.
  Toolbar = window;
  ToolbarFont = CreateScreenFont(12, FW_NORMAL, "MS Sans Serif");
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SlotBitmaps[slot] = kSlotBitmaps[slot] ? LoadBitmapA(AppInstance, MAKEINTRESOURCEA(kSlotBitmaps[slot])) : nullptr;
  }
  HWND face = CreateList(window, IDC_FACE_LIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, kFaceSlot);
  // Filling the list can change CurrentTextFont: when its face is not installed, ChooseFace
  // switches it to the first listed face, so list and font agree.
  if (face) FillFaceList(face, TRUE, &CurrentTextFont);
  HWND size = CreateList(window, IDC_SIZE_LIST, CBS_DROPDOWN, kSizeSlot);
  if (size) FillSizeList(size);
  HWND colour = CreateList(window, IDC_COLOR_LIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, kColorSlot);
  if (colour) FillColorList(colour, CurrentColorIndex);
  for (HWND list : {face, size, colour}) {
    if (list) ShowWindow(list, SW_SHOW);
  }
}

// Runs on the tool bar's WM_DESTROY. Clearing each handle lets the next opening of the dialog
// start afresh, and a null Toolbar turns RedrawSlot, RepaintTextToolbar and ToolList into no-ops
// while the dialog is closed.
void DestroyToolbarResources() {
  if (ToolbarFont) DeleteObject(ToolbarFont);
  ToolbarFont = nullptr;
  for (HBITMAP& bitmap : SlotBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
  Toolbar = nullptr;
}

void PaintToolbar(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  for (int slot : {kBoldSlot, kItalicSlot, kUnderlineSlot, kLeftSlot, kCentreSlot, kRightSlot, kApplySlot}) {
    RECT meet;
    // Buttons outside the invalid area are skipped, so RedrawSlot costs one button and not the
    // whole bar.
    if (IntersectRect(&meet, &kSlots[slot], &paint.rcPaint)) {
      DrawBitmapButton(dc, SlotBitmaps[slot], Pressed(slot) ? 2 : 0, &kSlots[slot]);
    }
  }
  // Draws a grey line with a white one below it along the top edge. The old pen is selected back
  // first, since a pen must not be deleted while a device context still holds it.
  for (int row = 0; row < 2; ++row) {
    HPEN pen = CreatePen(PS_SOLID, 1, row == 0 ? RGB(128, 128, 128) : RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, row, nullptr);
    LineTo(dc, paint.rcPaint.right, row);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  EndPaint(window, &paint);
}

void DrawBitmapAt(HDC dc, const char* name, int x, int y) {
  HBITMAP bitmap = LoadBitmapA(AppInstance, name);
  if (!bitmap) return;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory context before either is deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void DrawFaceItem(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  const bool chosen = item->itemState == ODS_SELECTED;
  HBRUSH brush = CreateSolidBrush(chosen ? RGB(0, 0, 128) : RGB(255, 255, 255));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  FontEntry entry = {};
  // An item number of -1 means an empty list, which leaves just the background. Otherwise the item
  // number serves as the font list index; this works because FillFaceList adds the faces in list
  // order and the combo box is created without CBS_SORT.
  if (item->itemID == static_cast<UINT>(-1) || !GetFontListEntry(static_cast<int>(item->itemID), &entry)) return;
  if (entry.type & TRUETYPE_FONTTYPE) DrawBitmapAt(dc, chosen ? "BM_TTFONT_X" : "BM_TTFONT", rect.left + 3, rect.top + 1);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, chosen ? RGB(255, 255, 255) : RGB(0, 0, 0));
  TextOutA(dc, rect.left + 18, rect.top, entry.face, static_cast<int>(std::strlen(entry.face)));
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
}

void DrawColorItem(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (item->itemState == ODS_SELECTED) XorFrame(dc, &rect);
  const int index = static_cast<int>(item->itemID);
  // Also catches the -1 that an empty list sends. The colour comes from the item's index, not from
  // its string.
  if (index < 0 || index >= kColorCount) return;
  HBRUSH brush = CreateSolidBrush(ColorTable[index]);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The swatch ends 26 pixels from the left and the name starts at 29, which leaves a small gap.
  Rectangle(dc, rect.left + 1, rect.top + 1, rect.left + 26, rect.bottom - 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  HGDIOBJ oldFont = ToolbarFont ? SelectObject(dc, ToolbarFont) : nullptr;
  const int mode = SetBkMode(dc, TRANSPARENT);
  RECT text = {rect.left + 29, rect.top, rect.right, rect.bottom};
  DrawTextA(dc, ColorNames[index], -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  SetBkMode(dc, mode);
  if (oldFont) SelectObject(dc, oldFont);
}

void OnToolbarClick(POINT point) {
  int slot = -1;
  for (int i = 0; i < kSlotCount && slot < 0; ++i) {
    if (PtInRect(&kSlots[i], point)) slot = i;
  }
  switch (slot) {
    case kBoldSlot:
      // Any weight other than FW_BOLD counts as not bold, so a font of weight 600 goes to bold at
      // the first click.
      CurrentTextFont.lfWeight = CurrentTextFont.lfWeight == FW_BOLD ? FW_NORMAL : FW_BOLD;
      CheckItem(IDM_BOLD, CurrentTextFont.lfWeight == FW_BOLD);
      RedrawSlot(kBoldSlot);
      // The new weight must already be in CurrentTextFont, because ApplyTextAttribute takes it
      // from there. With no field selected the choice just stays in the tools for the next text.
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrWeight);
      UpdateStyleChecks();
      break;
    case kItalicSlot:
    case kUnderlineSlot: {
      BYTE& flag = slot == kItalicSlot ? CurrentTextFont.lfItalic : CurrentTextFont.lfUnderline;
      flag = flag ? 0 : 1;
      CheckItem(slot == kItalicSlot ? IDM_ITALIC : IDM_UNDERLINE, flag != 0);
      RedrawSlot(slot);
      if (FieldSelected()) ApplyTextAttribute(SelectedField, slot == kItalicSlot ? kAttrItalic : kAttrUnderline);
      UpdateStyleChecks();
      break;
    }
    case kLeftSlot:
    case kCentreSlot:
    case kRightSlot: {
      const int alignment = slot - kLeftSlot;
      if (alignment == CurrentAlignment) break;
      const int old = CurrentAlignment;
      // Stored before the redraws, so the old button paints as released and the new one as
      // pressed. Going from left to right, for example, gives alignment 7 - 5 = 2 and redraws
      // slots 5 and 7.
      CurrentAlignment = alignment;
      // SyncTextTools can leave a value from 3 to 15 here, as it keeps four bits of the record; no
      // button stands for those, so there is none to release.
      if (old >= 0 && old <= 2) RedrawSlot(kLeftSlot + old);
      RedrawSlot(slot);
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrAlign);
      break;
    }
    case kApplySlot:
      // Sends the dialog the same message its OK button would, so both end in ApplyDialogText.
      if (TextSetupDialog) SendMessageA(TextSetupDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      break;
    default:
      break;
  }
}

// Takes over a pick from one of the three lists. CB_ERR means nothing is chosen, and the current
// settings stay as they are.
void OnListChoice(int id, HWND list) {
  const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return;
  switch (id) {
    case IDC_FACE_LIST: {
      FontEntry entry = {};
      if (!GetFontListEntry(static_cast<int>(index), &entry)) return;
      lstrcpynA(CurrentTextFont.lfFaceName, entry.face, sizeof CurrentTextFont.lfFaceName);
      CurrentTextFont.lfCharSet = entry.charSet;
      CurrentTextFont.lfPitchAndFamily = entry.pitchAndFamily;
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrFace);
      break;
    }
    case IDC_SIZE_LIST:
      if (index < 0 || index >= kSizeCount) return;
      CurrentTextFont.lfHeight = kStandardSizes[index];
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrSize);
      break;
    case IDC_COLOR_LIST:
      if (index < 0 || index >= kColorCount) return;
      CurrentColorIndex = static_cast<int>(index);
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrColor);
      break;
    default:
      break;
  }
}

void RegisterToolClass() {
  WNDCLASSA existing;
  // The class stays registered when the dialog closes, so later openings find it here and do not
  // register it again.
  if (GetClassInfoA(AppInstance, kToolClass, &existing)) return;
  WNDCLASSA windowClass = {};
  // With this style the second press of a double click arrives as WM_LBUTTONDBLCLK, which
  // TextToolWndProc leaves to DefWindowProcA, so it does not toggle a button back.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = TextToolWndProc;
  windowClass.hInstance = AppInstance;
  windowClass.hCursor = LoadCursorA(AppInstance, "CUR_FINGER");
  if (!windowClass.hCursor) windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kToolClass;
  RegisterClassA(&windowClass);
}

// ---- applying the dialog's text ----

void InvalidateGrown(const RECT& rect, int by) {
  if (!CanvasWindow) return;
  RECT grown = rect;
  InflateRect(&grown, by, by);
  InvalidateRect(CanvasWindow, &grown, FALSE);
}

void FitToText(TextFieldRecord* record) {
  HDC dc = GetDC(CanvasWindow);
  FitFieldToText(dc, record);
  ReleaseDC(CanvasWindow, dc);
}

// Copies the edit box into a new block of fixed kLineSlot-byte slots, one per line, and gives that
// block to the selected field or to a new one. The block is built before anything else is touched,
// so a failed allocation changes neither field nor undo state.
void ApplyDialogText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
  const bool selected = FieldSelected();
  // At least one line, so empty text still yields a slot. At the upper limit, 65515 lines need
  // 65516 slots, which still fits the 16-bit lineCount and bufferCount.
  const LRESULT lines = std::min(std::max<LRESULT>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1), kMaxLines);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(lines + 1) * kLineSlot);
  auto* slots = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!slots) {
    if (block) GlobalFree(block);
    return;  // out of memory: the field stays as it was
  }
  for (LRESULT i = 0; i < lines; ++i) {
    // EM_GETLINE reads the buffer's capacity from its first word and adds no terminator. The
    // capacity is one byte less than a slot, so longer lines are cut.
    char line[kLineSlot] = {};
    *reinterpret_cast<WORD*>(line) = static_cast<WORD>(kLineSlot - 1);
    const LRESULT length = SendMessageA(edit, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    // Only the bytes reported as copied are kept. For an empty line the length is 0 and the buffer
    // still holds the capacity word, which must not end up in the text. The zeroed block supplies
    // the terminator after at most kLineSlot - 1 bytes.
    const size_t kept = static_cast<size_t>(std::min<LRESULT>(std::max<LRESULT>(length, 0), kLineSlot - 1));
    std::memcpy(slots + static_cast<size_t>(i) * kLineSlot, line, kept);
  }
  GlobalUnlock(block);

  if (selected) {
    // The snapshot must come before CurrentField is given its new text. The old area is
    // invalidated here too, as the fitted field may no longer cover it.
    UndoSnapshot(5);
    InvalidateGrown(CurrentField.rect, 8);
  } else {
    InitField(&CurrentField, 'A');
  }
  // The field's earlier text block now belongs to the undo record.
  CurrentField.lineCount = static_cast<uint16_t>(lines);
  // One more than the lines in use, matching the extra zeroed slot allocated above.
  CurrentField.bufferCount = static_cast<uint16_t>(lines + 1);
  CurrentField.text = block;
  CurrentField.font = CurrentTextFont;
  if (!selected) {
    // A point of (0, 0) means that no place was chosen, and the text starts at the middle of the
    // card: a width of 600 gives x = 300.
    const bool pointSet = NewTextPoint.x != 0 || NewTextPoint.y != 0;
    const LONG x = pointSet ? NewTextPoint.x : static_cast<LONG>(Card.width / 2);
    const LONG y = pointSet ? NewTextPoint.y : static_cast<LONG>(Card.height / 2);
    // A provisional 40 by 40 box, set before FitToText is given the record.
    CurrentField.rect = {x, y, x + 40, y + 40};
  }
  FitToText(&CurrentField);
  if (selected) {
    SetField(SelectedField, &CurrentField);
  } else {
    const uint16_t index = AddField(&CurrentField);
    if (index == kNoField) {
      // The list did not take the field, so the block is still owned here. Clearing the handle
      // keeps CurrentField from pointing at freed memory; SelectedField still says that nothing is
      // selected.
      GlobalFree(block);
      CurrentField.text = nullptr;
      return;
    }
    SelectedField = index;
    UndoSnapshot(20);
  }
  InvalidateGrown(CurrentField.rect, 8);
  if (CanvasWindow) UpdateWindow(CanvasWindow);
  cardModified = 1;
  RepaintDeskTemplateEntry();
}

}  // namespace

// ---- the font list ----

BOOL InitFontList() {
  // Drops an earlier list and resets FontCount, from which CollectFace counts.
  FreeFontList();
  // Set before the work starts. LookupFace below calls EnsureFontList, which would otherwise start
  // a second reading, and after a failed allocation the list stays empty instead of showing the
  // message at each use.
  fontListRead = true;
  FontBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMaxFonts * sizeof(FontEntry));
  auto* entries = FontBlock ? static_cast<FontEntry*>(GlobalLock(FontBlock)) : nullptr;
  if (!entries) {
    if (FontBlock) GlobalFree(FontBlock);
    FontBlock = nullptr;
    ShowMessageId(MainWindow, IDS_NOT_ENOUGH_MEMORY, nullptr, MB_ICONSTOP);
    return FALSE;
  }
  HDC dc = GetDC(MainWindow);
  EnumFontFamiliesA(dc, nullptr, CollectFace, reinterpret_cast<LPARAM>(entries));
  ReleaseDC(MainWindow, dc);
  // Equal names keep the order they were found in.
  std::stable_sort(entries, entries + FontCount,
                   [](const FontEntry& a, const FontEntry& b) { return CompareFaces(a.face, b.face) < 0; });
  GlobalUnlock(FontBlock);
  if (startFaceToLookUp) {
    // Done last, when the entries are sorted and counted, and only once for each request from
    // LookupStartFace.
    startFaceToLookUp = false;
    LookupFace(&CurrentTextFont);
  }
  return TRUE;
}

void EnsureFontList() {
  if (!fontListRead) InitFontList();
}

// Does not force the list to be read: if it is not there yet, the request is noted and
// InitFontList carries it out.
void LookupStartFace() {
  if (fontListRead) {
    LookupFace(&CurrentTextFont);
  } else {
    startFaceToLookUp = true;
  }
}

// Empties the list but leaves fontListRead alone, so after this call by itself the list counts as
// read and empty. ForgetFontList also clears the flag, and the next use then reads the faces
// again.
void FreeFontList() {
  if (FontBlock) GlobalFree(FontBlock);
  FontBlock = nullptr;
  FontCount = 0;
}

void ForgetFontList() {
  FreeFontList();
  fontListRead = false;
}

int FontListCount() {
  EnsureFontList();
  return FontCount;
}

// Hands out a copy, so callers hold no lock and no pointer into the movable block. FALSE, for an
// index out of range or an empty list, leaves *entry untouched.
BOOL GetFontListEntry(int index, FontEntry* entry) {
  EnsureFontList();
  if (index < 0 || index >= FontCount || !FontBlock) return FALSE;
  const auto* entries = static_cast<const FontEntry*>(GlobalLock(FontBlock));
  if (!entries) return FALSE;
  *entry = entries[index];
  GlobalUnlock(FontBlock);
  return TRUE;
}

// Appends to whatever the list already holds, so it expects an empty one. The return value is the
// selected index, or -1 with no faces; font may come back with another face, as ChooseFace
// describes.
int FillFaceList(HWND list, BOOL isCombo, LOGFONTA* font) {
  EnsureFontList();
  FontEntry entry = {};
  for (int i = 0; i < FontCount; ++i) {
    if (GetFontListEntry(i, &entry)) {
      SendMessageA(list, isCombo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.face));
    }
  }
  const int index = ChooseFace(font);
  if (index >= 0) SendMessageA(list, isCombo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return index;
}

void SelectFace(HWND list, BOOL isCombo, LOGFONTA* font) {
  const int index = ChooseFace(font);
  if (index >= 0) SendMessageA(list, isCombo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void LookupFace(LOGFONTA* font) {
  EnsureFontList();
  FontEntry entry = {};
  for (int i = 0; i < FontCount; ++i) {
    if (GetFontListEntry(i, &entry) && CompareFaces(entry.face, font->lfFaceName) == 0) {
      font->lfCharSet = entry.charSet;
      font->lfPitchAndFamily = entry.pitchAndFamily;
      return;
    }
  }
}

void FillSizeList(HWND combo) {
  for (LONG size : kStandardSizes) {
    char text[8];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(size));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SelectSize(combo, CurrentTextFont.lfHeight);
}

// Selects the first standard size not below the given one: 13 stops at index 5, which is 14. Zero
// or negative heights select index 0, and sizes above 72 leave the selection as it was. That first
// check also keeps the loop inside the table. The font's own height does not change.
void SelectSize(HWND combo, LONG size) {
  if (size > kLargestSize) return;
  int index = 0;
  while (size > 0 && kStandardSizes[index] < size) ++index;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void FillColorList(HWND combo, int index) {
  for (int i = 0; i < kColorCount; ++i) {
    // The numbers only create the items; DrawColorItem paints the swatch and the name from the
    // item's index.
    char text[4];
    std::snprintf(text, sizeof text, "%d", i);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void UpdateStyleChecks() {
  CheckItem(IDM_BOLD, CurrentTextFont.lfWeight != FW_NORMAL);
  CheckItem(IDM_ITALIC, CurrentTextFont.lfItalic != 0);
  CheckItem(IDM_UNDERLINE, CurrentTextFont.lfUnderline != 0);
}

void SyncTextTools(const TextFieldRecord* record) {
  EnsureFontList();  // so that the start face's look-up cannot come after this font
  CurrentTextFont = record->font;
  // Works on the copy in CurrentTextFont, so replacing a missing face here does not alter the
  // field's record. Setting a selection by message raises no CBN_SELCHANGE, so nothing is applied
  // back to the field.
  if (HWND face = ToolList(IDC_FACE_LIST)) SelectFace(face, TRUE, &CurrentTextFont);
  if (HWND size = ToolList(IDC_SIZE_LIST)) SelectSize(size, CurrentTextFont.lfHeight);
  // Has to come before the colour list is set, which reads CurrentColorIndex.
  SetColorIndexFromColor(record->color);
  if (HWND colour = ToolList(IDC_COLOR_LIST)) SendMessageA(colour, CB_SETCURSEL, CurrentColorIndex, 0);
  // The low four bits hold the alignment and 0x80 marks vertical text: 0x82 gives 2, right
  // aligned.
  CurrentAlignment = record->align & 0x0F;
  RepaintTextToolbar();
  CheckItem(IDM_BOLD, CurrentTextFont.lfWeight == FW_BOLD);
  CheckItem(IDM_ITALIC, CurrentTextFont.lfItalic != 0);
  CheckItem(IDM_UNDERLINE, CurrentTextFont.lfUnderline != 0);
}

// Reads the field's record afresh from the list, changes one attribute, and mirrors the change in
// CurrentField so that both stay in step. The new value comes from the current tool state, which
// callers must set beforehand; the smaller and larger codes work from the record's own size
// instead.
void ApplyTextAttribute(uint16_t index, int code) {
  UndoSnapshot(5);
  cardModified = 1;
  switch (code) {
    case kAttrFace: case kAttrSize: case kAttrWeight: case kAttrItalic: case kAttrUnderline: case kAttrColor:
    case kAttrStyle: case kAttrSmaller: case kAttrLarger: case kAttrAlign:
      break;
    default:
      return;
  }
  if (index == kNoField || index >= FieldList.count) return;
  TextFieldRecord record = {};
  GetField(index, &record);
  // Stepping the size is limited to type 'A' fields and stops at the ends of the table, so 8 gets
  // no smaller and 72 no larger.
  if (code == kAttrSmaller && (record.type != 'A' || record.font.lfHeight <= kSmallestSize)) return;
  if (code == kAttrLarger && (record.type != 'A' || record.font.lfHeight >= kLargestSize)) return;
  if (code == kAttrColor) {
    // Clamped to the table, so an index of -1 uses entry 0. Colour does not affect the
    // measurements, and this branch stores the record without refitting it.
    const int colour = std::min(std::max(CurrentColorIndex, 0), kColorCount - 1);
    record.color = CurrentField.color = ColorTable[colour];
    SetField(index, &record);
    InvalidateAround(&record.rect);
    return;
  }
  InvalidateAround(code == kAttrSize ? &CurrentField.rect : &record.rect);
  LOGFONTA& font = record.font;
  LOGFONTA& current = CurrentField.font;
  switch (code) {
    case kAttrFace:
      lstrcpynA(font.lfFaceName, CurrentTextFont.lfFaceName, sizeof font.lfFaceName);
      lstrcpynA(current.lfFaceName, CurrentTextFont.lfFaceName, sizeof current.lfFaceName);
      font.lfCharSet = current.lfCharSet = CurrentTextFont.lfCharSet;
      font.lfPitchAndFamily = current.lfPitchAndFamily = CurrentTextFont.lfPitchAndFamily;
      break;
    case kAttrSize:
      font.lfHeight = CurrentTextFont.lfHeight;
      break;
    case kAttrWeight:
      font.lfWeight = current.lfWeight = CurrentTextFont.lfWeight;
      break;
    case kAttrItalic:
      font.lfItalic = current.lfItalic = CurrentTextFont.lfItalic;
      break;
    case kAttrUnderline:
      font.lfUnderline = current.lfUnderline = CurrentTextFont.lfUnderline;
      break;
    case kAttrStyle:
      font.lfWeight = current.lfWeight = CurrentTextFont.lfWeight;
      font.lfItalic = current.lfItalic = CurrentTextFont.lfItalic;
      font.lfUnderline = current.lfUnderline = CurrentTextFont.lfUnderline;
      break;
    case kAttrSmaller: {
      LONG size = kStandardSizes[0];
      // The table ascends, so the last match is the nearest size below: 28 becomes 26, and an odd
      // 13 becomes 12.
      for (LONG standard : kStandardSizes) {
        if (standard < font.lfHeight) size = standard;
      }
      font.lfHeight = current.lfHeight = size;
      break;
    }
    case kAttrLarger: {
      LONG size = kLargestSize;
      // Walks downwards, so the last match is the nearest size above: 28 becomes 36, and 13
      // becomes 14.
      for (int i = kSizeCount - 1; i >= 0; --i) {
        if (kStandardSizes[i] > font.lfHeight) size = kStandardSizes[i];
      }
      font.lfHeight = current.lfHeight = size;
      break;
    }
    case kAttrAlign:
      // Packs the direction in with the alignment: right aligned vertical text is stored as 0x82.
      // SyncTextTools masks the flag off again.
      record.align = CurrentField.align = static_cast<uint8_t>((CurrentAlignment & 0x0F) | (VerticalText ? 0x80 : 0));
      break;
    default:
      break;
  }
  // The fit comes before SetField, so that the stored rectangle belongs to the changed text.
  FitToText(&record);
  SetField(index, &record);
  // The size case above changed only the record, so the whole record is copied. The other cases
  // have already mirrored their attribute and need just the new rectangle.
  if (code == kAttrSize) {
    CurrentField = record;
  } else {
    CurrentField.rect = record.rect;
  }
  InvalidateAround(&record.rect);
  if (CanvasWindow) UpdateWindow(CanvasWindow);
}

void OnTextCommand(int id) {
  switch (id) {
    case IDM_ADD_TEXT:
      if (!TextSetupDialog) OpenTextSetupDialog();
      break;
    case IDM_REDUCE_FONT:
    case IDM_ENLARGE_FONT:
      if (FieldSelected()) ApplyTextAttribute(SelectedField, id == IDM_REDUCE_FONT ? kAttrSmaller : kAttrLarger);
      break;
    case IDM_REGULAR:
      CurrentTextFont.lfWeight = FW_NORMAL;
      CurrentTextFont.lfItalic = 0;
      CurrentTextFont.lfUnderline = 0;
      // One call with kAttrStyle sets all three attributes together, and so takes a single undo
      // snapshot instead of three.
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrStyle);
      for (int item : {IDM_BOLD, IDM_ITALIC, IDM_UNDERLINE}) CheckItem(item, false);
      if (TextSetupDialog && Toolbar) {
        for (int slot : {kBoldSlot, kItalicSlot, kUnderlineSlot}) RedrawSlot(slot, 2);
      }
      break;
    case IDM_BOLD:
      CurrentTextFont.lfWeight = CurrentTextFont.lfWeight == FW_BOLD ? FW_NORMAL : FW_BOLD;
      CheckItem(IDM_BOLD, CurrentTextFont.lfWeight == FW_BOLD);
      if (FieldSelected()) ApplyTextAttribute(SelectedField, kAttrWeight);
      if (TextSetupDialog && Toolbar) RedrawSlot(kBoldSlot);
      break;
    case IDM_ITALIC:
    case IDM_UNDERLINE: {
      BYTE& flag = id == IDM_ITALIC ? CurrentTextFont.lfItalic : CurrentTextFont.lfUnderline;
      flag = flag ? 0 : 1;
      CheckItem(id, flag != 0);
      if (FieldSelected()) ApplyTextAttribute(SelectedField, id == IDM_ITALIC ? kAttrItalic : kAttrUnderline);
      if (TextSetupDialog && Toolbar) RedrawSlot(id == IDM_ITALIC ? kItalicSlot : kUnderlineSlot);
      break;
    }
    default:
      break;
  }
}

// Rebuilds the edit box text from the line slots, the reverse of ApplyDialogText. Line breaks go
// between lines and not after the last, so showing and applying a text does not add an empty line.
void ShowFieldText(HWND dialog, int editId, const TextFieldRecord* record) {
  if (!dialog || !record->text) return;
  std::string text;
  const auto* slots = static_cast<const char*>(GlobalLock(record->text));
  if (!slots) return;
  // The line count is held to what the block really contains, so a record that claims more lines
  // than it has cannot lead to reading past the end.
  const size_t available = std::min<size_t>(GlobalSize(record->text) / kLineSlot, record->bufferCount);
  for (size_t i = 0; i < record->lineCount && i < available; ++i) {
    if (i) text += "\r\n";
    // strnlen bounds the read when a slot is full and has no zero byte.
    text.append(slots + i * kLineSlot, strnlen(slots + i * kLineSlot, kLineSlot));
  }
  GlobalUnlock(record->text);
  SetDlgItemTextA(dialog, editId, text.c_str());
}

// At most one dialog exists at a time; when it is already open, this just moves the focus to its
// edit box.
BOOL OpenTextSetupDialog() {
  if (!TextSetupDialog) {
    TextSetupDialog = CreateDialogParamA(AppInstance, "TL_TEXT_SETUP", MainWindow, TextSetupDlgProc, 0);
    if (!TextSetupDialog) return FALSE;
    ShowWindow(TextSetupDialog, SW_SHOW);
  }
  SetFocus(GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));
  return TRUE;
}

void RepaintTextToolbar() {
  if (!Toolbar) return;
  InvalidateRect(Toolbar, nullptr, TRUE);
  UpdateWindow(Toolbar);
}

INT_PTR CALLBACK TextSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // Puts the 480 by 160 window in the lower right corner, one pixel short of each edge: on a
      // 1024 by 768 screen it spans 543 to 1023 and 607 to 767. Sizing comes first because the
      // layout below uses the resulting client area.
      SetWindowPos(dialog, nullptr, DisplayHorzRes - 481, DisplayVertRes - 161, 480, 160, SWP_NOZORDER);
      RECT client;
      GetClientRect(dialog, &client);
      RegisterToolClass();
      CreateWindowA(kToolClass, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, client.right, kToolbarHeight, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TEXT_TOOLBAR)), AppInstance, nullptr);
      HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
      MoveWindow(edit, 0, kEditTop, client.right, client.bottom - kEditTop, TRUE);
      if (FieldSelected()) {
        ShowFieldText(dialog, IDC_TEXT_EDIT, &CurrentField);
      } else {
        SetWindowTextA(edit, "");
      }
      SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ApplyDialogText(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Posted rather than sent, so this handler returns before the main window acts on the
        // request.
        PostMessageA(MainWindow, WM_COMMAND, IDM_CLOSE_TEXT_DIALOG, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // However it goes, the dialog is forgotten with its window.
      if (TextSetupDialog == dialog) TextSetupDialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

LRESULT CALLBACK TextToolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateToolbarControls(window);
      return 0;
    case WM_DESTROY:
      DestroyToolbarResources();
      return 0;
    case WM_PAINT:
      PaintToolbar(window);
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Changes of focus alone need no drawing, as the items show no focus mark.
      if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return TRUE;
      if (item->CtlID == IDC_FACE_LIST) DrawFaceItem(item);
      if (item->CtlID == IDC_COLOR_LIST) DrawColorItem(item);
      return TRUE;
    }
    case WM_MEASUREITEM:
      // The same height for each owner-drawn item. This is asked for while the lists are still
      // being created, so the answer must not depend on their handles.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
      return TRUE;
    case WM_KEYDOWN:
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == CBN_SELCHANGE) OnListChoice(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (!CommandButtonHeld()) {
        // The coordinates are signed 16-bit values; the casts keep a negative one from turning
        // into a large positive one.
        OnToolbarClick({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
