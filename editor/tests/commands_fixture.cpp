// The classes of the command fixture, once for each test program that uses it.
#include "commands_fixture.h"

namespace commandtest {

IMPLEMENT_SERIAL(CCountedRect, CDrawRect, 0)
int CCountedRect::live = 0;
IMPLEMENT_SERIAL(CTestPicture, CDrawRect, 0)
int CTestPicture::live = 0;
IMPLEMENT_DYNCREATE(CDialogObj, CDrawRect)
BOOL CDialogObj::accept = TRUE;
int CDialogObj::opened = 0;
IMPLEMENT_DYNCREATE(CCommandTestView, CDtpView)

}  // namespace commandtest
