// Shared by the tests of the preference widgets: the framework tests' application
// object (TheApp, PumpApp: it records the message boxes the framework shows while
// m_bRecordBoxes is set), a pixel canvas and small file helpers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework.h"
#include "wnd_testkit.h"

// The application object, recording (and answering OK to) the framework's message boxes.
CToyApp& RecordingApp();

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
