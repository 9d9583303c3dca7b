/*
 * Centres the dialog; OK saves the settings, then closes it.
 */
#include "setupdlg.h"

BOOL CSlideSetupDlg::OnInitDialog() {
  CSlideListsDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CSlideSetupDlg::OnOK() {
  SaveSettings();
  EndDialog(IDOK);
}
