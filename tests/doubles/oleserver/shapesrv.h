// An in-process OLE server standing in for the programs whose objects a user
// embeds in a document: it serves "shapes", plain rectangles of one colour
// with a natural size (extent) in HIMETRIC. Its objects draw themselves, are
// opened in a window of their own or activated in place in the container's
// window, keep their data in the container's storage and cache a picture of
// themselves there, and tell the container when they change.
//
// Two classes are served: the shape, registered as insertable, and the same
// object under a class registered without the insertable mark (a container
// that loads only insertable classes must show its cached picture instead).
//
// The test hooks below act on the server in the calling process: a test loads
// the DLL that its container loaded (ShapeSrv.dll from the build's bin folder)
// and binds them by name with decltype.
#pragma once
#include <windows.h>
#include <ole2.h>

// {0ED9A0E3-15D5-416B-BA03-ECE885D46337}
inline constexpr CLSID CLSID_SuiteShape = {0x0ed9a0e3, 0x15d5, 0x416b, {0xba, 0x03, 0xec, 0xe8, 0x85, 0xd4, 0x63, 0x37}};
// {CAB6F6DF-A8EB-4102-AE87-5E3E3E6F0604}
inline constexpr CLSID CLSID_SuiteUnlisted = {0xcab6f6df, 0xa8eb, 0x4102, {0xae, 0x87, 0x5e, 0x3e, 0x3e, 0x6f, 0x06, 0x04}};

// The stream of a shape in its storage: the mark, the colour, the extent.
inline constexpr wchar_t kShapeStream[] = L"ShapeData";
inline constexpr DWORD kShapeMark = 0x31504853;  // "SHP1"

// What the last object made (or loaded) is doing, for ShapeServer_State.
enum ShapeState : int {
  kShapeLoaded = 0,     // running, no window
  kShapeOpen = 1,       // shown in its own window
  kShapeInPlace = 2,    // active in place, its window a child of the container's
  kShapeUIActive = 3,   // active in place with the keyboard focus
  kShapeGone = -1       // no object alive
};

extern "C" {
// Objects made since the DLL was loaded (by the class factory, whichever class).
LONG WINAPI ShapeServer_Created();
// Objects alive now.
LONG WINAPI ShapeServer_Alive();
// State, colour, extent and last verb of the newest live object.
int WINAPI ShapeServer_State();
COLORREF WINAPI ShapeServer_Color();
BOOL WINAPI ShapeServer_GetExtent(SIZEL* pExtent);
LONG WINAPI ShapeServer_LastVerb();
// The newest live object's own window (open) or in-place window, or NULL.
HWND WINAPI ShapeServer_Window();
// The user changes the newest live object in the server: a new extent and/or
// colour (0, 0 and CLR_INVALID leave a value alone). The object becomes dirty
// and tells its container that its view changed.
BOOL WINAPI ShapeServer_Change(LONG cx, LONG cy, COLORREF color);
// The in-place object asks its container for a new place (client pixels).
BOOL WINAPI ShapeServer_RequestPosRect(const RECT* pRect);
// The server copies a new shape of the class to the OLE clipboard ("Embed
// Source", "Object Descriptor" and a metafile picture).
BOOL WINAPI ShapeServer_CopyToClipboard(REFCLSID clsid, COLORREF color, LONG cx, LONG cy);
// Registration of both classes under HKEY_CLASSES_ROOT, from where the DLL lies.
HRESULT WINAPI DllRegisterServer();
HRESULT WINAPI DllUnregisterServer();
}
