// Resource ids of the screen saver.
#pragma once

#include "slideids.h"

#define IDD_SLIDE_SETUP 133
#define IDC_SLIDE_CURSOR 129
