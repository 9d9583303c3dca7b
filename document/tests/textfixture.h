// What the text and caption tests share: a document with an undo history, a
// view with a selection, dialogs that answer from a script, and the line
// strings of a laid-out text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "doccore.h"
#include "drawtext.h"
#include "fakes.h"
#include "objdialogs.h"

// A document core with its real undo history.
struct HistoryDoc : CDtpDocCore {
  const void* GetArchiveDocument() const override { return &key; }
  CDocument* AsArchiveDocument() { return reinterpret_cast<CDocument*>(&key); }
  void MarkModified() override { modified++; }
  void UpdateViews(LPARAM, CObject*) override {}
  void DropFromSelections(CDtpObj*) override {}
  char key = 0;
  int modified = 0;
};

// A view whose selection the test sets.
struct SelectingView : FakeView {
  const CObList* GetSelectionList() override { return &selection; }
  CObList selection;
};

// Dialogs that change the values they are given, or cancel.
struct ScriptedDialogs : CObjectDialogs {
  std::function<bool(TextDialogData&)> onText;
  std::function<bool(CaptionDialogData&)> onCaption;
  TextDialogData shownText;
  CaptionDialogData shownCaption;
  int opened = 0;
  BOOL EditText(CWnd*, TextDialogData& data) override {
    opened++;
    shownText = data;
    return onText && onText(data);
  }
  BOOL EditCaption(CWnd*, CaptionDialogData& data) override {
    opened++;
    shownCaption = data;
    return onCaption && onCaption(data);
  }
};

// Registers dialogs for the life of a test.
struct DialogsInstalled {
  explicit DialogsInstalled(CObjectDialogs* p) { SetObjectDialogs(p); }
  ~DialogsInstalled() { SetObjectDialogs(nullptr); }
};

inline std::vector<std::string> LineTexts(const CDrawText& text) {
  std::vector<std::string> lines;
  for (POSITION p = text.m_lines.GetHeadPosition(); p != nullptr;) {
    const CTextLine* line = static_cast<const CTextLine*>(text.m_lines.GetNext(p));
    lines.push_back(std::string((LPCSTR)text.m_strLayout + line->m_nStart, line->m_nLength));
  }
  return lines;
}

inline std::vector<CRect> LineRects(const CDrawText& text) {
  std::vector<CRect> rects;
  for (POSITION p = text.m_lines.GetHeadPosition(); p != nullptr;)
    rects.push_back(static_cast<const CTextLine*>(text.m_lines.GetNext(p))->m_rect);
  return rects;
}

// A font's LOGFONT in points, as texts store it.
inline LOGFONTA PointFont(const char* face, int points, BYTE charSet = DEFAULT_CHARSET) {
  LOGFONTA lf = {};
  lf.lfHeight = -points;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = charSet;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

// The width of a string in the text's drawing font on the DC.
inline int ExtentIn(HDC hDC, const LOGFONTA& pointFont, const std::string& s) {
  LOGFONTA lf = pointFont;
  lf.lfHeight = MulDiv(pointFont.lfHeight, 100, 72);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(hDC, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(hDC, s.data(), (int)s.size(), &size);
  SelectObject(hDC, old);
  DeleteObject(font);
  return size.cx;
}

inline TEXTMETRICA MetricsIn(HDC hDC, const LOGFONTA& pointFont) {
  LOGFONTA lf = pointFont;
  lf.lfHeight = MulDiv(pointFont.lfHeight, 100, 72);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(hDC, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(hDC, &tm);
  SelectObject(hDC, old);
  DeleteObject(font);
  return tm;
}
