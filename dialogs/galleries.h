// The clip-art and backdrop galleries: fixed-layout modal dialogs over the
// skin's pattern tile that show one picture category of the configuration
// file as a grid of thumbnails, with a Shading toggle; the clip-art gallery
// also switches categories and imports a picture file into the "Import"
// category. The backdrop gallery exchanges its choice through the globals of
// objdialogs.h.
#pragma once

#include "dtpbutton.h"
#include "framework.h"
#include "gallerylist.h"

class CImageDlg : public CDialog, public CGalleryOwner {
 public:
  explicit CImageDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // CGalleryOwner
  CString GalleryCategory() const override { return m_strCategory; }
  BOOL GalleryItemPath(int nItem, CString& path) const override;
  BOOL GalleryShading() const override { return m_bShading; }
  BOOL GalleryFillsThumbnails() const override { return FALSE; }

  CDtpButton m_btnOk, m_btnCancel, m_btnImport, m_btnShading;
  CString m_strName;      // in: the frame's picture; out: the chosen key
  CString m_strCategory;  // in: the frame's category; out: the category shown
  CComboBox m_comboCategory;
  int m_bKeepProportions;
  int m_nFrameKind;
  CGalleryList m_list;
  CStringList m_categories;  // section names, in combo order
  CStringList m_pictures;    // keys of the shown category, in list order
  BOOL m_bShadingShown;
  BOOL m_bShading;

  void OnSelChangeCategory();
  void OnSelChangeList();
  void OnShading();
  void OnImport();
  void OnDblClkList();

 protected:
  void OnPaint();
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnQueryNewPalette();
  DECLARE_MESSAGE_MAP()
};

class CBackdropDlg : public CDialog, public CGalleryOwner {
 public:
  explicit CBackdropDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The choice goes to the globals, then the dialog ends.
  void OnOK() override;

  // CGalleryOwner: item 0 is Blank, item n the category's picture n - 1.
  CString GalleryCategory() const override { return m_strCategory; }
  BOOL GalleryItemPath(int nItem, CString& path) const override;
  BOOL GalleryShading() const override { return m_bShading; }
  BOOL GalleryFillsThumbnails() const override { return TRUE; }

  CDtpButton m_btnOk, m_btnCancel, m_btnShading;
  CString m_strPicture;  // the chosen key; empty for Blank
  CString m_strCategory;
  CComboBox m_comboCategory;  // hidden: its selection is the category shown
  CGalleryList m_list;
  CStringList m_categories;
  CStringList m_pictures;
  BOOL m_bShadingShown;
  BOOL m_bShading;

  void OnCategoryChange();
  void OnPictureChange();
  void OnShading();
  void OnDblClkList();

 protected:
  void OnPaint();
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnQueryNewPalette();
  DECLARE_MESSAGE_MAP()
};
