// The Text and Caption dialogs behind the objects' open command.
#pragma once

#include "objdialogs.h"

// The editor's dialogs; the application registers them with SetObjectDialogs
// at start-up.
CObjectDialogs* EditorObjectDialogs();
