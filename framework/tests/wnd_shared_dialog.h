// The dialog the test program and the test library both show: template IDD_SHARED
// with string IDS_SHARED in its text, each from the module that runs it.
#pragma once

#include "framework.h"
#include "wnd_test_res.h"

class CSharedDialog : public CDialog {
 public:
  CSharedDialog() : CDialog(IDD_SHARED) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString str;
    str.LoadString(IDS_SHARED);
    SetDlgItemText(IDC_SHAREDTEXT, str);
    return TRUE;
  }
};
