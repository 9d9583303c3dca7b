// The picture import dialog: the common Open dialog with a preview frame
// (child template 1537) that shows the selected picture, proportions kept.
#pragma once

#include "framework.h"
#include "objdialogs.h"

class CDrawImage;

class CImportDlg : public CFileDialog {
  DECLARE_DYNAMIC(CImportDlg)
 public:
  CImportDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
             DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
             CWnd* pParentWnd = nullptr);
  ~CImportDlg() override;

  BOOL OnInitDialog() override;

  // The preview picture of the selection, or NULL (for the tests).
  CDrawImage* Preview() const { return m_pPreview; }

  int m_nLoadOption;   // the Shading state the preview uses
  int m_nPictureKind;  // handed back unchanged

 protected:
  void OnFileNameChange() override;
  void OnPaint();
  // The client rectangle of the preview frame in dialog coordinates.
  BOOL PreviewArea(CRect& rect);
  void DeletePreview();
  CDrawImage* m_pPreview;
  DECLARE_MESSAGE_MAP()
};

// Runs the import dialog as an Open dialog for the picture frames and the
// clip-art gallery: the flags, template, filter, folder and file name the
// picture chooser gives; TRUE for OK, the path, its file-name offset and the
// filter index then set in the data.
BOOL RunImportDialog(CWnd* pParent, ImportDialogData& data);
