// The question before a document is closed: embedded items with changes while
// Windows shuts down, their changes counting as the document's, and the save
// prompt with its three answers.
#include <gtest/gtest.h>

#include <string>

#include "dtpdoc.h"
#include "testkit.h"

namespace {

// An embedded item whose changes the test decides.
struct StaleItem : COleClientItem {
  explicit StaleItem(COleDocument* pDoc, BOOL bStale) : COleClientItem(pDoc), stale(bStale) {}
  BOOL IsModified() const override { return stale; }
  BOOL stale;
};

// A document that is told whether it runs inside another program's message.
struct ShutdownDoc : CDtpDocument {
  BOOL InSendMessage() const override { return inSend; }
  BOOL inSend = FALSE;
};

const char kDiscardPrompt[] = "ActiveX objects cannot be saved while exiting Windows!\nDiscard all changes to ";

TEST(SaveModified, TheDocumentAndItsItemsDecideWhatIsAsked) {
  struct Case {
    const char* what;
    BOOL inSend;
    int items;        // items without changes
    int staleItems;   // items with changes
    BOOL modified;
    int answer;
    std::string prompt;  // empty: no question
    BOOL result;
  } cases[] = {
      {"shutting down, a changed item, discard", TRUE, 1, 1, TRUE, IDOK, std::string(kDiscardPrompt) + "Untitled?",
       TRUE},
      {"shutting down, a changed item, keep", TRUE, 0, 1, FALSE, IDCANCEL,
       std::string(kDiscardPrompt) + "Untitled?", FALSE},
      {"shutting down, items unchanged", TRUE, 2, 0, FALSE, IDCANCEL, "", TRUE},
      {"shutting down, document changed", TRUE, 1, 0, TRUE, IDCANCEL, "Save changes to Birthday?", FALSE},
      {"a changed item makes the document changed", FALSE, 1, 1, FALSE, IDNO, "Save changes to Birthday?", TRUE},
      {"changed document, cancel", FALSE, 0, 0, TRUE, IDCANCEL, "Save changes to Birthday?", FALSE},
      {"nothing changed", FALSE, 2, 0, FALSE, IDCANCEL, "", TRUE},
  };
  for (const Case& c : cases) {
    ShutdownDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetTitle("Birthday");
    doc.inSend = c.inSend;
    for (int i = 0; i < c.items; i++) new StaleItem(&doc, FALSE);
    for (int i = 0; i < c.staleItems; i++) new StaleItem(&doc, TRUE);
    doc.SetModifiedFlag(c.modified);

    const int answer = c.answer;
    testkit::DialogWatcher watcher([answer](const testkit::SeenDialog&) { return answer; });
    EXPECT_EQ(doc.SaveModified(), c.result) << c.what;
    std::vector<testkit::SeenDialog> seen = watcher.Seen();
    if (c.prompt.empty()) {
      EXPECT_TRUE(seen.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0].text, c.prompt) << c.what;
    const bool discard = c.prompt.compare(0, 7, "ActiveX") == 0;
    std::vector<int> buttons;
    for (const auto& button : seen[0].buttons) buttons.push_back(button.first);
    const std::vector<int> expected =
        discard ? std::vector<int>{IDOK, IDCANCEL} : std::vector<int>{IDYES, IDNO, IDCANCEL};
    EXPECT_EQ(buttons, expected) << c.what;
    // Outside a shutdown the items' changes are the document's.
    if (!c.inSend) {
      EXPECT_TRUE(doc.IsModified()) << c.what;
    }
  }
}

TEST(SaveModified, TheDiscardQuestionNamesTheFileAndYesSaves) {
  const std::string path = testkit::JoinPath(testkit::TestOut(), "Shutdown.etg");
  ShutdownDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.DoSave(path.c_str()));  // as Save As names it
  new StaleItem(&doc, TRUE);  // the document owns its items
  doc.inSend = TRUE;
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
  EXPECT_FALSE(doc.SaveModified());
  ASSERT_EQ(watcher.Seen().size(), 1u);
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  EXPECT_EQ(watcher.Seen()[0].text, std::string(kDiscardPrompt) + full + "?");

  // Outside a shutdown the item's changes are saved with the document.
  doc.inSend = FALSE;
  watcher.SetAnswer([](const testkit::SeenDialog&) { return IDYES; });
  EXPECT_TRUE(doc.SaveModified());
  ASSERT_EQ(watcher.Seen().size(), 2u);
  EXPECT_EQ(watcher.Seen()[1].text, "Save changes to Shutdown.etg?");
  EXPECT_FALSE(doc.IsModified());
}

// The real test of "inside a sent message": another thread sends the message
// whose handler asks the document.
struct SentQuestion {
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP) return reinterpret_cast<CDtpDocument*>(lParam)->SaveModified() ? 1 : 2;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static DWORD WINAPI Sender(void* param) {
    SentQuestion* self = static_cast<SentQuestion*>(param);
    self->result = SendMessageA(self->hwnd, WM_APP, 0, reinterpret_cast<LPARAM>(self->doc));
    return 0;
  }
  HWND hwnd = nullptr;
  CDtpDocument* doc = nullptr;
  LRESULT result = 0;
};

TEST(SaveModified, AMessageFromAnotherThreadCountsAsShutdown) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SentQuestion::Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SaveModifiedTarget";
  RegisterClassA(&wc);
  SentQuestion question;
  question.hwnd = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(question.hwnd, nullptr);
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  new StaleItem(&doc, TRUE);  // the document owns its items
  question.doc = &doc;

  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  HANDLE sender = CreateThread(nullptr, 0, SentQuestion::Sender, &question, 0, nullptr);
  while (MsgWaitForMultipleObjects(1, &sender, FALSE, testkit::Ceiling(10000), QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  CloseHandle(sender);
  EXPECT_EQ(question.result, 1);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, std::string(kDiscardPrompt) + "Untitled?");

  // Called directly, the same document asks to save.
  watcher.SetAnswer([](const testkit::SeenDialog&) { return IDNO; });
  EXPECT_TRUE(doc.SaveModified());
  ASSERT_EQ(watcher.Seen().size(), 2u);
  EXPECT_EQ(watcher.Seen()[1].text, "Save changes to Untitled?");
  DestroyWindow(question.hwnd);
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

}  // namespace
