// The font family list: which families become faces, their order, the sizes of
// their styles, and the face and size combo boxes of the font dialogs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fontlist.h"

namespace {

// One family or style as the enumerator reports it.
struct FakeFont {
  std::string name;
  DWORD type;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE, 0 for vector, ...
  BYTE charSet = ANSI_CHARSET;
  LONG weight = FW_NORMAL;
  BYTE italic = 0;
  LONG cellHeight = 0;  // raster styles
  LONG internalLeading = 0;
};

// Families and their styles from tables, at 96 pixels per inch.
struct FakeFonts : CFontEnumerator {
  std::vector<FakeFont> families;
  std::map<std::string, std::vector<FakeFont>> styles;
  std::string failOn;  // the family whose style enumeration fails ("*" the family list)
  std::vector<std::string> asked;

  int EnumFamilies(LPCSTR lpszFamily, FONTENUMPROCA lpProc, LPARAM lParam) override {
    asked.push_back(lpszFamily ? lpszFamily : "*");
    if (failOn == asked.back()) return 0;
    const std::vector<FakeFont>& list = lpszFamily ? styles[lpszFamily] : families;
    int result = 1;
    for (const FakeFont& font : list) {
      LOGFONTA lf = {};
      lstrcpynA(lf.lfFaceName, font.name.c_str(), LF_FACESIZE);
      lf.lfCharSet = font.charSet;
      lf.lfWeight = font.weight;
      lf.lfItalic = font.italic;
      lf.lfHeight = font.cellHeight ? font.cellHeight : 16;
      lf.lfWidth = 7;
      lf.lfOutPrecision = font.type == TRUETYPE_FONTTYPE ? OUT_TT_PRECIS : OUT_STROKE_PRECIS;
      lf.lfPitchAndFamily = font.type == RASTER_FONTTYPE ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
      TEXTMETRICA tm = {};
      tm.tmHeight = font.cellHeight;
      tm.tmInternalLeading = font.internalLeading;
      result = lpProc(&lf, &tm, font.type, lParam);
      if (result == 0) break;
    }
    return result;
  }
  int PixelsPerInch() override { return 96; }
};

std::vector<std::string> FaceNames(const CFontList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetSize(); i++) names.push_back(list.GetFace(i)->m_szName);
  return names;
}

std::vector<int> Sizes(const CFontFace* face) {
  std::vector<int> sizes;
  for (int i = 0; i < face->GetSizeCount(); i++) sizes.push_back(face->GetSize(i)->m_nSize);
  return sizes;
}

const std::vector<int> kStandard = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 36, 40, 48, 72};

// A family table with every kind the list must tell apart.
FakeFonts MixedFonts() {
  FakeFonts fonts;
  fonts.families = {
      {"Zeta Sans", TRUETYPE_FONTTYPE},
      {"Courier", RASTER_FONTTYPE},
      {"Alpha", TRUETYPE_FONTTYPE},
      {"Modern", 0},
      {"Printer Gothic", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE},
      {"alpha", TRUETYPE_FONTTYPE},
      {"Ming Big5", TRUETYPE_FONTTYPE, CHINESEBIG5_CHARSET},
      {"Beta", TRUETYPE_FONTTYPE},
      {"Alpha", TRUETYPE_FONTTYPE, GREEK_CHARSET},  // Wine names a family once per character set
  };
  // Four TrueType styles: every size comes once, from the first (regular) style.
  fonts.styles["Alpha"] = {{"Alpha", TRUETYPE_FONTTYPE, ANSI_CHARSET, FW_NORMAL, 0},
                           {"Alpha", TRUETYPE_FONTTYPE, ANSI_CHARSET, FW_BOLD, 0},
                           {"Alpha", TRUETYPE_FONTTYPE, ANSI_CHARSET, FW_NORMAL, 1},
                           {"Alpha", TRUETYPE_FONTTYPE, ANSI_CHARSET, FW_BOLD, 1}};
  // Raster styles sharing the name come first: 20 px is 15 pt (a size of its
  // own), 16 px less 0 leading is 12 pt (taken before the TrueType 12).
  fonts.styles["Zeta Sans"] = {{"Zeta Sans", RASTER_FONTTYPE, ANSI_CHARSET, FW_NORMAL, 0, 23, 3},
                               {"Zeta Sans", RASTER_FONTTYPE, ANSI_CHARSET, FW_NORMAL, 0, 16, 0},
                               {"Zeta Sans", TRUETYPE_FONTTYPE}};
  fonts.styles["Beta"] = {{"Beta", 0}};  // a style of type 0 scales like TrueType
  fonts.styles["alpha"] = {{"alpha", TRUETYPE_FONTTYPE}};
  fonts.styles["Ming Big5"] = {{"Ming Big5", TRUETYPE_FONTTYPE, CHINESEBIG5_CHARSET}};
  return fonts;
}

