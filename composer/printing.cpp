// Printing. The card picture is composed at the card's size, enlarged to the
// printer's pixels and drawn at the top left of the printable area; the text
// fields are drawn over it through a scaling map mode, so the printer renders
// the letters at its own resolution.
#include "printing.h"

#include <algorithm>

#include "compositor.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "scaler.h"

// Carries a print job from the printer dialog to the finished or cancelled document. PrintCard
// obtains a device context, which also sets the page size, and PrintCardOn then opens the
// document, draws one page and closes it. While GDI works on the job, the abort procedure pumps
// messages so that the Printing dialog can set printAborted, which EndPrinting reads together with
// printError to choose between EndDoc and AbortDoc. These steps share the globals below, so the
// page size must be set before drawing, and only one job can run at a time.
PRINTDLGA PrintDialog;
int pageWidth, pageHeight;
int printAborted;
int printError;
HWND PrintingDialog;
PageCalls PrinterPages = {StartPage, EndPage};

namespace {

// Set while a card is being printed: the abort procedure dispatches messages,
// and a Print command among them must not start a second page.
bool printing = false;

// How a size times a resolution becomes whole pixels. The rules can differ by a pixel, so each
// paper side names its own.
enum Rounding { kTruncate, kSingle, kMetric, kRounded };

struct Paper {
  double width, height;  // inches, or millimetres for the metric sizes
  Rounding widthRule, heightRule;
};

// Paper codes 1 to 41; the C, D and E sheets (24 to 26) have no size.
const Paper kPapers[41] = {
    {8.5, 11, kTruncate, kTruncate},     {8.5, 11, kTruncate, kTruncate},     {11, 17, kTruncate, kTruncate},
    {17, 11, kTruncate, kTruncate},      {8.5, 14, kTruncate, kTruncate},     {5.5, 8.5, kTruncate, kTruncate},
    {7.25, 10.5, kTruncate, kTruncate},  {297, 420, kMetric, kMetric},        {210, 297, kMetric, kMetric},
    {210, 297, kMetric, kMetric},        {148, 210, kMetric, kMetric},        {250, 354, kMetric, kMetric},
    {182, 257, kMetric, kMetric},        {8.5, 13, kRounded, kRounded},       {215, 275, kMetric, kMetric},
    {10, 14, kSingle, kSingle},          {11, 17, kSingle, kSingle},          {8.5, 11, kRounded, kSingle},
    {3.875, 8.875, kRounded, kRounded},  {4.125, 9.5, kRounded, kRounded},    {4.5, 10.375, kRounded, kRounded},
    {4.75, 11, kRounded, kRounded},      {5, 11.5, kRounded, kRounded},       {0, 0, kTruncate, kTruncate},
    {0, 0, kTruncate, kTruncate},        {0, 0, kTruncate, kTruncate},        {110, 220, kMetric, kMetric},
    {162, 229, kMetric, kMetric},        {324, 458, kMetric, kMetric},        {229, 324, kMetric, kMetric},
    {114, 162, kMetric, kMetric},        {114, 229, kMetric, kMetric},        {250, 353, kMetric, kMetric},
    {176, 250, kMetric, kMetric},        {176, 125, kMetric, kMetric},        {110, 230, kMetric, kMetric},
    {3.875, 7.5, kRounded, kRounded},    {3.625, 6.5, kRounded, kRounded},    {14.875, 11, kRounded, kRounded},
    {8.5, 12, kRounded, kRounded},       {8.5, 13, kRounded, kRounded},
};

// At 300 dots per inch, 8.5 inches under kTruncate give 2550, 210 mm under kMetric give 63000 /
// 25.4 = 2480, and 3.875 inches under kRounded give 1162.5, which becomes 1163.
int ToPixels(double size, int resolution, Rounding rule) {
  const double product = size * resolution;
  switch (rule) {
    case kTruncate: return static_cast<int>(product);
    case kSingle: return static_cast<int>(static_cast<float>(product));
    case kMetric: return static_cast<int>(static_cast<float>(product) / 25.4);
    default: return static_cast<int>(static_cast<float>(product) + 0.5);
  }
}

}  // namespace

// With the device handles null, the next dialog starts from the default printer.
void ResetPrintDlg() { ZeroMemory(&PrintDialog, sizeof PrintDialog); }

// The choice stays in PrintDialog through its device handles, so GetPrinterDC later opens with the
// same printer and settings.
void PrinterSetup(HWND owner) {
  PrintDialog.lStructSize = sizeof PrintDialog;
  PrintDialog.hwndOwner = owner;
  PrintDialog.hInstance = AppInstance;
  PrintDialog.Flags = PD_PRINTSETUP;
  PrintDlgA(&PrintDialog);
}

