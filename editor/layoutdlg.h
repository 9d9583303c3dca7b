// The layout gallery: the modal, fixed-layout dialog of File New and Open
// Template that shows the ready-made layouts of the current document kind as
// thumbnails with captions, a preview of the chosen layout's first page, and
// for calendars one picture button per layout category. Categories and
// layouts come from the configuration file's "RDM" sections; the layout
// documents and their thumbnails lie in the Ready folder.
#pragma once

#include <vector>

#include "dtpbutton.h"
#include "framework.h"

class CDtpDocument;
class CDtpPreview;

// The configuration section listing a document kind's categories: "RDM" and
// the kind's letter (S poster, G card, C calendar, K sticker; none for others).
CString LayoutSection(int nKind);
// The thumbnail of a layout: its name with the last three characters "BMP".
CString LayoutThumbnailName(const CString& layout);

class CLayoutDlg : public CDialog {
 public:
  // The gallery of the current document kind (g_nCurDocKind).
  explicit CLayoutDlg(CWnd* pParent = nullptr);
  ~CLayoutDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Commands 11 to 99 are the calendar category buttons.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The combo's category: its layouts fill the list, the preset one chosen.
  void OnCategoryChange();
  // The chosen layout: its first page in the preview, with the pending list
  // picture placed; a layout missing from the Ready folder is reported.
  void OnTemplateChange();

  // Results, and presets the caller may give: the chosen layout's file name
  // (empty: a blank page) and category key.
  CString m_strTemplate;
  CString m_strCategory;

  int m_nKind;
  CString m_strSection;
  CString m_strCurrentCategory;
  CStringList m_categories;  // keys of the section, upper case, in file order
  CStringList m_templates;   // keys of the current category, upper case, list order
  CComboBox m_comboCategory;  // hidden: its selection is the current category
  CListBox m_list;
  CDtpButton m_btnOk, m_btnCancel;
  std::vector<CDtpButton*> m_categoryButtons;  // calendars: ids 11, 12, 13
  CDtpPreview* m_pPreview;       // the window deletes itself
  CDtpDocument* m_pPreviewDoc;   // owned; the layout shown, or NULL
  HGLOBAL m_hCalendarPictures[6];  // CPlan, CPlanD, CMonth, CMonthD, CYear, CYearD

 protected:
  void OnDestroy();
  void OnPaint();
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnQueryNewPalette();
  void OnDblClkList();
  void DrawLayoutItem(LPDRAWITEMSTRUCT lpDis);
  void DrawPictureButton(LPDRAWITEMSTRUCT lpDis);
  void DropPreviewDocument();
  CRect PreviewArea() const;
  DECLARE_MESSAGE_MAP()
};