TEST(FontListTest, KeepsOnlyTrueTypeFamiliesInByteOrder) {
  FakeFonts fonts = MixedFonts();
  CFontList list(fonts);
  EXPECT_EQ(FaceNames(list), (std::vector<std::string>{"Alpha", "Beta", "Ming Big5", "Zeta Sans", "alpha"}));
  for (int i = 0; i < list.GetSize(); i++) EXPECT_EQ(list.GetFace(i)->m_nFontType, TRUETYPE_FONTTYPE);
  EXPECT_EQ(list.FindFace("Ming Big5")->m_nCharSet, CHINESEBIG5_CHARSET);
  EXPECT_EQ(list.FindFace("Alpha")->m_nCharSet, ANSI_CHARSET);
  EXPECT_EQ(list.FindFace("Courier"), nullptr);
  EXPECT_EQ(list.FindFace("Modern"), nullptr);
  EXPECT_EQ(list.FindFace("Printer Gothic"), nullptr);
}

TEST(FontListTest, SizesComeOnceInAscendingOrderFromTheFirstStyle) {
  FakeFonts fonts = MixedFonts();
  CFontList list(fonts);

  const CFontFace* alpha = list.FindFace("Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(Sizes(alpha), kStandard);
  for (int i = 0; i < alpha->GetSizeCount(); i++) {
    const CFontSize* size = alpha->GetSize(i);
    EXPECT_EQ(size->m_lf.lfHeight, -size->m_nSize);
    EXPECT_EQ(size->m_lf.lfWidth, 0);
    EXPECT_EQ(size->m_lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(size->m_lf.lfItalic, 0);
    EXPECT_STREQ(size->m_lf.lfFaceName, "Alpha");
  }
  EXPECT_EQ(Sizes(list.FindFace("Beta")), kStandard);

  const CFontFace* zeta = list.FindFace("Zeta Sans");
  std::vector<int> zetaSizes = kStandard;
  zetaSizes.insert(zetaSizes.begin() + 6, 15);
  EXPECT_EQ(Sizes(zeta), zetaSizes);
  // The raster styles keep their own LOGFONT.
  EXPECT_EQ(zeta->FindSize(15)->m_lf.lfHeight, 23);
  EXPECT_EQ(zeta->FindSize(12)->m_lf.lfHeight, 16);
  EXPECT_EQ(zeta->FindSize(12)->m_lf.lfOutPrecision, OUT_STROKE_PRECIS);
  EXPECT_EQ(zeta->FindSize(14)->m_lf.lfHeight, -14);
}

TEST(FontListTest, AFailedEnumerationEndsTheBuild) {
  FakeFonts noFamilies = MixedFonts();
  noFamilies.failOn = "*";
  EXPECT_EQ(CFontList(noFamilies).GetSize(), 0);

  FakeFonts stylesFail = MixedFonts();
  stylesFail.failOn = "Ming Big5";
  CFontList list(stylesFail);
  ASSERT_EQ(list.GetSize(), 5);
  EXPECT_EQ(list.FindFace("Alpha")->GetSizeCount(), 19);
  EXPECT_EQ(list.FindFace("Zeta Sans")->GetSizeCount(), 0);
  EXPECT_EQ(stylesFail.asked, (std::vector<std::string>{"*", "Alpha", "Beta", "Ming Big5"}));
}

TEST(FontListTest, TheDisplayOffersTrueTypeFacesOnly) {
  CFontList list;
  ASSERT_GT(list.GetSize(), 0);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  for (int i = 0; i < list.GetSize(); i++) {
    const CFontFace* face = list.GetFace(i);
    if (i > 0) {
      EXPECT_LE(strcmp(list.GetFace(i - 1)->m_szName, face->m_szName), 0) << face->m_szName;
    }
    ASSERT_NE(face->FindSize(12), nullptr) << face->m_szName;
    for (int j = 1; j < face->GetSizeCount(); j++) EXPECT_LT(face->GetSize(j - 1)->m_nSize, face->GetSize(j)->m_nSize);
    // Every face shows at its sizes: a font made from a size's LOGFONT is that face.
    HFONT font = CreateFontIndirectA(&face->FindSize(12)->m_lf);
    HGDIOBJ old = SelectObject(ic, font);
    char shown[LF_FACESIZE] = "";
    GetTextFaceA(ic, LF_FACESIZE, shown);
    EXPECT_STREQ(shown, face->m_szName);
    SelectObject(ic, old);
    DeleteObject(font);
  }
  DeleteDC(ic);
  // The installed TrueType faces are there, each once; the raster "System" is not.
  EXPECT_NE(list.FindFace("Liberation Sans"), nullptr);
  for (int i = 1; i < list.GetSize(); i++) EXPECT_STRNE(list.GetFace(i - 1)->m_szName, list.GetFace(i)->m_szName);
  EXPECT_EQ(list.FindFace("System"), nullptr);
  EXPECT_EQ(list.FindFace("Fixedsys"), nullptr);
}

// Two combo boxes in a hidden window, as a font dialog holds them.
struct ComboPair : ::testing::Test {
  void SetUp() override {
    parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    face.Attach(CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 150, 200, parent,
                              (HMENU)1, nullptr, nullptr));
    size.Attach(CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWN | WS_VSCROLL, 150, 0, 80, 200, parent,
                              (HMENU)2, nullptr, nullptr));
  }
  void TearDown() override {
    face.Detach();
    size.Detach();
    DestroyWindow(parent);
  }
  void SelectFace(const char* name) { face.SetCurSel(face.FindStringExact(-1, name)); }
  std::string SizeText() {
    CString text;
    size.GetWindowText(text);
    return static_cast<LPCSTR>(text);
  }

  HWND parent = nullptr;
  CComboBox face;
  CComboBox size;
};

