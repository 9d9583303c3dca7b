// Pictures read through the image file plug-ins in the folder FIODLL beside the
// program: the plug-in is chosen by extension, loaded for one operation and freed.
#include <stdio.h>
#include <string.h>

#include "fio/fio_api.h"
#include "suite/win32_kit.h"
#include "launcher.h"

namespace {

// Indexed by the result of ClassifyImageExtension; place 0 stands for an unknown extension and is
// refused by PluginPath before the lookup.
const char* const kPluginFiles[] = {nullptr, "tifcodec.DLL", "pcxcodec.DLL", "bmpcodec.DLL", "jpgcodec.DLL"};

// The plug-in path of a class. The probe's form keeps the doubled backslash after
// the folder, which the file system takes as one and the user sees in messages.
bool PluginPath(int extensionClass, bool probeForm, char* out, size_t size) {
  if (extensionClass <= 0 || extensionClass > 4) return false;
  int written = snprintf(out, size, probeForm ? "%s\\FIODLL\\%s" : "%sFIODLL\\%s", g_launcher.programFolder,
                         kPluginFiles[extensionClass]);
  return written > 0 && static_cast<size_t>(written) < size;
}

// A folder of the same name does not count as a file.
bool FileExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Bytes in one DIB row, rounded up to a multiple of four. A width of 10 at 24 bits is 240 bits:
// (240 + 31) / 32 = 8 words, so 32 bytes. The wider type keeps the product from overflowing.
int DibStride(int width, int bitsPerPixel) {
  return static_cast<int>((static_cast<long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

}  // namespace

// Cuts off the folders first, so "C:\old.bmp\scan" has no extension, then goes by the last dot:
// "a.tif.jpg" is class 4. A name that begins with its sole dot, such as ".bmp", gives 0, as does a
// null path.
int ClassifyImageExtension(const char* path) {
  if (!path) return 0;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name) return 0;
  const char* extension = dot + 1;
  if (!_stricmp(extension, "TIF")) return 1;
  if (!_stricmp(extension, "PCX")) return 2;
  if (!_stricmp(extension, "MSK") || !_stricmp(extension, "DWN") || !_stricmp(extension, "SLT") ||
      !_stricmp(extension, "BMP"))
    return 3;
  if (!_stricmp(extension, "JPG")) return 4;
  return 0;
}

int ShowMessageWithName(HWND owner, UINT textId, const char* name, UINT type) {
  char text[200] = {};
  // When the wanted string cannot be loaded, the general error text takes its place, so the box
  // still says something.
  if (!LoadStringA(g_launcher.instance, textId, text, sizeof text)) LoadStringA(g_launcher.instance, IDS_ERROR, text, sizeof text);
  std::string message = text;
  // Only the first '$' is replaced. An empty name removes the sign, while a null name leaves the
  // text as loaded.
  if (name) {
    size_t dollar = message.find('$');
    if (dollar != std::string::npos) message = message.substr(0, dollar) + name + message.substr(dollar + 1);
  }
  return MessageBoxA(owner, message.c_str(), g_launcher.caption, type);
}

// Works through extension, plug-in, entry point, picture file and header, and reports the first
// that fails in one message box. The descriptor is written only on success; its palette then
// belongs to the caller, who must delete it. Unlike ReadImageByPlugin it takes the sizes as they
// come, without judging whether they are usable.
BOOL ProbeImageByPlugin(const char* path, ImageDescriptor* image) {
  int extensionClass = ClassifyImageExtension(path);
  if (extensionClass == 0) {
    ShowMessageWithName(g_launcher.panel, IDS_UNKNOWN_TYPE, "", MB_ICONSTOP | MB_OK);
    return FALSE;
  }
  char pluginPath[MAX_PATH * 2];
  if (!PluginPath(extensionClass, true, pluginPath, sizeof pluginPath) || !FileExists(pluginPath)) {
    ShowMessageWithName(g_launcher.panel, IDS_PLUGIN_NOT_FOUND, pluginPath, MB_ICONSTOP | MB_OK);
    return FALSE;
  }
  // The library object is declared before the file object and outlives it, so the plug-in's
  // function stays callable while the file is in use.
  suite::Library plugin(pluginPath);
  auto readHeader = plugin.Get<FioReadHeaderProc>("fioReadHeader");
  if (!readHeader) {
    ShowMessageWithName(g_launcher.panel, IDS_PLUGIN_LOAD_FAIL, pluginPath, MB_ICONSTOP | MB_OK);
    return FALSE;
  }
  // The failure is noted as a string number and shown after the inner block, when the file object
  // is already gone; the picture is thus not held while the user reads the box.
  UINT code = 0;
  {
    suite::ScopedHandle file;
    // Tested before opening so that a missing file and one that cannot be opened get different
    // messages.
    if (!FileExists(path)) {
      code = IDS_FILE_NOT_FOUND;
    } else if (!(file = suite::OpenForReading(path)).ok()) {
      code = IDS_CANNOT_OPEN;
    } else {
      FioImageInfo info = {};
      if (!readHeader(file.get(), &info, TRUE)) {
        code = IDS_INVALID_FORMAT;
      } else {
        image->extensionClass = static_cast<BYTE>(extensionClass);
        image->bytesPerLine = static_cast<int16_t>(info.bytesPerLine);
        image->width = static_cast<int16_t>(info.width);
        image->height = static_cast<int16_t>(info.height);
        image->bitsPerPixel = static_cast<BYTE>(info.bitsPerPixel);
        image->xResolution = static_cast<int16_t>(info.xResolution);
        image->palette = info.palette;
        image->valid = 1;
      }
    }
  }
  if (code == 0) return TRUE;
  ShowMessageWithName(g_launcher.panel, code, path, MB_ICONSTOP | MB_OK);
  return FALSE;
}

// Header first, then pixels, through the same open file. On success the caller owns both the
// returned block, to be freed with GlobalFree, and image->palette. On failure the result is null
// and no palette is left for the caller to delete.
HGLOBAL ReadImageByPlugin(const char* path, ImageDescriptor* image, BOOL keepBottomUp) {
  int extensionClass = ClassifyImageExtension(path);
  char pluginPath[MAX_PATH * 2];
  if (!PluginPath(extensionClass, false, pluginPath, sizeof pluginPath) || !FileExists(pluginPath)) return nullptr;
  suite::Library plugin(pluginPath);
  if (!plugin.ok()) return nullptr;
  auto readHeader = plugin.Get<FioReadHeaderProc>("fioReadHeader");
  auto readPixels = plugin.Get<FioReadDIBImgProc>("fioReadDIBImg");
  auto setCallback = plugin.Get<FioSetWaitingCallbackProc>("fioSetWaitingCallback");
  // All three entry points are demanded before the picture is touched; a plug-in lacking one is
  // refused as a whole.
  if (!readHeader || !readPixels || !setCallback) return nullptr;

  if (!FileExists(path)) return nullptr;
  suite::ScopedHandle file = suite::OpenForReading(path);
  if (!file.ok()) return nullptr;
  FioImageInfo info = {};
  if (!readHeader(file.get(), &info, TRUE)) return nullptr;
  // The record's 16-bit fields are signed numbers to the launcher.
  int width = static_cast<int16_t>(info.width);
  // A stored height of 40000 becomes -25536 here and is turned down by the test for positive
  // sizes.
  int height = static_cast<int16_t>(info.height);
  int bytesPerLine = static_cast<int16_t>(info.bytesPerLine);
  int bits = info.bitsPerPixel;
  // The four depths are those FillBitmapInfo can describe. A 24-bit picture 10 pixels wide needs
  // rows of at least 32 bytes; tightly packed rows of 30 are refused.
  bool usable = width > 0 && height > 0 && bytesPerLine > 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24) &&
                // Rows narrower than a DIB row of the width would be read past their end
                // when the block becomes a bitmap.
                bytesPerLine >= DibStride(width, bits);
  // The descriptor has not yet taken over the palette, so it must be deleted here or it would
  // leak.
  if (!usable) {
    if (info.palette) DeleteObject(info.palette);
    return nullptr;
  }
  image->extensionClass = static_cast<BYTE>(extensionClass);
  image->bytesPerLine = bytesPerLine;
  image->width = width;
  image->height = height;
  image->bitsPerPixel = static_cast<BYTE>(bits);
  // A header without a resolution counts as 300.
  image->xResolution = info.xResolution ? static_cast<int16_t>(info.xResolution) : 300;
  image->palette = info.palette;
  image->valid = 1;

  // Both factors are at most 32767, so the product stays near 1.07 thousand million and fits the
  // 32-bit size field below.
  SIZE_T size = static_cast<SIZE_T>(height) * static_cast<SIZE_T>(bytesPerLine);
  // Zero-filled, so bytes the plug-in does not write have a defined value. Being movable, the
  // block has to be locked before its bytes can be reached.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  // The descriptor was already filled in, so its palette and valid mark are taken back along with
  // the deletion; otherwise it would name a dead handle.
  if (!block) {
    if (info.palette) DeleteObject(info.palette);
    image->palette = nullptr;
    image->valid = 0;
    return nullptr;
  }
  FioImageData data = {};
  data.size = static_cast<uint32_t>(size);
  data.mode = kFioModeMemory;
  data.memory = block;
  readPixels(file.get(), &data, 0);

  if (!keepBottomUp) {
    BYTE* rows = static_cast<BYTE*>(GlobalLock(block));
    if (rows) {
      std::vector<BYTE> swap(bytesPerLine);
      // Rows change places in pairs from the outside in. With a height of 5, rows 0 and 4 and rows
      // 1 and 3 are swapped and row 2 stays, which is why half the height, rounded down, is
      // enough.
      for (int i = 0; i < height / 2; ++i) {
        BYTE* top = rows + static_cast<SIZE_T>(i) * bytesPerLine;
        BYTE* bottom = rows + static_cast<SIZE_T>(height - 1 - i) * bytesPerLine;
        memcpy(swap.data(), top, bytesPerLine);
        memcpy(top, bottom, bytesPerLine);
        memcpy(bottom, swap.data(), bytesPerLine);
      }
      GlobalUnlock(block);
    }
  }
  return block;
}

// The positive height tells GDI that the rows run bottom first, so pixels that were turned over
// must not be described this way.
void FillBitmapInfo(BitmapInfo256* info, int width, int height, int bitsPerPixel, HPALETTE palette) {
  memset(info, 0, sizeof *info);
  info->header.biSize = sizeof(BITMAPINFOHEADER);
  info->header.biWidth = width;
  info->header.biHeight = height;
  info->header.biPlanes = 1;
  info->header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info->header.biCompression = BI_RGB;
  // Entries in the colour table; 24-bit pixels carry their own colour and need none.
  int count = bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
  if (count == 0) return;
  PALETTEENTRY entries[256] = {};
  // A palette from the file wins. Without one, 1-bit pictures become black and white, 4-bit ones
  // use the fixed sixteen colours and 8-bit ones a grey ramp. A palette shorter than the count
  // leaves the rest black.
  if (palette) {
    GetPaletteEntries(palette, 0, count, entries);
  } else if (bitsPerPixel == 1) {
    entries[1] = {255, 255, 255, 0};
  } else if (bitsPerPixel == 4) {
    static const BYTE kFixed[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                       {240, 240, 240}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) entries[i] = {kFixed[i][0], kFixed[i][1], kFixed[i][2], 0};
  } else {
    for (int i = 0; i < 256; ++i) entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }
  // The order changes here: palette entries hold red first, the colour table blue first.
  for (int i = 0; i < count; ++i) info->colors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

// Gives a bitmap in the screen's own format, which the caller must delete. The pixels and palette
// stay the caller's, and the rows must be bottom first.
HBITMAP MakeButtonBitmap(HGLOBAL pixels, const ImageDescriptor& image) {
  if (!pixels) return nullptr;
  BitmapInfo256 info;
  FillBitmapInfo(&info, image.width, image.height, image.bitsPerPixel, image.palette);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return nullptr;
  HPALETTE previous = nullptr;
  if (image.palette) {
    // Realized before the conversion, so that a palette display can map the picture's colours to
    // its own.
    previous = SelectPalette(dc, image.palette, FALSE);
    RealizePalette(dc);
  }
  HBITMAP bitmap = nullptr;
  if (void* bits = GlobalLock(pixels)) {
    bitmap = CreateDIBitmap(dc, &info.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    GlobalUnlock(pixels);
  }
  // The picture's palette has to leave the device context before the caller deletes it.
  if (previous) {
    SelectPalette(dc, previous, FALSE);
    RealizePalette(dc);
  }
  DeleteDC(dc);
  return bitmap;
}
