// A recording stand-in for Netscape's program: each start appends
//   run args=<arguments after the program's own name>
// to the log named by NETSCAPE_DOUBLE_LOG (else "netscape_double.log" beside it).
#include <windows.h>

#include "../common/double_log.h"

using namespace doubles;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string log = Env("NETSCAPE_DOUBLE_LOG");
  if (log.empty()) log = FolderOf(ModulePath()) + "netscape_double.log";
  AppendLine(log, "run args=" + Arguments());
  return 0;
}
