// The preference dialogs library TalvoSetup.dll: one export, declared once. The
// library compiles against it; the launcher loads the library by name for one
// call and binds the export with its type:
//   decltype(&ShowTalvoSetupDlg) show;
//   if (library.Bind("ShowTalvoSetupDlg", &show)) show();
#pragma once

extern "C" {
// Runs the preference dialog modally with the library's resources and returns
// when it has closed, whatever button closed it.
void ShowTalvoSetupDlg();
}
