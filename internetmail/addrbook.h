// The send dialog's two helpers: the address book kept in Imvex.ini, and the list
// of files to attach, whose first entries (the host program's) cannot be removed.
#pragma once
#include "framework.h"

// A push button drawn from four bitmaps: normal, pressed, focused and disabled.
class CMailBitmapButton : public CButton {
 public:
  // Loads the bitmaps from the current resources and sizes the button to them.
  BOOL LoadBitmaps(UINT nNormal, UINT nPressed, UINT nFocused, UINT nDisabled);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  CBitmap m_bitmaps[4];
};

// The in-place editor of a new address: Enter hands the focus back to the list,
// and losing the focus commits the text to the address book.
class CAddressBookDlg;
class CAddressEdit : public CEdit {
 public:
  CAddressBookDlg* m_pOwner = nullptr;

 protected:
  UINT OnGetDlgCode();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

class CAddressBookDlg : public CDialog {
 public:
  CAddressBookDlg();
  ~CAddressBookDlg() override;

  CButton m_okButton;
  CMailBitmapButton m_delButton;
  CMailBitmapButton m_addButton;
  CListBox m_addressList;
  int m_nBlankIndex = 0;
  int m_bArmed = 0;
  CAddressEdit m_editor;
  CStringList* m_pSelected = nullptr;   // the chosen addresses after OK
  CStringList* m_pAddresses = nullptr;  // the address book as stored

  // The editor lost the focus: store its text as a new address.
  void CommitEditor();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSelChange();
  void OnAdd();
  void OnDel();
  void OnOK() override;  // the OK button (1023): takes the selected addresses
  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 private:
  void SaveAddresses();
  void EnableOK();
};

class CAttachmentsDlg : public CDialog {
 public:
  CAttachmentsDlg();

  CButton m_deleteButton;
  CButton m_attachButton;
  CButton m_okButton;
  CListBox m_fileList;
  int m_nFixedCount = 0;
  CStringList* m_pAttachments = nullptr;  // the send dialog's list, changed in place

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnAttachFiles();
  void OnDelete();
  void OnSelChange();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableOK();
};