// Two faces: "Odd" with sizes 12 and 14 only (raster styles), "Big5" with the standard sizes.
FakeFonts ComboFonts() {
  FakeFonts fonts;
  fonts.families = {{"Odd", TRUETYPE_FONTTYPE}, {"Big5 Ming", TRUETYPE_FONTTYPE, CHINESEBIG5_CHARSET}};
  fonts.styles["Odd"] = {{"Odd", RASTER_FONTTYPE, SHIFTJIS_CHARSET, FW_NORMAL, 0, 16, 0},
                         {"Odd", RASTER_FONTTYPE, ANSI_CHARSET, FW_NORMAL, 0, 20, 1}};
  fonts.styles["Big5 Ming"] = {{"Big5 Ming", TRUETYPE_FONTTYPE, CHINESEBIG5_CHARSET}};
  return fonts;
}

TEST_F(ComboPair, FaceComboListsFacesOrOnlyBig5Faces) {
  FakeFonts fonts = ComboFonts();
  CFontList list(fonts);
  face.AddString("stale");
  list.FillFaceCombo(&face, FALSE);
  ASSERT_EQ(face.GetCount(), 2);
  CString text;
  face.GetLBText(0, text);
  EXPECT_STREQ(text, "Big5 Ming");
  face.GetLBText(1, text);
  EXPECT_STREQ(text, "Odd");
  list.FillFaceCombo(&face, TRUE);
  ASSERT_EQ(face.GetCount(), 1);
  face.GetLBText(0, text);
  EXPECT_STREQ(text, "Big5 Ming");
}

TEST_F(ComboPair, SizeComboSelectsTheLastSizeNotAboveTheCurrentOne) {
  FakeFonts fonts = ComboFonts();
  CFontList list(fonts);
  list.FillFaceCombo(&face, FALSE);
  SelectFace("Odd");
  ASSERT_EQ(Sizes(list.FindFace("Odd")), (std::vector<int>{12, 14}));

  struct Case {
    const char* current;
    const char* selected;
  } cases[] = {{"13", "12"}, {"6", "12"}, {"14", "14"}, {"99", "14"}, {"", "12"}, {"abc", "12"}};
  for (const Case& c : cases) {
    size.SetWindowText(c.current);
    LOGFONTA lf = {};
    lf.lfHeight = -77;
    list.FillSizeCombo(&face, &size, &lf);
    EXPECT_EQ(size.GetCount(), 2) << c.current;
    EXPECT_EQ(SizeText(), c.selected) << c.current;
    EXPECT_STREQ(lf.lfFaceName, "Odd");
    EXPECT_EQ(lf.lfHeight, -77);  // only face, character set, precision and pitch change
    EXPECT_EQ(lf.lfCharSet, strcmp(c.selected, "12") == 0 ? SHIFTJIS_CHARSET : ANSI_CHARSET) << c.current;
    EXPECT_EQ(lf.lfOutPrecision, OUT_STROKE_PRECIS);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
  }
}

TEST_F(ComboPair, NothingHappensWithoutASelectedFace) {
  FakeFonts fonts = ComboFonts();
  CFontList list(fonts);
  list.FillFaceCombo(&face, FALSE);
  size.AddString("10");
  size.SetWindowText("10");
  LOGFONTA lf = {};
  list.FillSizeCombo(&face, &size, &lf);
  EXPECT_EQ(size.GetCount(), 1);
  EXPECT_STREQ(lf.lfFaceName, "");
  int height = 5;
  list.GetSelectedHeight(&face, &size, &height);
  EXPECT_EQ(height, 5);
}

TEST_F(ComboPair, SelectedHeightComesFromTheFaceSize) {
  FakeFonts fonts = ComboFonts();
  CFontList list(fonts);
  list.FillFaceCombo(&face, FALSE);
  SelectFace("Big5 Ming");
  int height = 5;
  size.SetWindowText("18");
  list.GetSelectedHeight(&face, &size, &height);
  EXPECT_EQ(height, -18);
  size.SetWindowText("13");  // not a size of this face: untouched
  list.GetSelectedHeight(&face, &size, &height);
  EXPECT_EQ(height, -18);
  SelectFace("Odd");
  size.SetWindowText("14");  // a raster size answers its own LOGFONT's height
  list.GetSelectedHeight(&face, &size, &height);
  EXPECT_EQ(height, 20);
}

}  // namespace
