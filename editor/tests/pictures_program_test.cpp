// Pictures in the installed cardmain: a card holding an imported picture
// turned by a quarter, opened from the command line, is shown as the picture
// file turned that way (check_rotation.py compares the view with ImageMagick's
// rotation of the file).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "drawimage.h"
#include "dtpdoc.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";
using editortest::CloseAndWait;

struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardpics", "pics", true) {}
};

// A 24-bit BMP file of the pixels (0x00RRGGBB, rows from the top).
std::string BmpOf(int width, int height, const std::vector<DWORD>& pixels) {
  const int stride = (width * 3 + 3) & ~3;
  std::string s(54 + (size_t)stride * height, '\0');
  auto put32 = [&s](size_t at, unsigned v) {
    for (int i = 0; i < 4; i++) s[at + i] = (char)(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, (unsigned)s.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (unsigned)width);
  put32(22, (unsigned)height);
  s[26] = 1;
  s[28] = 24;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      DWORD p = pixels[(size_t)y * width + x];
      size_t at = 54 + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
      s[at] = (char)(p & 0xFF);
      s[at + 1] = (char)((p >> 8) & 0xFF);
      s[at + 2] = (char)((p >> 16) & 0xFF);
    }
  return s;
}

// Four coloured quarters with a black mark in the top-left one and a white one
// in the bottom-right one, so every turn and flip looks different.
DWORD Quarters(int x, int y) {
  if (x >= 20 && x < 60 && y >= 20 && y < 50) return 0x000000;
  if (x >= 240 && x < 280 && y >= 150 && y < 180) return 0xFFFFFF;
  if (y < 100) return x < 150 ? 0xFF0000 : 0x00C000;
  return x < 150 ? 0x0000FF : 0xFFD000;
}

bool Saturated(DWORD p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return hi - lo > 150;
}

TEST(CardmainPictures, AQuarterTurnShowsTheFileTurnedThatWay) {
  Installed app;
  const std::string source = testkit::JoinPath(testkit::TestOut(), "quarters.bmp");
  std::vector<DWORD> pixels;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++) pixels.push_back(Quarters(x, y));
  ASSERT_TRUE(testkit::WriteFile(source, BmpOf(300, 200, pixels)));

  // A card whose one page holds the picture turned by 90 degrees.
  const std::string card = testkit::JoinPath(testkit::TestOut(), "turned.crd");
  {
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_nKind = 2;
    doc.m_nPageWidth = 1169;
    doc.m_nPageHeight = 827;
    CDtpPage* page = new CDtpPage(1169, 827, CPoint(0, 0), FALSE);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
    CRect frame(100, 100, 400, 300);
    CDrawImage* picture = new CDrawImage(&frame, FALSE, 0);
    picture->m_strName = source.c_str();
    picture->m_nFrameKind = kFrameImport;
    picture->m_nAngle = 90;
    page->AddObject(picture);
    ASSERT_TRUE(doc.OnSaveDocument(card.c_str()));
  }

  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe, card));
  HWND window = program.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  HWND view = GetDlgItem(window, 0xE900);
  ASSERT_NE(view, nullptr);
  // Wait for the picture to be painted: the bounding box of its colours.
  shot::Shot s;
  int left = 0, top = 0, right = -1, bottom = -1;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(100)) {
    s = shot::Capture(view);
    left = s.cx, top = s.cy, right = -1, bottom = -1;
    for (int y = 0; y < s.cy; y++)
      for (int x = 0; x < s.cx; x++)
        if (Saturated(s.At(x, y))) {
          if (x < left) left = x;
          if (x > right) right = x;
          if (y < top) top = y;
          if (y > bottom) bottom = y;
        }
    if (right > left + 50 && bottom > top + 50) break;
  }
  ASSERT_GT(right, left + 50);
  ASSERT_GT(bottom, top + 50);
  // Turned, the 300 x 200 picture stands upright: taller than wide.
  const int width = right - left + 1, height = bottom - top + 1;
  EXPECT_NEAR((double)height / width, 1.5, 0.05);
  std::vector<DWORD> crop;
  for (int y = top; y <= bottom; y++)
    for (int x = left; x <= right; x++) crop.push_back(s.At(x, y));
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "view_turned.bmp"), BmpOf(width, height, crop)));
  EXPECT_EQ(CloseAndWait(program), 0u);
}

}  // namespace
