// Shared by the window-side tests: the test program's application object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework.h"

class CToyApp : public CWinApp {
 public:
  int m_nAppCommands = 0;
  std::vector<std::string> m_opened;  // files OpenDocumentFile was asked for
  // While set, message boxes are recorded and answered OK without being shown
  // (each box shown costs the time the display takes to take it down again).
  // The answers given, in turn, while recording (IDOK once they run out).
  bool m_bRecordBoxes = false;
  std::vector<std::string> m_boxes;
  std::vector<int> m_answers;
  // Run once at the next recorded box, as the box's message loop would run
  // what was posted meanwhile.
  std::function<void()> m_onBox;

  int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override {
    if (!m_bRecordBoxes) return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    m_boxes.push_back(lpszPrompt);
    if (m_onBox) {
      std::function<void()> meanwhile = std::move(m_onBox);
      m_onBox = nullptr;
      meanwhile();
    }
    if (m_answers.empty()) return IDOK;
    int nAnswer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return nAnswer;
  }

  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override {
    if (m_pDocTemplate != nullptr) return CWinApp::OpenDocumentFile(lpszFileName);
    m_opened.push_back(lpszFileName != nullptr ? lpszFileName : "");
    return nullptr;  // without a template nothing opens: the file leaves the recent list
  }

 protected:
  void OnAppOnly() { m_nAppCommands++; }
  DECLARE_MESSAGE_MAP()
};

CToyApp& TheApp();

// Runs the program's loop as CWinApp::Run does, idle turns included, for `ms`.
void PumpApp(DWORD ms);

// Temporary files ("fw*.tmp") a save left behind in a folder.
int CountTempFiles(const std::string& folder);

// Drops the WM_QUIT a main window's end posted, so the next test's loop runs.
void DropQuitMessages();
// Closes the main frame (its document goes with it) and removes the template;
// TRUE when the main window is gone.
bool CloseMainFrameAndTemplate();
