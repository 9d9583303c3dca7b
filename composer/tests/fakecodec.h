// A scripted image plug-in for the host's tests: it answers what the test
// sets through fakeScript() and records what the host handed it. The test keeps
// the library loaded, so the script survives the host's own load and free.
#pragma once
#include <windows.h>

#include "fio/fio_records.h"

struct FakeCodecScript {
  // Reading.
  int headerAnswer;     // what fioReadHeader returns
  FioImageInfo header;  // what it fills in (the palette stays 0)
  int progressSteps;    // progress reports during fioReadDIBImg
  // Saving.
  int saveHeaderAnswer;
  int saveImgAnswer;
  // Seen.
  int headerReads;         // calls of fioReadHeader
  int pixelReads;          // calls of fioReadDIBImg
  uint32_t readSize;       // byte count of the last pixel read
  size_t readBlockSize;    // size of the block it was given
  int progressCalls;
  int nonZeroAnswers;      // progress answers asking to stop
  FioImageInfo savedHeader;
  int savedWithPalette;
  int savedSubformat;
  uint32_t savedSize;
  uint8_t savedStart[32];  // the first bytes of the rows handed to the last save
};

typedef FakeCodecScript*(WINAPI* FakeScriptProc)();
