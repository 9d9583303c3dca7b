// State the builder keeps for its process.
#pragma once
#include <windows.h>

namespace builder {

// The library's own folder with a trailing "\", noted when it is loaded.
extern char libraryFolder[MAX_PATH];

}  // namespace builder
