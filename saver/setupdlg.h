// The screen saver's own settings dialog: the slide-show settings of the
// launcher's Screen Saver page in a top-level dialog, written only on OK.
#pragma once

#include "resource.h"
#include "slidelists.h"


class CSlideSetupDlg : public CSlideListsDialog {
 public:
  CSlideSetupDlg() : CSlideListsDialog(IDD_SLIDE_SETUP) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
};
