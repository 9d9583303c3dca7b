// gifcodec.dll: the GIF image file plug-in.
#include <windows.h>

#include "gif_codec.h"

namespace fio {

namespace {
const int kGifSubformats[] = {1536};
}

const PluginTraits kPluginTraits = {
    1536,
    kGifSubformats,
    1,
    {{'G', 'I', 'F'}, 1, 1, 0, 1, 0x07, "gifcodec.dll", 2, 902},
};

}  // namespace fio

extern "C" {

int WINAPI fioNeedSaveOption() { return 1; }
int WINAPI fioNeedReadOption() { return 1; }

// The GIF plug-in has nothing to do for these entries of the common set.
int WINAPI fioSavePalette(HANDLE, HPALETTE) { return 1; }
int WINAPI fioSaveData(HANDLE, const void*, int, int) { return 1; }
int WINAPI fioIsCorrectHeader(const char*) { return 1; }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gif::SetPluginInstance(instance);
  return TRUE;
}
