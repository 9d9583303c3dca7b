// The framework's core: objects and run-time classes, exceptions, strings,
// geometry, collections, files and the serialization archive. Needs no window.
#pragma once

#include "core/fwdefs.h"
#include "core/fwobject.h"
#include "core/fwexcept.h"
#include "core/fwstring.h"
#include "core/fwgeom.h"
#include "core/fwcoll.h"
#include "core/fwfile.h"
#include "core/fwarchive.h"
#include "core/fwmodule.h"
#include "core/fwresid.h"
