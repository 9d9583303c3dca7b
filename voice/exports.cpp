// The library's two exports: the recorder dialog and the WAVE check.
#include "framework.h"

#include <commctrl.h>

#include "voicerecdlg.h"
#include "wavefile.h"

extern "C" void RecVoiceFunc(LPCSTR lpszVoiceFile) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  CVoiceRecDlg dlg;
  if (!dlg.Prepare(lpszVoiceFile)) return;
  dlg.DoModal();
}

extern "C" int IsWave(LPCSTR lpszFile) { return sonvel::IsWaveFile(lpszFile) ? 1 : 0; }
