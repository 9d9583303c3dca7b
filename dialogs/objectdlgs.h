// The dialogs behind the objects' open command: Text and Caption, the
// clip-art and backdrop galleries and the picture import dialog.
#pragma once

#include "objdialogs.h"

// The editor's dialogs; the application registers them with SetObjectDialogs
// at start-up.
CObjectDialogs* EditorObjectDialogs();
