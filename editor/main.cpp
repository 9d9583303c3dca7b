// cardmain: the one application object; the framework's WinMain runs it.
#include "dtpapp.h"

CDtpApp theApp;
