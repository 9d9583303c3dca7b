// Texts and captions in the installed cardmain: a new card gets a text and a
// caption through Insert Text and Insert Caption, filled in their dialogs as a
// user fills them, and is saved; started again on the saved card, Select and
// Open bring both dialogs back with what was set. check_docfile.py decodes
// the saved card and compares it with what the user chose.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <mutex>
#include <string>

#include "dlgres.h"
#include "docfile_json.h"
#include "dtpdoc.h"
#include "editor_res.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";
using editortest::CloseAndWait;
using editortest::SeenAndClosed;
using editortest::ShowsColour;

struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardtext", "texts", true) {}
};

// The controls of a dialog of the editor's process, driven as a user drives them.
HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

void Notify(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)Item(dialog, id));
}

void Type(HWND dialog, int id, const char* text) { SendMessageA(Item(dialog, id), WM_SETTEXT, 0, (LPARAM)text); }

void Click(HWND dialog, int id) { SendMessageA(Item(dialog, id), BM_CLICK, 0, 0); }

void ChooseRow(HWND dialog, int id, int row, bool list) {
  SendMessageA(Item(dialog, id), list ? LB_SETCURSEL : CB_SETCURSEL, row, 0);
  Notify(dialog, id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
}

bool Checked(HWND dialog, int id) { return SendMessageA(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

int Row(HWND dialog, int id, bool list) {
  return (int)SendMessageA(Item(dialog, id), list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
}

const int kRed = 9;  // the row of red in the colour lists
const int kShadowPreset = 3;
const int kShape = 6;

TEST(CardmainTexts, InsertedThroughTheirDialogsSavedAndOpenedAgain) {
  Installed app;
  const std::string card = testkit::JoinPath(testkit::TestOut(), "texts.crd");
  DeleteFileA(card.c_str());

  // A new card: a text, then a caption, then File Save (Save As for a new card).
  {
    testkit::Process program;
    // A start without a card runs File New: a blank card from the gallery.
    HWND window = editortest::StartWithTheLayout(program, app.exe, kWindowClass);
    ASSERT_NE(window, nullptr);
    HWND view = GetDlgItem(window, 0xE900);
    ASSERT_NE(view, nullptr);
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
      HWND d = seen.hwnd;
      if (seen.title == "Text") {
        Type(d, IDC_TEXT_EDIT, "Happy Birthday");
        Click(d, IDC_ALIGN_CENTER);
        Click(d, IDC_VALIGN_BOTTOM);
        Click(d, IDC_BOLD);
        ChooseRow(d, IDC_TEXT_COLOR, kRed, false);
        return IDOK;  // the skinned OK is owner-drawn: the watcher is told to press it
      }
      if (seen.title == "Caption") {
        Type(d, IDC_TEXT_EDIT, "Cheers!");
        ChooseRow(d, IDC_EFFECT_LIST, kShadowPreset, true);
        // A shape or a face colour of their own turn the preset into a custom effect.
        ChooseRow(d, IDC_SHAPE_LIST, kShape, true);
        ChooseRow(d, IDC_FACE_COLOR, kRed, false);
        return IDOK;
      }
      if (seen.title == "Save As") {
        SetDlgItemTextA(d, cmb13, card.c_str());
        return IDOK;
      }
      return IDCANCEL;
    });
    watcher.Watch(program.Pid());
    PostMessageA(window, WM_COMMAND, ID_INSERT_TEXT, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 1));
    EXPECT_TRUE(ShowsColour(view, 0xFF0000));  // the red text, wrapped in its frame
    PostMessageA(window, WM_COMMAND, ID_INSERT_CAPTION, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 2));
    PostMessageA(window, WM_COMMAND, ID_FILE_SAVE, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 3));
    ASSERT_TRUE(testkit::WaitFor([&] { return testkit::FileExists(card); }, 15000, "the saved file"));
    EXPECT_EQ(CloseAndWait(program), 0u);
    std::vector<std::string> titles;
    for (const auto& seen : watcher.Seen()) titles.push_back(seen.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Text", "Caption", "Save As"}));
  }

  // The saved card opened again: each object's dialog shows what was set.
  {
    testkit::Process program;
    ASSERT_TRUE(program.Start(app.exe, "\"" + card + "\""));
    HWND window = program.WaitForWindow(kWindowClass, 15000);
    ASSERT_NE(window, nullptr);
    std::mutex lock;
    struct Shown {
      std::string text;
      bool centre = false, bottom = false, bold = false;
      int colour = -1, effect = -1, shape = -1;
    } text, caption;
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
      std::lock_guard<std::mutex> guard(lock);
      HWND d = seen.hwnd;
      if (seen.title == "Text") {
        text.text = testkit::WindowText(Item(d, IDC_TEXT_EDIT));
        text.centre = Checked(d, IDC_ALIGN_CENTER);
        text.bottom = Checked(d, IDC_VALIGN_BOTTOM);
        text.bold = Checked(d, IDC_BOLD);
        text.colour = Row(d, IDC_TEXT_COLOR, false);
      } else if (seen.title == "Caption") {
        caption.text = testkit::WindowText(Item(d, IDC_TEXT_EDIT));
        caption.effect = Row(d, IDC_EFFECT_LIST, true);
        caption.shape = Row(d, IDC_SHAPE_LIST, true);
        caption.colour = Row(d, IDC_FACE_COLOR, false);
      }
      return IDCANCEL;  // looked at, changed nothing
    });
    watcher.Watch(program.Pid());
    PostMessageA(window, WM_COMMAND, ID_SELECT_TEXT, 0);
    PostMessageA(window, WM_COMMAND, ID_OPEN_OBJECT, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 1));
    PostMessageA(window, WM_COMMAND, ID_SELECT_CAPTION, 0);
    PostMessageA(window, WM_COMMAND, ID_OPEN_OBJECT, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 2));
    EXPECT_EQ(CloseAndWait(program), 0u);  // nothing changed: no question at closing
    EXPECT_EQ(watcher.Seen().size(), 2u);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(text.text, "Happy Birthday");
    EXPECT_TRUE(text.centre);
    EXPECT_TRUE(text.bottom);
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.colour, kRed);
    EXPECT_EQ(caption.text, "Cheers!");
    EXPECT_EQ(caption.effect, kCaptionCustomEffect);
    EXPECT_EQ(caption.shape, kShape);
    EXPECT_EQ(caption.colour, kRed);
  }

  // What the decoder must find: the card as this program's library reads it,
  // with the values the user set written in by the test.
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(card.c_str()));
  ASSERT_GE(doc.GetPageCount(), 1);
  CObList& objects = doc.GetPage(0)->m_objects;
  ASSERT_EQ(objects.GetCount(), 2);
  auto* text = dynamic_cast<CDrawText*>(objects.GetHead());
  auto* caption = dynamic_cast<CDrawTitle*>(objects.GetTail());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(caption, nullptr);
  text->m_strText = "Happy Birthday";
  text->m_nHAlign = 1;
  text->m_nVAlign = 2;
  text->m_crText = RGB(255, 0, 0);
  text->m_logFont.lfWeight = FW_BOLD;
  caption->m_strText = "Cheers!";
  caption->m_nEffectStyle = kCaptionCustomEffect;
  caption->m_nShape = kShape;
  caption->m_crFace = RGB(255, 0, 0);
  // The preset's settings, kept as the custom effect; screen bands of a
  // profile without a "Blend" section. The shadow's offsets follow from the
  // shaped text, as every rebuild makes them.
  const CaptionEffect shaped = caption->m_effect;
  caption->m_effect = CaptionPresets[kShadowPreset];
  caption->m_effect.nPenFactor = 1;
  caption->m_effect.nBlendSteps = 15;
  caption->m_effect.nOffsetX = shaped.nOffsetX;
  caption->m_effect.nOffsetY = shaped.nOffsetY;
  ASSERT_TRUE(testkit::WriteFile(card + ".json", DescribeDocument(doc, "{}")));
}

}  // namespace
