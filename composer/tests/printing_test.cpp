// Printing: the page size from paper codes and printer settings, a card printed
// through the rig's PDF printer (the checker renders the page with Ghostscript
// and finds the card at the top left, filling the width, with its text), and a
// cancel that aborts the document without a message.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "fieldlist.h"
#include "glenvo.h"
#include "printing.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

HGLOBAL Filled(size_t size, uint8_t b0, uint8_t b1, uint8_t b2) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  const uint8_t bytes[3] = {b0, b1, b2};
  for (size_t i = 0; i < size; ++i) p[i] = bytes[i % 3];
  GlobalUnlock(block);
  return block;
}

// A 500 x 352 card: a blue background (rows padded, so filled row by row), a
// frame whose open mask shows it everywhere, and one black text field.
void MakePrintCard() {
  ResetCard();
  Card.width = 500;
  Card.height = 352;
  const size_t stride = CanvasStride(500);
  Card.wallpaperImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * 352);
  auto* p = static_cast<uint8_t*>(GlobalLock(Card.wallpaperImage));
  for (int y = 0; y < 352; ++y)
    for (int x = 0; x < 500; ++x) p[stride * y + x * 3] = 200;  // blue
  GlobalUnlock(Card.wallpaperImage);
  Card.frameRect = {0, 0, 100, 100};
  Card.frameDesc.width = Card.frameDesc.height = 100;
  Card.frameDesc.bitsPerPixel = 24;
  Card.frameDesc.bytesPerLine = 300;
  Card.frameImage = Filled(300 * 100, 0, 0, 0);
  Card.frameMaskDesc = Card.frameDesc;
  Card.frameMaskDesc.bitsPerPixel = 8;
  Card.frameMaskDesc.bytesPerLine = 100;
  Card.frameMaskImage = Filled(100 * 100, 255, 255, 255);
  uint16_t index = AddTextField("F", {"HELLO"}, {250, 250, 490, 340});
  TextFieldRecord record;
  GetField(index, &record);
  record.color = RGB(0, 0, 0);
  record.font.lfHeight = 36;
  record.font.lfWeight = FW_BOLD;
  lstrcpyA(record.font.lfFaceName, "Liberation Sans");
  SetField(index, &record);
}

HDC PdfPrinter() { return CreateDCA("WINSPOOL", "PDF", nullptr, nullptr); }

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    ResetPrintDlg();
  }
  void TearDown() override { ResetCard(); }
  // Message boxes are recorded and answered; the Printing dialog is left to the test.
  testkit::DialogWatcher watcher{[](const testkit::SeenDialog& seen) {
    return seen.title == "Printing" ? 0 : testkit::DefaultAnswer(seen);
  }};
};

TEST_F(PrintingTest, PaperCodesGiveTheirSizeInDevicePixels) {
  struct Case {
    int paper, dpiX, dpiY, orientation, width, height;
  } cases[] = {
      {1, 300, 300, 1, 2400, 3150},    // letter, cut to the printable area
      {1, 300, 300, 2, 2400, 2550},    // landscape: paper height across, width down
      {1, 100, 100, 1, 850, 1100},     // fits inside
      {9, 300, 300, 1, 2400, 3150},    // A4 is larger than the printable area
      {9, 200, 200, 1, 1653, 2338},    // 210 mm and 297 mm at 200 dpi
      {8, 100, 100, 1, 1169, 1653},    // A3
      {7, 100, 200, 1, 725, 2100},     // executive, two resolutions
      {18, 101, 101, 1, 859, 1111},    // note: width rounded, height truncated
      {20, 300, 300, 1, 1238, 2850},   // envelope #10: 1237.5 rounds up
      {16, 100, 100, 1, 1000, 1400},
      {28, 100, 100, 2, 901, 637},     // C5 envelope, landscape
      {24, 300, 300, 1, 0, 0},         // C sheet: no size
      {0, 300, 300, 1, 0, 0},
      {42, 300, 300, 1, 0, 0},
      {-5, 300, 300, 1, 0, 0},
  };
  for (const Case& c : cases) {
    int width = -1, height = -1;
    PaperSizeInPixels(c.paper, c.dpiX, c.dpiY, &width, &height, 2400, 3150, c.orientation);
    EXPECT_EQ(width, c.width) << "paper " << c.paper;
    EXPECT_EQ(height, c.height) << "paper " << c.paper;
  }
}

