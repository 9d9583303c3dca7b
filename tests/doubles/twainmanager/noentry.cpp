// A TWAIN_32.DLL that loads but has no DSM_Entry.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI NotTheManagerEntry() { return 0; }
