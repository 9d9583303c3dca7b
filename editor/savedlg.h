// The document file dialog: the common file dialog with a child template. In
// Open mode it shows the first page of the document selected in the list; in
// Save As mode it keeps the name field free of an extension when the file
// type changes, so that the type's own extension is added.
#pragma once

#include "framework.h"

class CDtpDocument;
class CDtpPreview;

// The one file type the file dialogs offer for a document kind: the filter's
// text (a string id, 0 for no filter: every file is listed), its pattern, and
// the extension Save As adds to a name without one.
struct KindFileType {
  UINT nFilterText;
  LPCSTR lpszPattern;
  LPCSTR lpszDefExt;
};
KindFileType FileTypeOfKind(int nKind);
// "text|pattern||" for the dialog, empty for no filter.
CString FileFilterOfKind(int nKind);

class CSaveDlg : public CFileDialog {
  DECLARE_DYNAMIC(CSaveDlg)
 public:
  CSaveDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
           DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
           CWnd* pParentWnd = nullptr);
  ~CSaveDlg() override;  // the previewed document goes with the dialog

  INT_PTR DoModal() override;
  // Open mode: the preview pane over the frame control.
  BOOL OnInitDialog() override;

  BOOL m_bOpenMode;
  CDtpPreview* m_pPreview;     // while the dialog runs (the pane deletes itself)
  CDtpDocument* m_pDocument;   // the document the pane shows, or NULL

 protected:
  // Open mode: the selected file is opened (with the open rule of the
  // application mode) and its page 0 shown, as large as the frame allows with
  // its proportions kept; nothing for a file that does not open or has no page.
  void OnFileNameChange() override;
  // Save As: the name field keeps the name without its extension.
  void OnTypeChange() override;
  void DropDocument();
  CRect PreviewFrame();
};
