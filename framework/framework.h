// Everything of the framework that a module uses.
#pragma once

#include "fwcore.h"
#include "wnd/fwcmd.h"
#include "wnd/fwgdi.h"
#include "wnd/fwwnd.h"
#include "wnd/fwctrl.h"
#include "wnd/fwdlg.h"
#include "wnd/fwapp.h"
#include "doc/fwbars.h"
#include "doc/fwdoc.h"
#include "ole/fwoledoc.h"
#include "doc/fwdataobj.h"
#include "doc/fwsheet.h"
#include "doc/fwfiledlg.h"
#include "doc/fwprint.h"
