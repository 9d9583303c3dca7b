/*
 * Holds what the application shares for its whole run: folder paths, skin bitmaps, the
 * configuration and the settings read at start-up. StartUp sets the program folder first, since
 * the skins and settings depend on it, then opens the configuration and loads the undo names;
 * ShutDown writes two folders back and frees the rest, and the destructor runs it too. Pictures
 * load in layers: a category picks a folder, the file is read whole, and its bytes are checked and
 * repacked into a global block the caller frees.
 */
#include "appcore.h"

#include <string.h>

#include "undo.h"

const char kMainWindowClass[] = "Cardwright32";

// Pictures are found by joining folder and file name directly, so the folder strings must end in a
// separator.
CString g_strProgDir;
CString g_strLibsDir;
CString g_strLayoutDir;
CString g_strReadyDir;

// The order fixes the index of each picture in m_hSkin, so reordering the names changes which
// picture an index yields.
const char* const kSkinBitmapNames[kSkinBitmapCount] = {
    "PATTERN.BMP", "OK.BMP",     "OKD.BMP",      "CANCEL.BMP",  "CANCELD.BMP",  "HELP.BMP",    "HELPD.BMP",
    "SETUP.BMP",   "SETUPD.BMP", "YRMONTH.BMP",  "YRMONTHD.BMP", "CALATTR.BMP", "CALATTRD.BMP", "NETWORK.BMP",
    "NETWORKD.BMP", "PRINT.BMP", "PRINTD.BMP",   "PREVIEW.BMP", "PREVIEWD.BMP", "IMPORT.BMP",  "IMPORTD.BMP",
    "SHADING.BMP", "SHADINGD.BMP", "SAVE.BMP",   "SAVED.BMP",   "SAVEAS.BMP",   "SAVEASD.BMP", "FONT.BMP",
    "FONTD.BMP",   "DELETE.BMP", "DELETED.BMP"};

namespace {

// The largest picture file the loaders accept; skins and thumbnails are far smaller.
constexpr DWORD kMaxDibFile = 64u << 20;

DWORD ReadDword(const BYTE* p) { return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }
WORD ReadWord(const BYTE* p) { return (WORD)(p[0] | p[1] << 8); }

// The packed DIB of a BMP file's bytes: header and colour table followed by
// the pixel rows, every size checked against what the file holds.
HGLOBAL PackDib(const BYTE* data, DWORD size) {
  // The 14-byte file header and the smallest info header, 12 bytes, must be there before any field
  // is read.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
  DWORD bitsOffset = ReadDword(data + 10);
  const BYTE* info = data + 14;
  DWORD headerSize = ReadDword(info);
  DWORD width, height, bitCount, compression = BI_RGB, colours = 0, imageSize = 0, entrySize;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    width = ReadWord(info + 4);
    height = ReadWord(info + 6);
    bitCount = ReadWord(info + 10);
    entrySize = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124 && 14 + headerSize <= size) {
    LONG w = (LONG)ReadDword(info + 4), h = (LONG)ReadDword(info + 8);
    // A negative height marks rows stored top-down. LONG_MIN has no positive counterpart, so it is
    // refused before the sign is dropped.
    if (w <= 0 || h == 0 || h == LONG_MIN) return nullptr;
    width = (DWORD)w;
    height = (DWORD)(h < 0 ? -h : h);
    bitCount = ReadWord(info + 14);
    compression = ReadDword(info + 16);
    imageSize = ReadDword(info + 20);
    colours = ReadDword(info + 32);
    entrySize = 4;
  } else {
    return nullptr;
  }
  if (width == 0 || height == 0 || width > 65535 || height > 65535) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return nullptr;
  // Zero stands for a full table: 16 entries at 4 bits, 256 at 8. Above 8 bits it means no table.
  if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
  if (colours > 256 && bitCount <= 8) return nullptr;
  if (bitCount > 8 && colours > 256) return nullptr;
  // The three colour masks follow a 40-byte header; longer headers hold them inside.
  DWORD masks = (headerSize == sizeof(BITMAPINFOHEADER) && compression == BI_BITFIELDS) ? 12 : 0;
  ULONGLONG tableBytes = (ULONGLONG)colours * entrySize + masks;
  ULONGLONG headBytes = headerSize + tableBytes;
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32
  // * 4 gives 32 bytes.
  ULONGLONG rowBytes = ((ULONGLONG)width * bitCount + 31) / 32 * 4;
  ULONGLONG bitsBytes;
  if (compression == BI_RGB || compression == BI_BITFIELDS)
    bitsBytes = rowBytes * height;
  else if ((compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4))
    bitsBytes = imageSize;
  else
    return nullptr;
  // The offset is compared with the size before it is subtracted, as the unsigned difference would
  // wrap otherwise. A zero bitsBytes is a compressed picture whose header gives no size.
  if (bitsBytes == 0 || 14 + headBytes > size || bitsOffset < 14 + headBytes || bitsOffset > size ||
      bitsBytes > size - bitsOffset || headBytes + bitsBytes > kMaxDibFile)
    return nullptr;

  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)(headBytes + bitsBytes));
  if (dib == nullptr) return nullptr;
  BYTE* out = static_cast<BYTE*>(GlobalLock(dib));
  memcpy(out, info, (size_t)headBytes);
  // Any gap between colour table and pixels in the file is dropped here, since a packed DIB has
  // the pixels right after the table.
  memcpy(out + headBytes, data + bitsOffset, (size_t)bitsBytes);
  GlobalUnlock(dib);
  return dib;
}

}  // namespace

