// The library's application object: loading the library registers the SMTP
// control and its document objects from the library's own folder, and a failed
// registration refuses the load.
#include "framework.h"
#include "registration.h"

class CInternetMailApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    if (!RegisterMailControls()) return FALSE;
    return CWinApp::InitInstance();
  }
};

CInternetMailApp theApp;

// The send dialog is not there yet: nothing is sent, and the caller hears so.
extern "C" __declspec(dllexport) BOOL InternetMail_SendFiles(const char* /*files*/) {
  ReleaseCapture();
  return FALSE;
}
