// Shared by the tests of the preference widgets: the test program's application
// object (recording the message boxes the framework shows), a pixel canvas and
// small file helpers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework.h"

class CPrefsTestApp : public CWinApp {
 public:
  std::vector<std::string> m_boxes;  // texts of the framework's message boxes
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT) override {
    m_boxes.push_back(lpszPrompt != nullptr ? lpszPrompt : "");
    return IDOK;
  }
};

CPrefsTestApp& TheApp();

// Runs the program's messages, idle turns included, for `ms`.
void PumpApp(DWORD ms);

// A 32-bit top-down drawing surface whose pixels can be read back.
class Canvas {
 public:
  Canvas(int cx, int cy, COLORREF crFill);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC Dc() const { return hdc_; }
  CDC* Cdc() const { return CDC::FromHandle(hdc_); }
  COLORREF At(int x, int y) const;

 private:
  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD* bits_ = nullptr;
  int cx_ = 0, cy_ = 0;
};

// Bytes of a file, or of a memory file's whole content.
std::string Slurp(const std::string& path);
bool Spill(const std::string& path, const std::string& bytes);
// "<folder>\<name>" made fresh (any earlier content removed).
std::string FreshFolder(const std::string& name);
