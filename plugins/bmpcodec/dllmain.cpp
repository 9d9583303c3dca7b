// bmpcodec.dll: the BMP image file plug-in.
#include <windows.h>

#include "fio_common.h"

namespace fio {

namespace {
const int kBmpSubformats[] = {256, 257};
}

const PluginTraits kPluginTraits = {
    257,
    kBmpSubformats,
    2,
    {{'B', 'M', 'P'}, 1, 1, 0, 0, 0x3F, "bmpcodec.dll", 2, 900},
};

}  // namespace fio

extern "C" {

// Also exported as fioNeedReadOption: the BMP plug-in has no options either way.
int WINAPI fioNeedSaveOption() { return 0; }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
