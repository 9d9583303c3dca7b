// The skinned dialogs of the installed cardmain with the kit's button
// pictures: a skinned push button takes its picture's size, keeping its
// top-left corner, so every template must leave it room. Each one must stay
// inside its dialog and clear of every other control of the template (shown
// or kept for another mode).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caldlgs_res.h"
#include "dlgres.h"
#include "dtpapp_res.h"
#include "fileprint_res.h"
#include "graphprop_res.h"
#include "stickerdlg_res.h"
#include "tabledlg_res.h"
#include "testkit.h"

// Rectangles in failure messages.
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

struct Skinned {
  UINT nID;
  const char* picture;  // its normal picture in the kit
};

struct SkinnedDialog {
  UINT nTemplate;
  const char* name;
  std::vector<Skinned> buttons;
};

const std::vector<SkinnedDialog> kDialogs = {
    {IDD_TEXT, "Text", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_CAPTION, "Caption", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_GRAPH_PROPERTY, "Frame Attribute", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}, {IDC_GP_HELP, "HELP"}}},
    {IDD_YEAR_MONTH, "Year/Month", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_CALENDAR_ATTR, "Calendar Attribute", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_PLANNER, "Planner Calendar", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}, {IDC_PL_ATTRIBUTES, "CALATTR"}}},
    {IDD_TABLE_SETTING, "Table Setting", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}, {IDC_TABLE_FONT, "FONT"}}},
    {IDD_FONT_SETTING, "Font Setting", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_EDIT_ITEM, "Edit Item", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_STYLE_NAME, "Style Name", {{IDOK, "OK"}, {IDCANCEL, "CANCEL"}}},
    {IDD_ABOUTBOX, "About", {{IDOK, "OK"}}},
    {IDD_PRINT_OPTION, "Print Option", {{IDOK, "OK"}, {IDC_PRINT_NOW, "PRINT"}}},
};

// Width and height of a BMP file's picture; {0, 0} when it is no BMP file.
SIZE PictureSize(const std::string& name) {
  std::string bytes = testkit::ReadFile(testkit::JoinPath(testkit::InstallDir(), name + ".BMP"));
  SIZE size = {0, 0};
  if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return size;
  auto at = [&bytes](size_t i) {
    return (LONG)((unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2] << 16 |
                  (unsigned)(unsigned char)bytes[i + 3] << 24);
  };
  size.cx = at(18);
  size.cy = at(22) < 0 ? -at(22) : at(22);
  return size;
}

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

RECT ClientRectOf(HWND child, HWND dialog) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST(CardmainKit, SkinnedButtonsSizedToTheirPicturesFitTheirDialogs) {
  const std::string exe = testkit::JoinPath(testkit::InstallDir(), "cardmain.exe");
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  for (const SkinnedDialog& d : kDialogs) {
    SCOPED_TRACE(d.name);
    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(d.nTemplate), nullptr, QuietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    // Every control where it will be: the skinned buttons at their pictures' size.
    struct Place {
      HWND hwnd;
      RECT rect;
      const char* picture;  // a skinned button's, else NULL
    };
    std::vector<Place> places;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      places.push_back({child, ClientRectOf(child, dialog), nullptr});
    for (const Skinned& b : d.buttons) {
      HWND button = GetDlgItem(dialog, (int)b.nID);
      ASSERT_NE(button, nullptr) << b.picture;
      SIZE picture = PictureSize(b.picture);
      ASSERT_GT(picture.cx, 0) << b.picture;
      for (Place& place : places) {
        if (place.hwnd != button) continue;
        place.rect.right = place.rect.left + picture.cx;
        place.rect.bottom = place.rect.top + picture.cy;
        place.picture = b.picture;
        EXPECT_TRUE(Inside(place.rect, client)) << b.picture << " at " << testing::PrintToString(place.rect)
                                                << " outside the dialog's " << testing::PrintToString(client);
      }
    }
    for (const Place& button : places) {
      if (button.picture == nullptr) continue;
      for (const Place& other : places) {
        if (other.hwnd == button.hwnd) continue;
        // A button may sit inside a group box, not across its frame.
        const bool group = testkit::WindowClass(other.hwnd) == "Button" &&
                           (GetWindowLongA(other.hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
        if (group && Inside(button.rect, other.rect)) continue;
        RECT common;
        EXPECT_FALSE(IntersectRect(&common, &button.rect, &other.rect))
            << button.picture << " at " << testing::PrintToString(button.rect) << " covers control "
            << GetDlgCtrlID(other.hwnd) << " \"" << testkit::WindowText(other.hwnd) << "\" at "
            << testing::PrintToString(other.rect);
      }
    }
    DestroyWindow(dialog);
  }
  FreeLibrary(module);
}

}  // namespace
