// The module the framework loads its resources from.
#pragma once

#include "core/fwdefs.h"

// The module whose resources strings (and later dialogs) are loaded from; the
// program's own module unless set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
