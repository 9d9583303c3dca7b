#include "viewmath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor_res.h"
#include "suite/switches.h"

float FitZoom(int clientW, int clientH, int pageW, int pageH, int dpiX, int dpiY) {
  if (pageW <= 0 || pageH <= 0 || dpiX <= 0 || dpiY <= 0) return 1.0f;
  double rx = (double)clientW * 100.0 / pageW / dpiX;
  double ry = (double)clientH * 100.0 / pageH / dpiY;
  double zoom = rx < ry ? rx : ry;
  if (!(zoom >= kMinZoom)) zoom = kMinZoom;  // also catches NaN
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  return (float)zoom;
}

BOOL PageNeedsFit(int clientW, int clientH, int pageW, int pageH, int dpiX, int dpiY) {
  if (pageW <= 0 || pageH <= 0 || dpiX <= 0 || dpiY <= 0) return FALSE;
  double rx = (double)clientW * 100.0 / pageW / dpiX;
  double ry = (double)clientH * 100.0 / pageH / dpiY;
  return (rx < ry ? rx : ry) < 1.0;
}

int ZoomedDpi(int dpi, float zoom) {
  int n = (int)(dpi * zoom);
  return n > 0 ? n : 1;
}

ScrollSizes PageScrollSizes(int pageW, int pageH, int dpiX, int dpiY, float zoom) {
  ScrollSizes s;
  int w = pageW > 0 ? pageW : 0, h = pageH > 0 ? pageH : 0;
  s.total = CSize(MulDiv(w, ZoomedDpi(dpiX, zoom), 100), MulDiv(h, ZoomedDpi(dpiY, zoom), 100));
  s.page = CSize(s.total.cx / 4, s.total.cy / 4);
  s.line = CSize(s.total.cx / 16, s.total.cy / 16);
  return s;
}

int CentringOffset(int clientExtent, int pageExtent) {
  return clientExtent > pageExtent ? -((clientExtent - pageExtent) / 2) : 0;
}

CString TitleWithModeWord(const CString& title, const CString& word, const CString& cardWord) {
  if (word == cardWord) return title;
  // The frame title is the part after the last " - ": whatever comes before it
  // is the document's own name and stays as it is.
  std::string text = (LPCSTR)title;
  size_t at = text.rfind(" - ");
  if (at == std::string::npos) return title;
  return CString(text.substr(0, at + 3).c_str()) + word;
}

UINT ModeWordId(int nMode) {
  switch (nMode) {
    case 1: return IDS_MODE_CALENDAR;
    case 2: return IDS_MODE_STICKER;
    case 3: return IDS_MODE_POSTER;
    default: return IDS_MODE_CARD;
  }
}

int KindForMode(int nMode) {
  switch (nMode) {
    case 1: return 5;
    case 2: return 7;
    case 3: return 1;
    default: return 2;
  }
}

int ModeForKind(int nKind) {
  switch (nKind) {
    case 1: return 3;
    case 2: return 0;
    case 5: return 1;
    case 7: return 2;
    default: return -1;
  }
}

CommandLineSwitches ReadCommandLineSwitches(const char* lpszCommandLine) {
  suite::EditorSwitches read = suite::ReadEditorSwitches(lpszCommandLine != nullptr ? lpszCommandLine : "");
  CommandLineSwitches result;
  result.bSwitches = read.hasSwitch;
  result.bModeSet = read.modeSet;
  if (read.modeSet) result.nMode = (int)read.mode;
  if (read.listSet) result.strListFile = read.listPath.c_str();
  return result;
}

CString CommandLinePath(const char* lpszCommandLine) {
  CString path = lpszCommandLine != nullptr ? lpszCommandLine : "";
  path.TrimLeft(' ');
  path.TrimRight(' ');
  int n = path.GetLength();
  if (n >= 2 && path[0] == '"' && path[n - 1] == '"' && path.Mid(1, n - 2).Find('"') < 0) path = path.Mid(1, n - 2);
  return path;
}
