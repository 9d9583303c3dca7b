// The About box: centred, with its OK button sized by the OK skin picture.
#include <gtest/gtest.h>


#include "dibfixture.h"
#include "dtpapp.h"
#include "skin.h"
#include "testkit.h"

namespace {

struct SeenBox {
  CRect dialog, ok;
  std::string caption;
};

// Runs the About box, measuring it while it is up, and closes it with OK.
SeenBox RunAbout(HGLOBAL hOkPicture, INT_PTR* pResult) {
  SeenBox seen;
  testkit::DialogWatcher watcher([&seen](const testkit::SeenDialog& d) {
    GetWindowRect(d.hwnd, &seen.dialog);
    GetWindowRect(GetDlgItem(d.hwnd, IDOK), &seen.ok);
    seen.caption = d.title;
    return IDOK;
  });
  HGLOBAL skin[kSkinBitmapCount] = {};
  skin[kSkinOk] = hOkPicture;
  CAboutDlg about(skin);
  *pResult = about.DoModal();
  return seen;
}

TEST(AboutBox, OkButtonTakesTheSkinPicturesSize) {
  HGLOBAL ok = LoadDibFile(testkit::JoinPath(testkit::InstallDir(), "OK.BMP").c_str());
  ASSERT_NE(ok, nullptr);
  SIZE picture = {0, 0};
  ASSERT_TRUE(SkinPictureSize(ok, &picture));
  INT_PTR result = 0;
  SeenBox withPicture = RunAbout(ok, &result);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(withPicture.caption, "About Cardwright");
  EXPECT_EQ(withPicture.ok.Width(), picture.cx);
  EXPECT_EQ(withPicture.ok.Height(), picture.cy);
  // Centred on the screen (no owner window here).
  CPoint centre = withPicture.dialog.CenterPoint();
  EXPECT_NEAR(centre.x, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  GlobalFree(ok);

  // Without the picture the button keeps its own size, at the same corner.
  SeenBox plain = RunAbout(nullptr, &result);
  EXPECT_EQ(result, IDOK);
  EXPECT_NE(plain.ok.Size(), withPicture.ok.Size());
  EXPECT_EQ(plain.ok.TopLeft() - plain.dialog.TopLeft(), withPicture.ok.TopLeft() - withPicture.dialog.TopLeft());
}

// The box is drawn over the pattern with its OK button painted from the
// OK pictures, pressed and not.
TEST(AboutBox, IsSkinned) {
  HGLOBAL skin[kSkinBitmapCount] = {};
  skin[kSkinPattern] = SolidDib(4, 4, 0x40A0C0);
  skin[kSkinOk] = SolidDib(30, 16, 0xE04040);
  skin[kSkinOkDown] = SolidDib(30, 16, 0x4040E0);
  CAboutDlg about(skin);
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
  about.ShowWindow(SW_SHOW);
  about.UpdateWindow();
  Pump(100);
  HWND hOk = ::GetDlgItem(about.m_hWnd, IDOK);
  RECT ok = RectIn(hOk, about.m_hWnd);
  shot::Shot s = shot::Capture(about.m_hWnd);
  EXPECT_EQ(s.At(2, 2), 0x40A0C0u);
  EXPECT_EQ(s.At(ok.left + 15, ok.top + 8), 0xE04040u);
  ::SendMessageA(hOk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Pump(30);
  EXPECT_EQ(shot::Capture(about.m_hWnd).At(ok.left + 15, ok.top + 8), 0x4040E0u);
  ::SendMessageA(hOk, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  ::SendMessageA(hOk, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  about.DestroyWindow();
  for (HGLOBAL h : skin)
    if (h != nullptr) GlobalFree(h);
}

}  // namespace
