// Shared by the window-side tests: the test program's application object.
#pragma once

#include <string>
#include <vector>

#include "framework.h"

class CToyApp : public CWinApp {
 public:
  int m_nAppCommands = 0;
  std::vector<std::string> m_opened;  // files OpenDocumentFile was asked for
  // While set, message boxes are recorded and answered OK without being shown
  // (each box shown costs the time the display takes to take it down again).
  bool m_bRecordBoxes = false;
  std::vector<std::string> m_boxes;

  int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override {
    if (!m_bRecordBoxes) return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    m_boxes.push_back(lpszPrompt);
    return IDOK;
  }

  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override {
    m_opened.push_back(lpszFileName);
    return nullptr;  // the toy opens nothing: the file leaves the recent list
  }

 protected:
  void OnAppOnly() { m_nAppCommands++; }
  DECLARE_MESSAGE_MAP()
};

CToyApp& TheApp();

// Runs the program's loop as CWinApp::Run does, idle turns included, for `ms`.
void PumpApp(DWORD ms);
