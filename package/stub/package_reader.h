// Reading a self-showing package from the viewer's own file: the marker, the
// command record and the entries, which land in the unpack folder.
#pragma once
#include <windows.h>

#include <string>

namespace viewer {

// Unpacks the package carried by `packagePath` into `folder` (a full path, the
// current folder). `command` gets the stored command, with `folder` and "\" in
// front unless `commandAsStored`; it stays empty when there is none.
void ExtractPackage(const std::string& packagePath, const std::string& folder,
                    bool commandAsStored, std::string* command);

// Where the command record starts: the byte after the first marker of the
// file, or -1 when the file carries none. Leaves the file position there.
LONGLONG FindPackageMarker(HANDLE file);

}  // namespace viewer