TEST_F(PrintingTest, PageSizeFollowsThePrinterSettings) {
  HDC dc = PdfPrinter();
  ASSERT_NE(dc, nullptr) << "the rig's PDF printer is missing";
  const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  ASSERT_GT(horz, 0);
  SetPageSize(dc, nullptr);
  EXPECT_EQ(pageWidth, horz);
  EXPECT_EQ(pageHeight, vert);

  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmPaperSize = DMPAPER_LETTER;
  mode.dmPrintQuality = 20;  // 170 x 220 pixels of letter paper, inside any printable area
  mode.dmYResolution = 20;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  SetPageSize(dc, &mode);
  EXPECT_EQ(pageWidth, 170);
  EXPECT_EQ(pageHeight, 220);
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  SetPageSize(dc, &mode);
  EXPECT_EQ(pageWidth, 220);
  EXPECT_EQ(pageHeight, 170);
  mode.dmPrintQuality = DMRES_HIGH;  // a quality code, no resolution: the printable area
  SetPageSize(dc, &mode);
  EXPECT_EQ(pageWidth, horz);
  EXPECT_EQ(pageHeight, vert);
  mode.dmPrintQuality = 20;
  mode.dmPaperSize = 24;  // C sheet
  SetPageSize(dc, &mode);
  EXPECT_EQ(pageWidth, horz);
  // The driver's own paper size in tenths of a millimetre: 25.4 mm is one inch.
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperWidth = 254;
  mode.dmPaperLength = 508;
  SetPageSize(dc, &mode);
  EXPECT_EQ(pageWidth, GetDeviceCaps(dc, LOGPIXELSX));
  EXPECT_EQ(pageHeight, 2 * GetDeviceCaps(dc, LOGPIXELSY));
  DeleteDC(dc);
}

TEST_F(PrintingTest, CardFillsThePageWidthAtTheTopLeft) {
  MakePrintCard();
  HDC dc = PdfPrinter();
  ASSERT_NE(dc, nullptr);
  SetPageSize(dc, nullptr);
  const std::string output = testkit::JoinPath(testkit::TestOut(), "card.ps");
  PrintCardOn(dc, output.c_str());
  DeleteDC(dc);
  EXPECT_EQ(printAborted, 0);
  EXPECT_EQ(printError, 0);
  EXPECT_EQ(PrintingDialog, nullptr);
  EXPECT_TRUE(watcher.Seen().empty()) << "no message";
  EXPECT_TRUE(testkit::FileExists(output));
  // The checker renders the page and measures the card on it.
}

TEST_F(PrintingTest, CancelAbortsTheDocumentWithoutAMessage) {
  MakePrintCard();
  HDC dc = PdfPrinter();
  ASSERT_NE(dc, nullptr);
  const std::string output = testkit::JoinPath(testkit::TestOut(), "cancelled.ps");
  ASSERT_TRUE(StartPrinting(dc, output.c_str()));
  ASSERT_NE(PrintingDialog, nullptr);
  char caption[32] = {};
  GetWindowTextA(PrintingDialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Printing");
  EXPECT_TRUE(PrintAbortProc(dc, 0)) << "nothing pressed yet";
  PostMessageA(PrintingDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(PrintAbortProc(dc, 0));
  EXPECT_EQ(printAborted, 1);
  EXPECT_EQ(PrintingDialog, nullptr);
  EndPrinting(dc);
  DeleteDC(dc);
  Sleep(300);
  EXPECT_TRUE(watcher.Seen().empty()) << "a cancel shows no message";
}

int WINAPI FailingStartPage(HDC) { return SP_ERROR; }

// A page the printer cannot start: the document is aborted, nothing reaches
// the output, and the message comes after.
TEST_F(PrintingTest, PageErrorIsReportedAfterTheDocumentIsAborted) {
  MakePrintCard();
  HDC dc = PdfPrinter();
  ASSERT_NE(dc, nullptr);
  SetPageSize(dc, nullptr);
  const std::string output = testkit::JoinPath(testkit::TestOut(), "failed.ps");
  const PageCalls real = PrinterPages;
  PrinterPages.startPage = FailingStartPage;
  PrintCardOn(dc, output.c_str());
  PrinterPages = real;
  DeleteDC(dc);
  EXPECT_EQ(PrintingDialog, nullptr);
  EXPECT_EQ(printError, 18);
  ASSERT_TRUE(watcher.WaitForCount(1, 5000));
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Printing cancel or printing error!");
  EXPECT_FALSE(testkit::FileExists(output) && !testkit::ReadFile(output).empty())
      << "an aborted document leaves no page";
}

}  // namespace