void PaperSizeInPixels(int paper, int resolutionX, int resolutionY, int* width, int* height, int printableWidth,
                       int printableHeight, int orientation) {
  // A code outside the table, or one of the sheets without a size, leaves both sides 0, which
  // SetPageSize takes as no answer.
  int paperWidth = 0, paperHeight = 0;
  if (paper >= 1 && paper <= 41) {
    const Paper& p = kPapers[paper - 1];
    paperWidth = ToPixels(p.width, resolutionX, p.widthRule);
    paperHeight = ToPixels(p.height, resolutionY, p.heightRule);
  }
  // The table holds upright sheets, so landscape swaps the sides before clamping. A 2480 by 3507
  // sheet on a printable area of 3400 by 2400 gives a width of 3400 and a height of 2400.
  if (orientation == DMORIENT_LANDSCAPE) {
    *height = std::min(paperWidth, printableHeight);
    *width = std::min(paperHeight, printableWidth);
  } else {
    *width = std::min(paperWidth, printableWidth);
    *height = std::min(paperHeight, printableHeight);
  }
}

void SetPageSize(HDC dc, const DEVMODEA* mode) {
  const int printableWidth = GetDeviceCaps(dc, HORZRES), printableHeight = GetDeviceCaps(dc, VERTRES);
  // The printable area stands whenever the settings are absent or yield no usable size.
  pageWidth = printableWidth;
  pageHeight = printableHeight;
  if (!mode) return;
  if (mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
    // The driver's own paper, in tenths of a millimetre, taken to device pixels.
    int width = MulDiv(mode->dmPaperWidth, GetDeviceCaps(dc, LOGPIXELSX), 254);
    // An inch is 254 tenths of a millimetre: 2970 at 300 dots per inch gives 3508, as MulDiv
    // rounds to nearest.
    int height = MulDiv(mode->dmPaperLength, GetDeviceCaps(dc, LOGPIXELSY), 254);
    if (mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
    if (width > 0 && height > 0) {
      pageWidth = std::min(width, printableWidth);
      pageHeight = std::min(height, printableHeight);
    }
    return;
  }
  // Negative qualities are symbolic levels such as draft or high, not dots per inch, so they
  // cannot be used as a resolution.
  if (mode->dmPrintQuality > 0) {
    int width = 0, height = 0;
    PaperSizeInPixels(mode->dmPaperSize, mode->dmPrintQuality, mode->dmYResolution, &width, &height, printableWidth,
                      printableHeight, mode->dmOrientation);
    if (width > 0 && height > 0) {
      pageWidth = width;
      pageHeight = height;
    }
  }
}

// Returns null when the dialog is cancelled or fails. Otherwise the caller owns the device context
// and must delete it.
HDC GetPrinterDC() {
  PrintDialog.lStructSize = sizeof PrintDialog;
  PrintDialog.hwndOwner = MainWindow;
  PrintDialog.hInstance = AppInstance;
  PrintDialog.Flags = PD_RETURNDC;
  if (!PrintDlgA(&PrintDialog) || !PrintDialog.hDC) return nullptr;
  const DEVMODEA* mode = PrintDialog.hDevMode ? static_cast<const DEVMODEA*>(GlobalLock(PrintDialog.hDevMode)) : nullptr;
  SetPageSize(PrintDialog.hDC, mode);
  if (mode) GlobalUnlock(PrintDialog.hDevMode);
  return PrintDialog.hDC;
}

INT_PTR CALLBACK PrintingDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetFocus(dialog);
      return TRUE;
    // Every command counts as a cancel. Clearing PrintingDialog keeps EndPrinting from destroying
    // the window again and the abort procedure from passing it more messages.
    case WM_COMMAND:
      printAborted = 1;
      DestroyWindow(dialog);
      PrintingDialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

// GDI calls this during the job, and a FALSE result cancels it. The flag is tested before each
// message, so pumping stops as soon as a dispatched one cancels.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG message;
  while (!printAborted && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (PrintingDialog && IsDialogMessageA(PrintingDialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return !printAborted;
}

// On failure the dialog is already gone and no document is open, so EndPrinting must be called
// only after TRUE.
BOOL StartPrinting(HDC dc, const char* outputFile) {
  printAborted = 0;
  printError = 0;
  PrintingDialog = CreateDialogA(AppInstance, MAKEINTRESOURCEA(IDD_PRINTING), MainWindow, PrintingDlgProc);
  if (!PrintingDialog) return FALSE;
  SetAbortProc(dc, PrintAbortProc);
  char title[32] = {};
  if (MainWindow) GetWindowTextA(MainWindow, title, sizeof title);
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title;
  doc.lpszOutput = outputFile;
  if (StartDocA(dc, &doc) > 0) return TRUE;
  DestroyWindow(PrintingDialog);
  PrintingDialog = nullptr;
  return FALSE;
}

void EndPrinting(HDC dc) {
  if (PrintingDialog) DestroyWindow(PrintingDialog);
  PrintingDialog = nullptr;
  if (!printAborted && !printError) {
    EndDoc(dc);
    return;
  }
  AbortDoc(dc);
  // A user's cancel ends silently; only an error is reported, after the document has been closed.
  if (printError) ShowMessageId(MainWindow, printError, nullptr, MB_ICONSTOP);
}

namespace {

// The caller frees the returned block.
HGLOBAL ComposeForPrint() {
  switch (Card.photoDesc.bitsPerPixel) {
    case 8: return ComposePrint8(&Card);
    case 1: return ComposePrint1(&Card);
    default: return ComposePrint24(&Card);  // a card without a photo composes as on the screen
  }
}

void DrawPage(HDC dc) {
  const float sx = static_cast<float>(static_cast<double>(pageWidth) / Card.width);
  const float sy = static_cast<float>(static_cast<double>(pageHeight) / Card.height);
  // The smaller factor keeps the proportions and fits both sides: a 1000 by 600 card on a 2400 by
  // 3200 page uses 2.4 and covers 2400 by 1440.
  const float s = sx < sy ? sx : sy;
  HGLOBAL picture = ComposeForPrint();
  HGLOBAL scaled = picture ? ScaleDib(picture, s, s) : nullptr;
  if (picture) GlobalFree(picture);
  if (scaled) {
    auto* header = static_cast<BITMAPINFO*>(GlobalLock(scaled));
    const int width = header->bmiHeader.biWidth, height = header->bmiHeader.biHeight;
    const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->bmiHeader.biSize + PaletteSize(header);
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, bits, header, DIB_RGB_COLORS);
    GlobalUnlock(scaled);
    GlobalFree(scaled);
  }
  // The extents can be changed only in a mode like this one. With the sizes above, card x 500
  // lands on device x 1200.
  const int oldMode = SetMapMode(dc, MM_ANISOTROPIC);
  POINT oldViewportOrigin, oldWindowOrigin;
  SIZE oldViewportExtent, oldWindowExtent;
  SetViewportOrgEx(dc, 0, 0, &oldViewportOrigin);
  SetWindowOrgEx(dc, 0, 0, &oldWindowOrigin);
  SetViewportExtEx(dc, static_cast<int>(Card.width * static_cast<double>(s) + 0.5),
                   static_cast<int>(Card.height * static_cast<double>(s) + 0.5), &oldViewportExtent);
  SetWindowExtEx(dc, static_cast<int>(Card.width), static_cast<int>(Card.height), &oldWindowExtent);
  DrawAllFields(dc);
  // Origins and extents go back before the map mode, because a fixed mode such as MM_TEXT ignores
  // extent changes.
  SetViewportOrgEx(dc, oldViewportOrigin.x, oldViewportOrigin.y, nullptr);
  SetWindowOrgEx(dc, oldWindowOrigin.x, oldWindowOrigin.y, nullptr);
  SetViewportExtEx(dc, oldViewportExtent.cx, oldViewportExtent.cy, nullptr);
  SetWindowExtEx(dc, oldWindowExtent.cx, oldWindowExtent.cy, nullptr);
  SetMapMode(dc, oldMode);
}

}  // namespace

void PrintCardOn(HDC dc, const char* outputFile) {
  if (printing) return;
  printing = true;
  // The abort procedure dispatches messages while the page is sent; with the
  // main window disabled none of them is a command that changes the card.
  const BOOL wasDisabled = MainWindow ? EnableWindow(MainWindow, FALSE) : TRUE;
  if (StartPrinting(dc, outputFile)) {
    if (PrinterPages.startPage(dc) > 0) {
      // DrawPage divides by both sides, so an empty card yields a blank page instead.
      if (Card.width > 0 && Card.height > 0) DrawPage(dc);
      PrinterPages.endPage(dc);
    } else {
      printError = IDS_PRINT_ERROR;
    }
    // Enabled before EndPrinting destroys the dialog, so that Windows can activate the main window
    // again rather than another program's.
    if (MainWindow && !wasDisabled) EnableWindow(MainWindow, TRUE);
    EndPrinting(dc);
  } else if (MainWindow && !wasDisabled) {
    EnableWindow(MainWindow, TRUE);
  }
  // Cleared last, because the error message in EndPrinting also dispatches messages while the main
  // window is enabled.
  printing = false;
}

void PrintCard(HWND) {
  // Tested before the printer dialog opens; PrintCardOn tests again for callers that bring their
  // own device context.
  if (printing) return;
  HDC dc = GetPrinterDC();
  if (!dc) return;
  PrintCardOn(dc);
  DeleteDC(dc);
}
