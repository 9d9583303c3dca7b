// The tiled skin on a real dialog, read back off the screen: the pattern
// behind the labels, the system colours of edit boxes, the push buttons sized
// and painted from their pictures, pressed and released, and missing or broken
// pictures.
#include <gtest/gtest.h>

#include "dibfixture.h"
#include "skin.h"
#include "skintest_res.h"

namespace {

constexpr DWORD kTileA = 0xC0A040, kTileB = 0x3060C0;
constexpr DWORD kOkFace = 0xE02020, kOkDown = 0x2020E0, kCancelFace = 0x20C020;
constexpr int kTile = 8;

DWORD TileAt(int x, int y) { return ((x % kTile) / 4 + (y % kTile) / 4) % 2 != 0 ? kTileB : kTileA; }

class CCountingList : public CListBox {
 public:
  int m_nDrawn = 0;
  void DrawItem(LPDRAWITEMSTRUCT lpDis) override {
    m_nDrawn++;
    ::FillRect(lpDis->hDC, &lpDis->rcItem, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMis) override { lpMis->itemHeight = 14; }
};

class CSkinTestDlg : public CSkinDialog {
 public:
  explicit CSkinTestDlg(const HGLOBAL* pSkin) : CSkinDialog(IDD_SKIN_TEST, kOkCancelHelpButtons, 3, pSkin) {}
  BOOL OnInitDialog() override {
    CSkinDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    for (const char* s : {"one", "two", "three"}) m_list.AddString(s);
    return TRUE;
  }
  void OnOK() override { m_nOk++; }
  void OnCancel() override {}
  CCountingList m_list;
  int m_nOk = 0;
};

// The skin pictures of one case; freed with it.
struct Skin {
  HGLOBAL pictures[32] = {};
  ~Skin() {
    for (HGLOBAL h : pictures)
      if (h != nullptr) GlobalFree(h);
  }
};

void FullSkin(Skin* skin) {
  skin->pictures[kSkinPattern] = MakeDib(kTile, kTile, TileAt);
  skin->pictures[kSkinOk] = SolidDib(40, 20, kOkFace);
  skin->pictures[kSkinOkDown] = SolidDib(40, 20, kOkDown);
  skin->pictures[kSkinCancel] = SolidDib(44, 22, kCancelFace);
  skin->pictures[kSkinCancelDown] = SolidDib(44, 22, kOkDown);
}

// The dialog, up on the screen and painted.
struct ShownDialog {
  CSkinTestDlg dlg;
  explicit ShownDialog(const HGLOBAL* pSkin) : dlg(pSkin) {
    dlg.Create(IDD_SKIN_TEST);
    ::SetWindowPos(dlg.m_hWnd, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    Pump(150);
  }
  ~ShownDialog() { dlg.DestroyWindow(); }
  HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
  RECT TemplateRect(int l, int t, int r, int b) const {
    RECT rect = {l, t, r, b};
    ::MapDialogRect(dlg.m_hWnd, &rect);
    return rect;
  }
};

// Share of the pixels of `r` (client pixels of the shot) that show the tiles.
double TileShare(const shot::Shot& s, const RECT& r) {
  int tiles = 0, all = 0;
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++, all++) tiles += s.At(x, y) == TileAt(x, y);
  return all != 0 ? (double)tiles / all : 0;
}

bool AllOf(const shot::Shot& s, const RECT& r, DWORD colour) {
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++)
      if (s.At(x, y) != colour) return false;
  return true;
}

TEST(DialogSkin, TilesTheDialogAndShowsItThroughLabelsButNotEditBoxes) {
  Skin skin;
  FullSkin(&skin);
  ShownDialog shown(skin.pictures);
  shot::Shot s = shot::Capture(shown.dlg.m_hWnd);
  ASSERT_GT(s.cx, 100);

  // Open background: the tile from the client origin.
  RECT open = {s.cx / 2, s.cy - 30, s.cx / 2 + 20, s.cy - 20};
  RECT check = RectIn(shown.Item(IDC_CHECK), shown.dlg.m_hWnd);
  EXPECT_EQ(TileShare(s, open), 1.0);
  EXPECT_EQ(s.At(0, 0), TileAt(0, 0));
  EXPECT_EQ(s.At(5, 1), TileAt(5, 1));

  // A label, a check box and a group box are drawn without a face of their own.
  RECT label = RectIn(shown.Item(IDC_LABEL), shown.dlg.m_hWnd);
  RECT group = RectIn(shown.Item(IDC_GROUP), shown.dlg.m_hWnd);
  EXPECT_GT(TileShare(s, label), 0.6);
  EXPECT_LT(TileShare(s, label), 1.0);  // the text is there too
  EXPECT_GT(TileShare(s, check), 0.5);
  EXPECT_GT(TileShare(s, group), 0.6);

  // An edit box keeps the system's window colour.
  RECT edit = RectIn(shown.Item(IDC_EDIT), shown.dlg.m_hWnd);
  RECT inside = {edit.left + 4, edit.top + 4, edit.left + 8, edit.bottom - 4};
  EXPECT_TRUE(AllOf(s, inside, 0xFFFFFF & ::GetSysColor(COLOR_WINDOW)));

  // The owner-drawn list still draws its own items.
  EXPECT_GT(shown.dlg.m_list.m_nDrawn, 0);
}

TEST(DialogSkin, PushButtonsTakeThePictureSizeAndShowThePressedPictureWhileHeld) {
  Skin skin;
  FullSkin(&skin);
  ShownDialog shown(skin.pictures);
  RECT templ = shown.TemplateRect(8, 100, 58, 114);
  RECT ok = RectIn(shown.Item(IDOK), shown.dlg.m_hWnd);
  EXPECT_EQ(ok.left, templ.left);
  EXPECT_EQ(ok.top, templ.top);
  EXPECT_EQ(ok.right - ok.left, 40);
  EXPECT_EQ(ok.bottom - ok.top, 20);
  EXPECT_TRUE(EqualRect(&ok, &shown.dlg.m_rcButton[0]));
  RECT cancel = RectIn(shown.Item(IDCANCEL), shown.dlg.m_hWnd);
  EXPECT_EQ(cancel.right - cancel.left, 44);

  shot::Shot s = shot::Capture(shown.dlg.m_hWnd);
  EXPECT_TRUE(AllOf(s, ok, kOkFace));
  EXPECT_TRUE(AllOf(s, cancel, kCancelFace));
  // Help is in the dialog's list but has no pictures: template size, left blank.
  RECT help = RectIn(shown.Item(57670), shown.dlg.m_hWnd);
  RECT helpTempl = shown.TemplateRect(132, 100, 182, 114);
  EXPECT_TRUE(EqualRect(&help, &helpTempl));
  EXPECT_EQ(TileShare(s, help), 1.0);

  // Held down: the pressed picture; dragged off: the face again; let go off the
  // button: no click.
  HWND hOk = shown.Item(IDOK);
  ::SendMessageA(hOk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Pump(30);
  EXPECT_TRUE(AllOf(shot::Capture(shown.dlg.m_hWnd), ok, kOkDown));
  ::SendMessageA(hOk, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
  Pump(30);
  EXPECT_TRUE(AllOf(shot::Capture(shown.dlg.m_hWnd), ok, kOkFace));
  ::SendMessageA(hOk, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
  Pump(50);
  EXPECT_TRUE(AllOf(shot::Capture(shown.dlg.m_hWnd), ok, kOkFace));
  EXPECT_EQ(shown.dlg.m_nOk, 0);

  // A click on the picture is the button's command.
  ::SendMessageA(hOk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  ::SendMessageA(hOk, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  Pump(50);
  EXPECT_EQ(shown.dlg.m_nOk, 1);
}

// Missing and broken pictures: the dialog is drawn without them.
TEST(DialogSkin, MissingOrBrokenPicturesLeaveTheirPartOut) {
  struct Case {
    const char* name;
    bool pattern, okFace, junkFaces;
  } cases[] = {
      {"no pictures at all", false, false, false},
      {"OK face missing, Cancel there", true, false, false},
      {"blocks that are no bitmaps", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Skin skin;
    FullSkin(&skin);
    if (!c.pattern) {
      GlobalFree(skin.pictures[kSkinPattern]);
      skin.pictures[kSkinPattern] = nullptr;
    }
    if (!c.okFace) {
      GlobalFree(skin.pictures[kSkinOk]);
      skin.pictures[kSkinOk] = c.junkFaces ? JunkBlock() : nullptr;
    }
    if (c.junkFaces) {
      GlobalFree(skin.pictures[kSkinCancel]);
      skin.pictures[kSkinCancel] = JunkBlock();
      GlobalFree(skin.pictures[kSkinCancelDown]);
      skin.pictures[kSkinCancelDown] = JunkBlock();
    }
    if (!c.pattern && !c.okFace) {
      for (HGLOBAL& h : skin.pictures)
        if (h != nullptr) {
          GlobalFree(h);
          h = nullptr;
        }
    }
    ShownDialog shown(skin.pictures);
    RECT ok = RectIn(shown.Item(IDOK), shown.dlg.m_hWnd);
    RECT templ = shown.TemplateRect(8, 100, 58, 114);
    EXPECT_TRUE(EqualRect(&ok, &templ));
    shot::Shot s = shot::Capture(shown.dlg.m_hWnd);
    ::SendMessageA(shown.Item(IDOK), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(shown.Item(IDOK), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump(30);
    EXPECT_EQ(shown.dlg.m_nOk, 1);  // still a working button
    RECT cancel = RectIn(shown.Item(IDCANCEL), shown.dlg.m_hWnd);
    if (c.pattern && !c.junkFaces) {
      EXPECT_EQ(TileShare(s, ok), 1.0);  // blank over the tiles
      EXPECT_EQ(cancel.right - cancel.left, 44);
      EXPECT_TRUE(AllOf(s, cancel, kCancelFace));
    } else {
      RECT cancelTempl = shown.TemplateRect(70, 100, 120, 114);
      EXPECT_TRUE(EqualRect(&cancel, &cancelTempl));
    }
    if (!c.pattern) {
      EXPECT_EQ(TileShare(s, {0, 0, 20, 20}), 0.0);
    }
  }
}

TEST(DialogSkin, WithoutAnEditorApplicationThereAreNoPicturesOrPalette) {
  EXPECT_EQ(AppSkinPicture(kSkinPattern), nullptr);
  EXPECT_EQ(AppSkinPicture(kSkinOk), nullptr);
  EXPECT_EQ(SkinPalette(), nullptr);
  EXPECT_FALSE(SkinQueryNewPalette(CWnd::FromHandle(::GetDesktopWindow())));
}

}  // namespace
