// Everything of the framework that a module uses.
#pragma once

#include "fwcore.h"
