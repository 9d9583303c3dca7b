// What the launcher's tests share: a program folder of the launcher's own inside
// the test's output (settings file, FIODLL with the real BMP plug-in, button
// pictures), BMP files made byte by byte, and the panel created in this process.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "launcher.h"
#include "testkit.h"

namespace launchertest {

inline void Put16(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
inline void Put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

struct BmpLayout {
  int width = 4;
  int height = 3;
  int bits = 24;
  int xPixelsPerMeter = 11811;  // 300 dpi
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::string pixels;             // rows bottom first; zero-filled when short
};

// A BMP file: file header, 40-byte information header, colour table, rows.
inline std::string MakeBmp(const BmpLayout& layout) {
  int stride = (layout.width * layout.bits + 31) / 32 * 4;
  std::string pixels = layout.pixels;
  pixels.resize(static_cast<size_t>(stride) * (layout.height < 0 ? -layout.height : layout.height), '\0');
  uint32_t offset = 14 + 40 + static_cast<uint32_t>(layout.palette.size() * 4);
  std::string out = "BM";
  Put32(out, offset + static_cast<uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(layout.width));
  Put32(out, static_cast<uint32_t>(layout.height));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(layout.bits));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(pixels.size()));
  Put32(out, static_cast<uint32_t>(layout.xPixelsPerMeter));
  Put32(out, static_cast<uint32_t>(layout.xPixelsPerMeter));
  Put32(out, static_cast<uint32_t>(layout.palette.size()));
  Put32(out, 0);
  for (uint32_t rgb : layout.palette) Put32(out, rgb);  // blue, green, red, 0 in file order
  return out + pixels;
}

// A solid 24-bit picture of a button's size.
inline std::string SolidBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  int stride = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += std::string{static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
    row.resize(stride, '\0');
    layout.pixels += row;
  }
  return MakeBmp(layout);
}

// A program folder inside the test's output: FIODLL with the installed BMP plug-in
// and an empty Appinfo; the launcher's globals point at it.
inline std::string PrepareProgramFolder(const std::string& name = "program") {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name);
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "\\FIODLL").c_str(), nullptr);
  CreateDirectoryA((folder + "\\Appinfo").c_str(), nullptr);
  CopyFileA(testkit::JoinPath(testkit::InstallDir(), "FIODLL\\bmpcodec.dll").c_str(),
            (folder + "\\FIODLL\\bmpcodec.DLL").c_str(), FALSE);
  g_launcher.instance = GetModuleHandleA(nullptr);
  g_launcher.panel = nullptr;
  SetProgramPath((folder + "\\Talvowiz.exe").c_str());
  LoadStringA(g_launcher.instance, IDS_CAPTION, g_launcher.caption, sizeof g_launcher.caption);
  return folder;
}

inline std::string ProgramFolder() { return g_launcher.programFolder; }

// The panel as start-up makes it, with the table read from `settings`.
inline HWND CreateTestPanel(const std::string& settings) {
  testkit::WriteFile(g_launcher.settingsPath, settings);
  g_launcher.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  g_launcher.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  g_launcher.pressState = 0;
  g_launcher.hoverSlot = -1;
  g_launcher.shownTip = kNoTip;
  g_launcher.selectedApplication = -1;
  LoadApplicationTable();
  RegisterPanelClasses();
  HWND panel = CreatePanel();
  UpdateWindow(panel);
  return panel;
}

// Sends a mouse message in client coordinates.
inline void Mouse(HWND panel, UINT message, int x, int y) {
  SendMessageA(panel, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

// Waits until `path` holds something.
inline std::string WaitForFile(const std::string& path, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    std::string text = testkit::ReadFile(path);
    if (!text.empty() || GetTickCount() - start > timeoutMs) return text;
    testkit::PumpMessages(50);
  }
}

// A value of the suite's install key, as the setup writes it.
inline void SetInstallValue(const char* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

}  // namespace launchertest
