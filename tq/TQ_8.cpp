// The transfers of ready images and their dispatcher.
#include "scan_module.h"
#include "trace.h"

#define TQ_UNIT "TQ_8"

int TScanModule::ProcessScanImage() {
  // The images stay with the source: this build of the library takes none yet.
  return NotYetAvailable("ProcessScanImage");
}
