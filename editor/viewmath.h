// The arithmetic of the editing view and the frame title, apart from any window,
// so that it can be checked with plain numbers.
#pragma once

#include "fwcore.h"

// The smallest and largest zoom the view uses: a fitted zoom never goes below
// the smallest, however tiny the window, so the page never maps to nothing.
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 16.0f;

// The zoom at which a page of pageW x pageH units fits a client area of
// clientW x clientH pixels at dpiX x dpiY: the smaller of the two axis factors
// (the vertical one when they are equal). A page without area gives 1.0; a
// client area without room gives kMinZoom.
float FitZoom(int clientW, int clientH, int pageW, int pageH, int dpiX, int dpiY);

// Whether a page must be fitted at start: it does not fit the whole client
// area at 100 %.
BOOL PageNeedsFit(int clientW, int clientH, int pageW, int pageH, int dpiX, int dpiY);

// Screen pixels per inch at a zoom (truncated, at least one).
int ZoomedDpi(int dpi, float zoom);

struct ScrollSizes {
  CSize total;
  CSize page;
  CSize line;
};

// The scroll sizes of a page at a zoom: the page's size in pixels, a quarter of
// it per page step and a sixteenth per line step.
ScrollSizes PageScrollSizes(int pageW, int pageH, int dpiX, int dpiY, float zoom);

// The window origin offset that centres a page in a client area wider or taller
// than it (both in page units); 0 on an axis where the page is larger.
int CentringOffset(int clientExtent, int pageExtent);

// The frame title with the mode's word in place of the frame title after the
// document name: "<document> - Card" becomes "<document> - Sticker". A document
// name that itself holds " - " is kept whole. The word "Card" changes nothing.
CString TitleWithModeWord(const CString& title, const CString& word, const CString& cardWord);

// The string id of the title word of an application mode.
UINT ModeWordId(int nMode);

// The document kind a new document gets in an application mode.
int KindForMode(int nMode);
// The application mode of an opened document's kind, or -1.
int ModeForKind(int nKind);

// The switches of a command line, read as the programs that start the editor
// read them (suite/switches.h): whether the line holds any "/" at all, the
// number of a "/TYPE=" with a value (a value that is no number counts as 0)
// and the list file of a "/LST=" with a value (quoted or not). Other switches
// are skipped.
struct CommandLineSwitches {
  BOOL bSwitches = FALSE;
  BOOL bModeSet = FALSE;
  int nMode = -1;
  CString strListFile;  // empty when none is named
};
CommandLineSwitches ReadCommandLineSwitches(const char* lpszCommandLine);

// The document path of a command line without switches: the line as given,
// less one pair of double quotes around all of it (the shell quotes the path
// it opens).
CString CommandLinePath(const char* lpszCommandLine);