HGLOBAL LoadDibFile(const CString& path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HGLOBAL dib = nullptr;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high == 0 && size <= kMaxDibFile) {
    BYTE* data = new BYTE[size ? size : 1];
    DWORD got = 0;
    if (ReadFile(file, data, size, &got, nullptr) && got == size) dib = PackDib(data, size);
    delete[] data;
  }
  CloseHandle(file);
  return dib;
}

HGLOBAL LoadLibBitmap(LPCSTR lpszName, LPCSTR lpszCategory) {
  if (lpszName == nullptr) return nullptr;
  const char* category = lpszCategory != nullptr ? lpszCategory : "CARDMAIN";
  CString base = g_strProgDir;
  if (strncmp(category, "CTGY", 4) == 0)
    base = g_strLibsDir;
  else if (strncmp(category, "READY", 5) == 0)
    base = g_strReadyDir;
  else if (strncmp(category, "LAYOUT", 6) == 0)
    base = g_strLayoutDir;
  // Packed bitmap libraries come with the clip-art library reader; until then
  // every picture is a loose file in its folder.
  return LoadDibFile(base + lpszName);
}

CDtpAppCore::CDtpAppCore()
    : m_bDesignMode(0), m_pConfig(nullptr), m_bSavePreview(0), m_fPageFactor(1.0f), m_nMode(kModeNone),
      m_bReuseCurrentDoc(0), m_bStarted(FALSE) {
  for (HGLOBAL& skin : m_hSkin) skin = nullptr;
}

CDtpAppCore::~CDtpAppCore() { ShutDown(); }

BOOL CDtpAppCore::ActivateRunningCopy() {
  HWND running = FindWindowA(kMainWindowClass, nullptr);
  if (running == nullptr) return FALSE;
  SetForegroundWindow(running);
  ShowWindow(running, SW_SHOW);
  UpdateWindow(running);
  return TRUE;
}

void CDtpAppCore::StartUp(LPCSTR lpszModulePath, const ProfileStore& profile) {
  m_profile = profile;
  g_strProgDir = ProgramFolderFromModule(lpszModulePath);
  // The skins load before the settings are read, which works because a null category looks in the
  // program folder.
  for (int i = 0; i < kSkinBitmapCount; i++) m_hSkin[i] = LoadLibBitmap(kSkinBitmapNames[i], nullptr);

  DtpSettings settings = ReadDtpSettings(profile, g_strProgDir);
  m_strConfigPath = settings.configPath;
  m_pConfig = new CIniFile(m_strConfigPath, FALSE, 0);
  m_pConfig->Load();
  m_bDesignMode = settings.designMode;
  g_strLibsDir = settings.libsDir;
  g_strLayoutDir = settings.layoutDir;
  g_strReadyDir = settings.readyDir;
  m_strProjectsDir = settings.projectsDir;
  m_strImportDir = settings.importDir;
  m_strImportPreviewDir = settings.importPreviewDir;
  m_bSavePreview = settings.savePreview;
  m_fPageFactor = settings.pageFactor;
  LoadUndoNames();
  m_bStarted = TRUE;
}

void CDtpAppCore::ShutDown() {
  // m_bStarted keeps the settings from being written when StartUp never ran, or twice when the
  // destructor follows an explicit call.
  if (m_bStarted) {
    DtpSettings back;
    back.importDir = m_strImportDir;
    back.projectsDir = m_strProjectsDir;
    WriteDtpSettingsBack(m_profile, back);
    m_bStarted = FALSE;
  }
  delete m_pConfig;  // saves the configuration file when it was changed
  m_pConfig = nullptr;
  for (HGLOBAL& skin : m_hSkin) {
    if (skin != nullptr) GlobalFree(skin);
    skin = nullptr;
  }
}

CString CDtpAppCore::GetConfigKeys(const CString& section) {
  if (m_pConfig == nullptr) return CString();
  const int size = 32766;
  CString keys;
  // A null key asks for the names of the section's keys. The result holds several strings in one,
  // so callers must go by its length; C string functions stop after the first name.
  int count = m_pConfig->GetString(section, nullptr, "", keys.GetBuffer(size), size);
  keys.ReleaseBuffer(count);  // keeps the NULs between the names
  return keys;
}

CString CDtpAppCore::GetConfigString(const CString& section, const CString& key) {
  if (m_pConfig == nullptr) return CString();
  const int size = 32766;
  CString value;
  int count = m_pConfig->GetString(section, key, "", value.GetBuffer(size), size);
  value.ReleaseBuffer(count);
  return value;
}

void CDtpAppCore::WriteConfigString(const CString& section, const CString& key, const CString& value) {
  // A value written before StartUp or after ShutDown is dropped, as there is no configuration
  // then.
  if (m_pConfig != nullptr) m_pConfig->WriteString(section, key, value);
}
