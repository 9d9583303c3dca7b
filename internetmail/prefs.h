// The Preferences sheet: the character set and text encoding of the message, and
// the table from file extensions to MIME types, both kept in Imvex.ini.
#pragma once
#include "framework.h"

class CCharsetDlg : public CPropertyPage {
  DECLARE_DYNCREATE(CCharsetDlg)
 public:
  CCharsetDlg();

  CComboBox m_encodingList;
  CComboBox m_charsetList;
  CStringList m_charsetKeys;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CMIMESettingDlg : public CPropertyPage {
  DECLARE_DYNCREATE(CMIMESettingDlg)
 public:
  CMIMESettingDlg();

  CButton m_removeButton;
  CEdit m_typeEdit;
  CEdit m_extensionEdit;
  CListCtrl m_table;
  int m_nCurrentRow;
  CStringList m_types;
  CStringList m_extensions;
  int m_bDirty;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnChangeType();
  void OnChangeExtension();
  void OnNewType();
  void OnRemove();
  DECLARE_MESSAGE_MAP()

 private:
  void SelectRow(int nRow);
  void FillEdits(int nRow);
  void CopyEditsIntoRow(int nRow);
};

class CNewMimeTypeDlg : public CDialog {
 public:
  CNewMimeTypeDlg();

  CEdit m_typeEdit;
  CEdit m_extensionEdit;
  CButton m_okButton;
  CString m_strType;
  CString m_strExtension;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnChangeEdit();
  DECLARE_MESSAGE_MAP()
};

// Shows the sheet (Charset page first) without a parent window; IDOK or IDCANCEL.
INT_PTR ShowMailPreferences();
