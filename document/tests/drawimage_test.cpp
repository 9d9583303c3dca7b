// Picture frames and label pictures: the picture chooser's reshaping, undo and
// failures through scripted galleries, placing a named file, their records in
// both versions, pictures whose file has vanished, how names resolve, drawing
// (turned pictures, placeholders, the month grid, label captions), mirroring
// and handle drags, and what the raster source decides by extension.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "bmpfixture.h"
#include "docfile_fixtures.h"
#include "docres.h"
#include "drawimage.h"
#include "metapic.h"
#include "rasterpic.h"
#include "stickimg.h"
#include "testkit.h"
#include "textfixture.h"
#include "undo.h"

namespace {

// Canvas pixels are compared with these for equality, so the test pictures use pure colours that
// scaling a plain area cannot shift.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kGrey = RGB(128, 128, 128);

// The path comes back with its closing backslash, so callers just append a file name.
// CreateDirectoryA's result is ignored because the folder may remain from an earlier run; it
// creates one level only, so the test output folder itself must exist already.
std::string Folder(const char* name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Cutting one past the last backslash keeps the separator, so a bare file name can be appended
// directly. The second constructor argument is an end pointer, not a length.
std::string ExeFolder() {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  return std::string(module, strrchr(module, '\\') + 1);
}

// A 24-bit BMP file; colour(x, y) with y counted from the top.
std::string Bmp24(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  // MakeBmp supplies the headers and a pixel area of the right size; the loops below only
  // overwrite pixel bytes, so row padding stays as MakeBmp left it.
  std::string s = MakeBmp(width, height, 24);
  // BMP rows are padded to a multiple of four bytes: 10 pixels take 30 bytes and a stride of 32,
  // 30 pixels take 90 bytes and a stride of 92.
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      COLORREF c = colour(x, y);
      // Pixels start after the 14-byte file header and the 40-byte info header. Rows are stored
      // bottom first, so with a height of 200 the top row, y = 0, lands in stored row 199.
      size_t at = 54 + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
      // A 24-bit BMP stores blue, green, red, the reverse of the order in which RGB() takes them.
      s[at] = (char)GetBValue(c);
      s[at + 1] = (char)GetGValue(c);
      s[at + 2] = (char)GetRValue(c);
    }
  return s;
}

std::string Solid(int width, int height, COLORREF colour) {
  return Bmp24(width, height, [colour](int, int) { return colour; });
}

// A 1 x 1 GIF: the imaging library reads its header, the raster source never its pixels.
const std::string kTinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
                           "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                           43);

// A placeable metafile file of one filled rectangle over its whole 100 x 50 box.
std::string PlaceableRectangle(COLORREF colour) {
  // A null name keeps the metafile in memory, so its bits can be fetched and put behind a
  // placeable header without a temporary file.
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 50, nullptr);
  HBRUSH brush = CreateSolidBrush(colour);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With a null pen GDI draws a rectangle one unit smaller in width and height, so 101 x 51 is
  // what fills the 100 x 50 window.
  Rectangle(dc, 0, 0, 101, 51);
  HMETAFILE mf = CloseMetaFile(dc);
  // The brush may go only now: until CloseMetaFile it is still selected into the metafile device
  // context.
  DeleteObject(brush);
  // The first call, with no buffer, only asks for the size; the second copies the bits.
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  std::string bits(size, '\0');
  GetMetaFileBitsEx(mf, size, &bits[0]);
  DeleteMetaFile(mf);
  Bytes header;
  // The fields are the key, a zero handle, the box as left, top, right, bottom, the units per inch
  // and a reserved zero. That makes 20 bytes, and the checksum word brings the header to 22.
  header.d(0x9AC6CDD7).w(0).w(0).w(0).w(100).w(50).w(1440).d(0);
  WORD sum = 0;
  // The checksum is the XOR of the ten words before it, each put together low byte first. The BYTE
  // casts matter: a signed char such as 0xD7 would otherwise extend its sign into the high byte.
  for (int i = 0; i < 10; i++) sum ^= (WORD)((BYTE)header.s[2 * i] | (BYTE)header.s[2 * i + 1] << 8);
  header.w(sum);
  return header.s + bits;
}

// Galleries and the import dialog that answer from a script.
struct PictureDialogs : ScriptedDialogs {
  // A script left empty answers no, just like a cancelled dialog, because each override tests the
  // function before calling it.
  std::function<bool(ClipArtDialogData&)> onClipArt;
  std::function<bool()> onBackdrop;
  std::function<bool(ImportDialogData&)> onImport;
  // Copies of what a dialog was opened with. They are taken before the script runs, so tests see
  // what the frame offered and not the script's answer.
  ClipArtDialogData shownClipArt;
  ImportDialogData shownImport;
  CString backdropName, backdropCategory;
  // Starts at -1, neither TRUE nor FALSE, so a gallery that was never opened cannot pass for one
  // opened with either setting.
  BOOL backdropShading = -1;
  CString importFolder = "C:\\IMPORTS";
  std::vector<std::string> foldersSet;

  BOOL ChooseClipArt(CWnd*, ClipArtDialogData& data) override {
    opened++;
    shownClipArt = data;
    return onClipArt && onClipArt(data);
  }
  // This gallery receives no data structure: its starting values and its answer both travel
  // through the g_ globals, so they are recorded here before the script can overwrite them.
  BOOL ChooseBackdrop(CWnd*) override {
    opened++;
    backdropName = g_strBackdropName;
    backdropCategory = g_strBackdropCategory;
    backdropShading = g_bBackdropShading;
    return onBackdrop && onBackdrop();
  }
  BOOL ChooseImportFile(CWnd*, ImportDialogData& data) override {
    opened++;
    shownImport = data;
    return onImport && onImport(data);
  }
  CString GetImportFolder() override { return importFolder; }
  // The folder is only recorded. GetImportFolder goes on answering importFolder, so one choice in
  // a test does not move the starting folder of the next.
  void SetImportFolder(const CString& folder) override { foldersSet.push_back((LPCSTR)folder); }
};

// A chosen file as the common dialog hands it back.
std::function<bool(ImportDialogData&)> Choose(const std::string& path, int filterIndex = 1) {
  // The path is captured by value, so the script may outlive the caller's string.
  return [path, filterIndex](ImportDialogData& data) {
    data.strPath = path.c_str();
    // The offset counts characters up to the file name: C:\PIC\A.BMP gives 6 + 1 = 7.
    // ImportPicture's dialog path needs it to split folder from name.
    data.nFileOffset = (int)path.rfind('\\') + 1;
    data.nFilterIndex = filterIndex;
    return true;
  };
}

std::function<bool(ClipArtDialogData&)> Pick(const std::string& name, BOOL keep, BOOL shading = FALSE,
                                             const char* category = "CTGY_002") {
  // The name is copied into the script but the category stays a bare pointer, so pass a literal or
  // something that lives as long as the script.
  return [name, keep, shading, category](ClipArtDialogData& data) {
    data.strName = name.c_str();
    data.strCategory = category;
    data.bKeepProportions = keep;
    data.bShading = shading;
    return true;
  };
}

// Every test leaves no source and no bitmap behind.
struct PictureTest : ::testing::Test {
  void SetUp() override {
    // Runs before a test opens a frame, since several tests compare the names of the undo steps
    // that the frames record.
    LoadUndoNames();
    // Bitmaps are compared with the count at the start, while the two kinds of source must come
    // down to zero. A test that deliberately keeps a picture alive must therefore release it
    // before TearDown.
    liveBitmaps = ImgLiveBitmapCount();
  }
  // Locals of the test body are already destroyed here, but members of the fixture are not. A
  // derived fixture that owns frames must release them before calling this.
  void TearDown() override {
    EXPECT_EQ(CLeadTool::LiveCount(), 0);
    EXPECT_EQ(CMetaFile::LiveCount(), 0);
    EXPECT_EQ(ImgLiveBitmapCount(), liveBitmaps);
  }
  int liveBitmaps = 0;
};

// A page of a document with an undo history, shown in a view with a selection,
// and the pictures the choices pick from.
struct ChooserTest : PictureTest {
  void SetUp() override {
    // The base goes first so that the bitmap count is taken before this fixture creates a page or
    // a frame.
    PictureTest::SetUp();
    page = new CDtpPage(1000, 1000, CPoint(0, 0), FALSE);
    // Page, document and view have to point at one another before a frame opens: the tests expect
    // a choice to reach the selected frames through the view and to leave its undo step in the
    // document.
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
    view.page = page;
    folder = Folder("chooser");
    wide = folder + "wide.bmp";
    tall = folder + "tall.bmp";
    other = folder + "other.bmp";
    band = folder + "band.bmp";
    gif = folder + "pic.gif";
    // The proportions are chosen for the reshaping tests: 3:2, 2:3, another 3:2 that differs only
    // in colour, and a long 4:1 band. The GIF is a real file that exists but that no source will
    // show.
    ASSERT_TRUE(testkit::WriteFile(wide, Solid(300, 200, kRed)));
    ASSERT_TRUE(testkit::WriteFile(tall, Solid(200, 300, kGreen)));
    ASSERT_TRUE(testkit::WriteFile(other, Solid(300, 200, kBlue)));
    ASSERT_TRUE(testkit::WriteFile(band, Solid(400, 100, kRed)));
    ASSERT_TRUE(testkit::WriteFile(gif, kTinyGif));
  }
  void TearDown() override {
    // The frames on the page still hold their sources, so the pages must go before the base class
    // counts what is left alive.
    doc.DeletePages();
    PictureTest::TearDown();
  }

  // The frame goes to the page and, unless select is false, also joins the selection, on top of
  // whatever is selected already. Loops that open one frame at a time therefore clear the
  // selection first.
  CDrawImage* AddFrame(const CRect& rect, int frameKind, bool select = true) {
    CDrawImage* frame = new CDrawImage(&rect, FALSE, 0);
    frame->m_nFrameKind = frameKind;
    page->AddObject(frame);
    if (select) view.selection.AddTail(frame);
    return frame;
  }

  HistoryDoc doc;
  CDtpPage* page = nullptr;
  SelectingView view;
  PictureDialogs dialogs;
  // Declared after dialogs on purpose: members are built in order and destroyed in reverse, so the
  // installed pointer never outlives the object it points at.
  DialogsInstalled installed{&dialogs};
  std::string folder, wide, tall, other, band, gif;
};

// In the reshaping rows the picture's longer direction leads, with at least 150 units, and the
// other side follows with truncation. The 300 x 200 picture turns 100 x 100 into 150 x 100 and 400
// x 400 into 400 x 266 (400 * 200 / 300 = 266.7). The 200 x 300 picture in a 400 x 200 frame keeps
// the height of 200 and gets a width of 133, so the right edge is 50 + 133 = 183.
TEST_F(ChooserTest, ClipArtWithOriginalRatioReshapesTheFrame) {
  struct Case {
    const char* what;
    CRect frame;
    int frameKind;
    BOOL keep;
    bool wideFile;
    CRect result;
  } cases[] = {
      {"landscape into a small square: width raised to 150", {0, 0, 100, 100}, kFrameClipArt, TRUE, true,
       {0, 0, 150, 100}},
      {"landscape into a large square: height truncated", {0, 0, 400, 400}, kFrameClipArt, TRUE, true,
       {0, 0, 400, 266}},
      {"portrait into a small square: height raised to 150", {10, 20, 110, 120}, kFrameClipArt, TRUE, false,
       {10, 20, 110, 170}},
      {"the top-left corner stays", {50, 60, 450, 260}, kFrameClipArt, TRUE, false, {50, 60, 183, 260}},
      {"without the ratio the frame stays", {0, 0, 100, 100}, kFrameClipArt, FALSE, true, {0, 0, 100, 100}},
      {"a page frame never reshapes", {0, 0, 400, 400}, kFramePageFrame, TRUE, true, {0, 0, 400, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Frames of earlier rows stay on the page; dropping them from the selection keeps this choice
    // from changing them as well.
    view.selection.RemoveAll();
    CDrawImage* frame = AddFrame(c.frame, c.frameKind);
    // The flag only preselects the dialog's ratio box. It is expected to be cleared after the
    // choice, even in rows where the user keeps the box checked.
    frame->m_bFit = TRUE;
    const std::string file = c.wideFile ? wide : tall;
    dialogs.onClipArt = Pick(file, c.keep, TRUE);
    EXPECT_TRUE(frame->OnOpen(&view, FALSE));
    EXPECT_EQ(dialogs.shownClipArt.bKeepProportions, TRUE);  // the fit flag checked the box
    EXPECT_EQ(dialogs.shownClipArt.nFrameKind, c.frameKind);
    EXPECT_EQ(frame->m_rect, c.result);
    // Three members describe the position. If the saved rectangle or the rotation centre stayed
    // behind, a later drag or turn would start from the old shape.
    EXPECT_EQ(frame->m_rectSaved, c.result);
    EXPECT_EQ(frame->m_ptCentre, CPoint(GetRectCenter(c.result)));
    ASSERT_NE(frame->m_pImage, nullptr);
    EXPECT_TRUE(frame->HasRasterSource());
    EXPECT_STREQ(frame->m_strName, file.c_str());
    EXPECT_STREQ(frame->m_strCategory, "CTGY_002");
    // The script's shading TRUE ends up as load option 1.
    EXPECT_EQ(frame->m_nLoadOption, 1);
    EXPECT_FALSE(frame->m_bFit);
    EXPECT_TRUE(frame->m_bGeometryChanged);
  }
  EXPECT_GT(doc.modified, 0);
}

// Unlike a gallery choice, which keeps the top-left corner, ImportPicture keeps the centre and
// fits the picture inside the old frame. The 4:1 band in a 200 x 200 frame becomes 200 x 50 around
// y = 500, so 475 to 525; the 200 x 300 picture becomes 133 x 200, from 434 to 567.
TEST_F(ChooserTest, APlacedFileFitsInsideTheOldFrameAroundItsCentre) {
  struct Case {
    CRect frame;
    int angle;
    BOOL mirrored;
    std::string file;
    CRect result;
    int angleAfter;
  } cases[] = {
      {{400, 400, 600, 600}, 0, FALSE, band, {400, 475, 600, 525}, 0},
      {{400, 400, 600, 600}, 30, TRUE, tall, {434, 400, 567, 600}, 210},  // the mirror goes: half a turn back
      {{0, 0, 300, 100}, 0, FALSE, wide, {75, 0, 225, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Left out of the selection because ImportPicture is called on the frame itself and needs no
    // view.
    CDrawImage* frame = AddFrame(c.frame, kFrameClipArt, false);
    frame->m_nAngle = c.angle;
    frame->m_bMirrored = c.mirrored;
    frame->m_bFlipped = TRUE;
    ASSERT_TRUE(frame->ImportPicture(c.file.c_str()));
    EXPECT_EQ(frame->m_rect, c.result);
    EXPECT_EQ(frame->m_rectSaved, c.result);
    EXPECT_EQ(frame->m_ptCentre, CPoint(GetRectCenter(c.result)));
    EXPECT_EQ(frame->m_nAngle, c.angleAfter);
    EXPECT_FALSE(frame->m_bMirrored);
    EXPECT_FALSE(frame->m_bFlipped);
    EXPECT_STREQ(frame->m_strName, c.file.c_str());
    EXPECT_STREQ(frame->m_strCategory, "IMPORT");
  }
  // A file the sources cannot show changes nothing.
  CDrawImage* frame = AddFrame(CRect(0, 0, 200, 200), kFrameClipArt, false);
  // The GIF exists but has no source that shows it, while the second file does not exist. Both
  // must leave rectangle, name and source as they were, so a caller can carry on with the old
  // frame.
  EXPECT_FALSE(frame->ImportPicture(gif.c_str()));
  EXPECT_FALSE(frame->ImportPicture((folder + "missing.bmp").c_str()));
  EXPECT_EQ(frame->m_rect, CRect(0, 0, 200, 200));
  EXPECT_EQ(frame->m_pImage, nullptr);
  EXPECT_TRUE(frame->m_strName.IsEmpty());
}

// The three frames start in different states, so undo has to restore each one separately: a is
// empty, b already shows a picture, and c is empty but turned and mirrored.
TEST_F(ChooserTest, SeveralFramesChangeAsOneUndoStep) {
  CDrawImage* a = AddFrame(CRect(0, 0, 100, 100), kFrameClipArt);
  CDrawImage* b = AddFrame(CRect(200, 200, 600, 600), kFrameClipArt);
  CDrawImage* c = AddFrame(CRect(700, 0, 800, 100), kFrameClipArt);
  ASSERT_TRUE(b->ImportPicture(other.c_str()));
  const CRect bBefore(200, 200, 600, 600);
  // ImportPicture has just shrunk b to the picture's proportions. The square is put back by hand,
  // centre included, so that the choice below has a shape to change and undo a distinct one to
  // return to.
  b->m_rect = bBefore;
  b->m_ptCentre = GetRectCenter(bBefore);
  c->m_nAngle = 40;
  c->m_bMirrored = TRUE;
  dialogs.onClipArt = Pick(wide, TRUE);
  // Only a is opened, yet the choice applies to the whole selection.
  ASSERT_TRUE(a->OnOpen(&view, FALSE));

  // One compound step named after the choice, with one action per frame.
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  CCompoundAction* step = dynamic_cast<CCompoundAction*>(doc.m_undo.m_actions.GetHead());
  ASSERT_NE(step, nullptr);
  EXPECT_STREQ(step->GetName(), "Select Clipart");
  EXPECT_EQ(step->m_pHistory->m_actions.GetCount(), 3);
  EXPECT_EQ(a->m_rect, CRect(0, 0, 150, 100));
  EXPECT_EQ(b->m_rect, CRect(200, 200, 600, 466));
  EXPECT_EQ(c->m_nAngle, 220);  // another picture: the mirror goes
  EXPECT_FALSE(c->m_bMirrored);

  // One undo must take back the picture, name, rectangle, centre and mirror of the three frames
  // together. For b that means showing its former file again, not becoming empty.
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(a->m_pImage, nullptr);
  EXPECT_TRUE(a->m_strName.IsEmpty());
  EXPECT_EQ(a->m_rect, CRect(0, 0, 100, 100));
  EXPECT_STREQ(b->m_strName, other.c_str());
  EXPECT_EQ(b->m_rect, bBefore);
  EXPECT_EQ(b->m_ptCentre, CPoint(GetRectCenter(bBefore)));
  ASSERT_NE(b->m_pImage, nullptr);
  EXPECT_EQ(c->m_nAngle, 40);
  EXPECT_TRUE(c->m_bMirrored);

  // Redo has to show the new file in each frame and repeat the reshaping: b goes from 400 x 400 to
  // 400 x 266 again.
  ASSERT_TRUE(doc.m_undo.Redo());
  for (CDrawImage* frame : {a, b, c}) {
    EXPECT_STREQ(frame->m_strName, wide.c_str());
    EXPECT_NE(frame->m_pImage, nullptr);
  }
  EXPECT_EQ(b->m_rect, CRect(200, 200, 600, 466));
}

// With a single frame selected the attribute action goes into the history directly, with no
// compound step around it. The second half passes TRUE to OnOpen for a frame that has just been
// created, and then the choice records nothing.
TEST_F(ChooserTest, OneFrameStepsStraightIntoTheHistoryAndANewFrameRecordsNothing) {
  CDrawImage* frame = AddFrame(CRect(0, 0, 100, 100), kFrameImport);
  dialogs.onImport = Choose(wide, 3);
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  CUndoAction* step = static_cast<CUndoAction*>(doc.m_undo.m_actions.GetHead());
  EXPECT_NE(dynamic_cast<CAttributeAction*>(step), nullptr);
  EXPECT_STREQ(step->GetName(), "Import Image");
  // An import always takes the picture's proportions, and remembers the filter.
  EXPECT_EQ(frame->m_rect, CRect(0, 0, 150, 100));
  EXPECT_EQ(frame->m_nFilterIndex, 3);

  // Clears the step recorded above, so that an empty history below can only mean that the new
  // frame added nothing.
  doc.m_undo.Reset();
  CDrawImage* fresh = AddFrame(CRect(0, 0, 100, 100), kFrameClipArt);
  // AddFrame appended to the selection that still holds the first frame. Without this the choice
  // would change two frames.
  view.selection.RemoveAll();
  view.selection.AddTail(fresh);
  dialogs.onClipArt = Pick(tall, FALSE);
  ASSERT_TRUE(fresh->OnOpen(&view, TRUE));
  EXPECT_FALSE(doc.m_undo.CanUndo());
  EXPECT_EQ(doc.m_undo.m_actions.GetCount(), 0);
}

// A mirror is held as half a turn plus a flipped source, a flip as a flipped source alone. After a
// new file is loaded the flags, the angle and the state of the source must still agree, and this
// test follows them through three reloads.
TEST_F(ChooserTest, TheSameClipArtKeepsMirrorAndFlipAnotherDropsThem) {
  CDrawImage* frame = AddFrame(CRect(0, 0, 300, 200), kFrameClipArt);
  dialogs.onClipArt = Pick(wide, FALSE);
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  frame->m_nAngle = 10;
  // Mirroring takes the angle from 10 to 190 and turns the source over; the flip in the next line
  // turns it over again and leaves the angle alone.
  frame->Mirror(CPoint(0, 0), TRUE);
  frame->Mirror(CPoint(0, 0), FALSE);
  EXPECT_EQ(frame->m_nAngle, 190);

  // The same picture (the name in another case): mirror and flip stay, and the
  // new source is turned over twice, as the old one was.
  std::string upper = wide;
  // The cast keeps toupper within its allowed range for characters above 127.
  for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
  dialogs.onClipArt = Pick(upper, FALSE);
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  EXPECT_TRUE(frame->m_bMirrored);
  EXPECT_TRUE(frame->m_bFlipped);
  EXPECT_EQ(frame->m_nAngle, 190);
  // The two turns cancel out, so a source that was turned over only once, or for the mirror alone,
  // would show up here.
  EXPECT_FALSE(static_cast<CLeadTool*>(frame->m_pImage)->IsFlipped());

  frame->Mirror(CPoint(0, 0), FALSE);  // flipped cleared, the source flipped once
  // The script still offers the same file, so the mirror stays. With the flip flag now off, the
  // fresh source needs exactly one turn.
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  EXPECT_TRUE(static_cast<CLeadTool*>(frame->m_pImage)->IsFlipped());

  // Another picture: the mirror turns back by half a turn and the flip goes.
  frame->Mirror(CPoint(0, 0), FALSE);
  dialogs.onClipArt = Pick(other, FALSE);
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  EXPECT_FALSE(frame->m_bMirrored);
  EXPECT_FALSE(frame->m_bFlipped);
  // Dropping the mirror adds half a turn: 190 + 180 = 370, which is 10 again, the angle before any
  // mirroring.
  EXPECT_EQ(frame->m_nAngle, 10);
  EXPECT_FALSE(static_cast<CLeadTool*>(frame->m_pImage)->IsFlipped());
}

// A choice must be complete before it touches the frame. Each row gives the frame a picture and
// known settings, lets the choice fail in one way, and then checks that source, name, category,
// options, rectangle, modified count and history are as before.
TEST_F(ChooserTest, FailedChoicesChangeNothingAndAnswerNo) {
  struct Case {
    const char* what;
    int frameKind;
    std::string name;   // empty with cancel: the dialog is cancelled
    bool cancel;
    const char* message;  // the box the user sees, or none
  } cases[] = {
      {"clip art cancelled", kFrameClipArt, "", true, nullptr},
      {"import cancelled", kFrameImport, "", true, nullptr},
      {"backdrop cancelled", kFrameBackdrop, "", true, nullptr},
      {"an empty choice", kFrameClipArt, "", false, "Internal or Unrecognized Error!"},
      {"a file that is gone", kFrameClipArt, folder + "gone.bmp", false, "File not found!"},
      {"an imported file that is gone", kFrameImport, folder + "gone.bmp", false, "File not found!"},
      {"a device, not a file", kFrameClipArt, "C:\\temp\\CON.bmp", false, "Invalid filename specified!"},
      {"a picture no source shows", kFrameClipArt, gif, false, nullptr},
      {"an import no source shows", kFrameImport, gif, false, nullptr},
      {"a backdrop no source shows", kFrameBackdrop, gif, false, nullptr},
      {"a backdrop that is gone", kFrameBackdrop, folder + "gone.bmp", false, "File not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.selection.RemoveAll();
    CDrawImage* frame = AddFrame(CRect(10, 10, 110, 110), c.frameKind);
    ASSERT_TRUE(frame->ImportPicture(tall.c_str()));
    // Set again after the import, since the kind decides which of the three dialogs OnOpen shows.
    // The category needs the same, because ImportPicture writes IMPORT into it.
    frame->m_nFrameKind = c.frameKind;
    frame->m_strCategory = "CTGY_009";
    const CRect rect = frame->m_rect;
    // The pointer is compared later, so reloading the same file into a new source would count as a
    // change too.
    CImage* source = frame->m_pImage;
    const int modified = doc.modified;
    doc.m_undo.Reset();
    // This script fills in the data even when it then answers no, so values left behind by a
    // cancelled dialog must be ignored. It holds c by reference, which is fine as long as it is
    // called within this round of the loop.
    dialogs.onClipArt = [&c](ClipArtDialogData& d) {
      d.strName = c.name.c_str();
      d.bShading = TRUE;
      d.bKeepProportions = TRUE;
      return !c.cancel;
    };
    dialogs.onImport = [&c](ImportDialogData& d) {
      if (c.cancel) return false;
      d.strPath = c.name.c_str();
      d.nFileOffset = (int)c.name.rfind('\\') + 1;
      d.nFilterIndex = 4;
      return true;
    };
    // The globals keep these values after a cancel; the frame must not adopt them.
    dialogs.onBackdrop = [&c]() {
      g_strBackdropName = c.name.c_str();
      g_bBackdropShading = TRUE;
      return !c.cancel;
    };
    // Created before OnOpen because a message box is modal: control comes back only after the box
    // has closed.
    testkit::DialogWatcher watcher;
    EXPECT_FALSE(frame->OnOpen(&view, FALSE));
    if (c.message != nullptr) {
      ASSERT_EQ(watcher.Seen().size(), 1u);
      EXPECT_EQ(watcher.Seen()[0].text, c.message);
    } else {
      // A cancelled dialog shows no box, and neither does a file that exists but cannot be shown.
      // In the latter case the FALSE from OnOpen is all the caller learns.
      EXPECT_TRUE(watcher.Seen().empty());
    }
    EXPECT_EQ(frame->m_pImage, source);
    EXPECT_STREQ(frame->m_strName, tall.c_str());
    EXPECT_STREQ(frame->m_strCategory, "CTGY_009");
    EXPECT_EQ(frame->m_nLoadOption, 0);
    EXPECT_EQ(frame->m_nFilterIndex, 0);
    EXPECT_EQ(frame->m_rect, rect);
    EXPECT_EQ(doc.modified, modified);
    EXPECT_FALSE(doc.m_undo.CanUndo());
  }
}

// Follows one backdrop through choosing, blanking, a blank choice with no effect, and undo. OnOpen
// copies the frame's name, category and shading into the globals, the gallery changes them, and
// OnOpen reads them back.
TEST_F(ChooserTest, TheBackdropGalleryWorksThroughItsGlobals) {
  CDrawImage* backdrop = AddFrame(CRect(0, 0, 800, 600), kFrameBackdrop);
  backdrop->m_strCategory = "CTGY_001";
  dialogs.onBackdrop = [this]() {
    g_strBackdropName = wide.c_str();
    g_strBackdropCategory = "CTGY_004";
    g_bBackdropShading = TRUE;
    return true;
  };
  ASSERT_TRUE(backdrop->OnOpen(&view, FALSE));
  // The frame is still empty here, so the recorded name must be empty even if an earlier test left
  // something in the global.
  EXPECT_STREQ(dialogs.backdropName, "");
  EXPECT_STREQ(dialogs.backdropCategory, "CTGY_001");
  EXPECT_EQ(dialogs.backdropShading, FALSE);
  EXPECT_STREQ(backdrop->m_strName, wide.c_str());
  EXPECT_STREQ(backdrop->m_strCategory, "CTGY_004");
  EXPECT_EQ(backdrop->m_nLoadOption, 1);
  EXPECT_EQ(backdrop->m_rect, CRect(0, 0, 800, 600));  // a backdrop keeps the page
  ASSERT_TRUE(doc.m_undo.CanUndo());
  EXPECT_STREQ(static_cast<CUndoAction*>(doc.m_undo.m_actions.GetHead())->GetName(), "Backdrop");

  // The gallery starts from the current backdrop; Blank takes the picture away.
  dialogs.onBackdrop = []() {
    // An empty name together with TRUE means Blank. It differs from a cancel, which returns false,
    // and from an empty clip-art choice, which is reported as an error.
    g_strBackdropName.Empty();
    return true;
  };
  ASSERT_TRUE(backdrop->OnOpen(&view, FALSE));
  EXPECT_STREQ(dialogs.backdropName, wide.c_str());
  EXPECT_EQ(dialogs.backdropShading, TRUE);
  EXPECT_EQ(backdrop->m_pImage, nullptr);
  EXPECT_TRUE(backdrop->m_strName.IsEmpty());
  // Blank again on an empty backdrop changes nothing.
  doc.m_undo.Reset();
  // There is nothing to take away, so OnOpen answers FALSE and no empty step enters the history.
  EXPECT_FALSE(backdrop->OnOpen(&view, FALSE));
  EXPECT_FALSE(doc.m_undo.CanUndo());
  // Undo of the step that emptied it brings the picture back.
  dialogs.onBackdrop = [this]() {
    g_strBackdropName = other.c_str();
    return true;
  };
  ASSERT_TRUE(backdrop->OnOpen(&view, FALSE));
  // The step undone is the one that put other.bmp on the blank backdrop, so the frame goes back to
  // having neither source nor name.
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(backdrop->m_pImage, nullptr);
  EXPECT_TRUE(backdrop->m_strName.IsEmpty());
}

// A name with a folder opens the dialog in that folder; an empty or bare name uses the
// application's import folder. The root keeps its backslash (C:\A.BMP gives C:\), and a drive
// without one is split after the colon (C:A.BMP gives C:).
TEST_F(ChooserTest, TheImportDialogStartsWhereThePictureLies) {
  struct Case {
    const char* name;
    const char* folder;
    const char* file;
  } cases[] = {
      {"", "C:\\IMPORTS", ""},
      {"C:\\PIC\\A.BMP", "C:\\PIC", "A.BMP"},
      {"C:\\A.BMP", "C:\\", "A.BMP"},
      {"C:A.BMP", "C:", "A.BMP"},
      {"SUN.CWM", "C:\\IMPORTS", "SUN.CWM"},
      {"\\\\server\\share\\x.bmp", "\\\\server\\share", "x.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDrawImage* frame = AddFrame(CRect(0, 0, 100, 100), kFrameImport);
    frame->m_strName = c.name;
    frame->m_nFilterIndex = 5;
    frame->m_nPictureKind = kPictureDate;
    // Without a script the dialog is cancelled, but its starting values have been recorded by
    // then.
    dialogs.onImport = nullptr;
    EXPECT_FALSE(frame->OnOpen(&view, FALSE));
    EXPECT_STREQ(dialogs.shownImport.strFolder, c.folder);
    EXPECT_STREQ(dialogs.shownImport.strFileName, c.file);
    EXPECT_EQ(dialogs.shownImport.nFilterIndex, 5);
    EXPECT_EQ(dialogs.shownImport.nLoadOption, 0);
    EXPECT_EQ(dialogs.shownImport.nPictureKind, kPictureDate);
  }
  // OK moves the application's import folder to the chosen file's folder.
  view.selection.RemoveAll();
  CDrawImage* frame = AddFrame(CRect(0, 0, 100, 100), kFrameImport);
  frame->m_nPictureKind = kPictureDate;
  dialogs.onImport = Choose(wide, 2);
  ASSERT_TRUE(frame->OnOpen(&view, FALSE));
  // Exactly one entry also proves that the cancelled openings above did not move the import
  // folder. The expected value drops the closing backslash that Folder adds.
  ASSERT_EQ(dialogs.foldersSet.size(), 1u);
  EXPECT_EQ(dialogs.foldersSet[0], folder.substr(0, folder.size() - 1));
  // The script leaves the picture kind alone, so the value must pass into the dialog data and come
  // back unchanged.
  EXPECT_EQ(frame->m_nPictureKind, kPictureDate);
}

// The offset is where the file name starts, and the separator before it is dropped: 7 in
// C:\PIC\A.BMP leaves C:\PIC, while 3 in C:\A.BMP keeps the root as C:\. An offset past the end
// gives the whole path and a negative one an empty folder.
TEST(ImportFolder, IsThePathUpToItsFileName) {
  struct Case {
    const char* path;
    int offset;
    const char* folder;
  } cases[] = {{"C:\\PIC\\A.BMP", 7, "C:\\PIC"}, {"C:\\A.BMP", 3, "C:\\"},
               {"C:\\PICS\\SUB\\SUN.BMP", 12, "C:\\PICS\\SUB"}, {"A.BMP", 0, ""},
               {"C:\\X", 99, "C:\\X"}, {"C:\\X", -5, ""}};
  for (const Case& c : cases) EXPECT_STREQ(ImportFolderOf(c.path, c.offset), c.folder) << c.path;
}

// ---------------------------------------------------------------- records

// What CGraphObj writes for the same frame, then the picture's own record.
std::string ImageBytes(const CDrawImage& image, unsigned version, const std::string& name, unsigned mirrored,
                       unsigned flipped, unsigned pictureKind, unsigned frameKind, const std::string& category,
                       unsigned loadOption, int labelCell = -1, int cellShape = -1) {
  // The record starts with what the base class stores, so a plain CGraphObj with the same
  // rectangle, line, fill and angle writes that part. A test that changes another base member of
  // the picture must copy it here too.
  CGraphObj graph(&image.m_rect);
  graph.m_lineStyle = image.m_lineStyle;
  graph.m_fillStyle = image.m_fillStyle;
  graph.m_nAngle = image.m_nAngle;
  Bytes b;
  b.text(StoreRecord(graph, nullptr)).w(version).str(name).w(mirrored).w(flipped).w(pictureKind);
  // Each version only appends to the one before: 1 the frame kind, 2 the category, 3 the load
  // option, 4 the label cell and its shape. The last two arguments matter for version 4 alone.
  if (version >= 1) b.w(frameKind);
  if (version >= 2) b.str(category);
  if (version >= 3) b.w(loadOption);
  if (version >= 4) b.w(labelCell).w(cellShape);
  return b.s;
}

std::string DefaultLabelBytes() {
  Bytes b;
  // Five words and the empty string's single length byte come first, so the caption colour, the
  // last word of this line, lies at offset 11. The damaged-record test relies on that.
  b.w(273).w(4).w(1).w(0).w(0).str("").w(0);
  // This is a LOGFONT of 60 bytes: a height of -16, four more longs and eight single-byte settings
  // as zeros, then the face name filled up to 32 characters (5 + 27).
  b.d(0xFFFFFFF0).d(0).d(0).d(0).d(0).d(0).d(0).text(std::string("Arial").append(27, '\0'));
  b.str("");
  return b.s;
}

// An ordinary picture is written as version 3, a label cell as version 4, and a label adds its
// caption settings after the version 4 record.
TEST_F(PictureTest, RecordsOfBothVersionsAndTheDefaultLabel) {
  CRect r(10, 20, 310, 220);
  CDrawImage picture(&r, FALSE, 0);
  picture.m_strName = "C:\\photos\\gone.bmp";
  picture.m_strCategory = "IMPORT";
  picture.m_nFrameKind = kFrameImport;
  picture.m_nPictureKind = kPictureDate;
  picture.m_bMirrored = TRUE;
  picture.m_nLoadOption = 1;
  picture.m_nAngle = 90;
  // The picture kind 5 and frame kind 3 are written as numbers, not as kPictureDate and
  // kFrameImport, so renumbering the constants would fail here before it made saved documents
  // unreadable.
  const std::string v3 = ImageBytes(picture, 3, "C:\\photos\\gone.bmp", 1, 0, 5, 3, "IMPORT", 1);
  EXPECT_EQ(StoreRecord(picture, nullptr), v3);

  CDrawImage cell(&r, TRUE, 2);
  // A label cell starts with a light grey outline and no fill, unlike a frame whose look comes
  // from the document.
  EXPECT_EQ(cell.m_lineStyle.nPenStyle, kPenSolid);
  EXPECT_EQ(cell.m_lineStyle.crColor, RGB(192, 192, 192));
  EXPECT_EQ(cell.m_fillStyle.nBrushStyle, kBrushNone);
  EXPECT_FALSE(cell.m_bFit);
  const std::string v4 = ImageBytes(cell, 4, "", 0, 0, 0, 0, "", 0, 1, 2);
  EXPECT_EQ(StoreRecord(cell, nullptr), v4);

  CStickImg label(&r, TRUE, 1);
  const std::string labelBytes = ImageBytes(label, 4, "", 0, 0, 0, 0, "", 0, 1, 1) + DefaultLabelBytes();
  EXPECT_EQ(StoreRecord(label, nullptr), labelBytes);

  // Each reads back into a fresh object that writes the same bytes.
  struct Case {
    const char* what;
    std::string bytes;
    bool label;
  } cases[] = {{"version 3", v3, false}, {"version 4", v4, false}, {"label", labelBytes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CDrawImage> read(c.label ? new CStickImg : new CDrawImage);
    ASSERT_TRUE(LoadRecord(*read, c.bytes, nullptr));
    // Writing the object again and comparing bytes checks each stored field at once. The named
    // file does not exist, which must neither fail the load nor change the record.
    EXPECT_EQ(StoreRecord(*read, nullptr), c.bytes);
    EXPECT_EQ(read->m_pImage, nullptr);
    EXPECT_FALSE(read->m_bFit);
  }
}

TEST_F(PictureTest, OlderRecordsKeepTheConstructorValues) {
  CRect r(0, 0, 100, 100);
  CDrawImage model(&r, FALSE, 0);
  struct Case {
    unsigned version;
    int frameKind;
    const char* category;
    int loadOption;
  } cases[] = {{0, 0, "", 0}, {1, 2, "", 0}, {2, 2, "CTGY_003", 0}, {3, 2, "CTGY_003", 1}};
  // The model's bytes carry the same values each time, and the version decides how many are
  // written. Fields that a version lacks must keep what the constructor gave them: version 1 has
  // frame kind 2 but still an empty category and load option 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CDrawImage read;
    // Set to values that the record does not contain, to show that loading resets them even when
    // the version has no label part.
    read.m_bLabelCell = TRUE;  // cleared before the optional part
    read.m_nCellShape = 2;
    ASSERT_TRUE(LoadRecord(read, ImageBytes(model, c.version, "X.CWM", 0, 1, 6, 2, "CTGY_003", 1), nullptr));
    EXPECT_STREQ(read.m_strName, "X.CWM");
    EXPECT_TRUE(read.m_bFlipped);
    EXPECT_EQ(read.m_nPictureKind, kPictureCalendarGrid);
    EXPECT_EQ(read.m_nFrameKind, c.frameKind);
    EXPECT_STREQ(read.m_strCategory, c.category);
    EXPECT_EQ(read.m_nLoadOption, c.loadOption);
    EXPECT_FALSE(read.m_bLabelCell);
    EXPECT_EQ(read.m_nCellShape, 0);
  }
}

TEST_F(PictureTest, NumbersOutsideTheirTablesAndCutRecordsAreRefused) {
  CRect r(0, 0, 100, 100);
  CStickImg label(&r, TRUE, 0);
  const std::string good = StoreRecord(label, nullptr);
  // Splits the record into picture and label. The two bytes before imageEnd are the cell shape and
  // the word at imageEnd + 11 is the caption colour; the damaged rows replace exactly those words,
  // so the length stays right and only the value is bad.
  const size_t imageEnd = good.size() - DefaultLabelBytes().size();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cell shape 3", good.substr(0, imageEnd - 2) + std::string("\x03\x00", 2) + good.substr(imageEnd)},
      {"caption colour 17", good.substr(0, imageEnd + 11) + std::string("\x11\x00", 2) + good.substr(imageEnd + 13)},
  };
  for (const Case& c : cases) {
    CStickImg read;
    EXPECT_FALSE(LoadRecord(read, c.bytes, nullptr)) << c.what;
  }
  // Colour 16 (the custom slot) and shape 2 are the last good ones.
  std::string last = good;
  // Changing one byte is enough: words are stored low byte first and the high byte is already
  // zero.
  last[imageEnd - 2] = 2;
  last[imageEnd + 11] = 16;
  CStickImg read;
  ASSERT_TRUE(LoadRecord(read, last, nullptr));
  EXPECT_EQ(read.m_nCellShape, 2);
  EXPECT_EQ(read.m_nCaptionColor, 16);
  // Every cut of the record fails as a damaged file.
  for (size_t size = 0; size < good.size(); size++) {
    CStickImg cut;
    EXPECT_FALSE(LoadRecord(cut, good.substr(0, size), nullptr)) << size;
  }
}

// The frame spans 20 to 120 and 20 to 100, so its centre, where the marker is drawn, is (70, 60).
TEST_F(PictureTest, AVanishedFileKeepsItsNameAndShowsThePlaceholder) {
  const std::string folder = Folder("vanished");
  const std::string path = folder + "photo.bmp";
  CRect r(20, 20, 120, 100);
  CDrawImage model(&r, FALSE, 0);
  const std::string bytes = ImageBytes(model, 3, path, 0, 1, 0, kFrameImport, "IMPORT", 0);

  CDrawImage gone;
  ASSERT_TRUE(LoadRecord(gone, bytes, nullptr));
  EXPECT_EQ(gone.m_pImage, nullptr);
  EXPECT_STREQ(gone.m_strName, path.c_str());
  EXPECT_EQ(StoreRecord(gone, nullptr), bytes);  // written back unchanged
  {
    // On screen: the import marker at the centre; on paper: nothing.
    Canvas screen(200, 150);
    gone.Draw(screen.cdc(), nullptr, FALSE);
    EXPECT_EQ(screen.At(70 - 12, 60 - 12), kGrey);   // the marker's grey border
    EXPECT_EQ(screen.At(70 - 12 + 3, 60 - 12 + 5), kBlack);  // the photo's black edge
    Canvas paper(200, 150);
    // The flag is set by hand so that this memory canvas counts as paper.
    paper.cdc()->m_bPrinting = TRUE;
    gone.Draw(paper.cdc(), nullptr, FALSE);
    // The mask removes the top byte of the 32-bit pixel, which carries no colour.
    for (DWORD pixel : paper.Pixels()) ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
  }
  // With the file back in place the picture shows again.
  ASSERT_TRUE(testkit::WriteFile(path, Solid(40, 30, kGreen)));
  CDrawImage back;
  ASSERT_TRUE(LoadRecord(back, bytes, nullptr));
  ASSERT_NE(back.m_pImage, nullptr);
  // The record has the flip flag set without the mirror, so the source must be turned over once
  // while loading.
  EXPECT_TRUE(static_cast<CLeadTool*>(back.m_pImage)->IsFlipped());
  Canvas screen(200, 150);
  back.Draw(screen.cdc(), nullptr, FALSE);
  EXPECT_EQ(screen.At(70, 60), kGreen);
}

// Puts a metafile pack and a picture beside the test program for the test's
// life: the program folder is where names fall back to.
struct ProgramFolderFiles {
  explicit ProgramFolderFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& f : files) {
      std::string target = ExeFolder() + f.first;
      EXPECT_TRUE(testkit::WriteFile(target, f.second));
      paths.push_back(target);
    }
  }
  // Runs even when an ASSERT leaves the test early. Files left here would let later tests resolve
  // names that they expect to be missing.
  ~ProgramFolderFiles() {
    for (const std::string& p : paths) DeleteFileA(p.c_str());
  }
  std::vector<std::string> paths;
};

std::string PackTestFile(const char* relative) {
  return testkit::ReadFile(testkit::JoinPath(testkit::BinDir(), "..\\assets\\editor\\packtests\\") + relative);
}

// A pack member keeps its name, an existing file keeps its path, and otherwise the bare file name
// is tried in the program folder. A total failure gives -10 and leaves that last path in the name.
// Device names give -8 with the name untouched, even with a folder, an extension or a space before
// the dot, while console.bmp merely starts like one and is looked up normally.
TEST_F(PictureTest, NamesResolveFromThePackAFileOrTheProgramFolder) {
  const std::string folder = Folder("resolve");
  const std::string here = folder + "here.bmp";
  ASSERT_TRUE(testkit::WriteFile(here, Solid(8, 6, kBlue)));
  ASSERT_TRUE(testkit::WriteFile(folder + "clip.wmf", PlaceableRectangle(kRed)));
  std::string badSum = PlaceableRectangle(kRed);
  // Byte 20 is the low byte of the checksum, which follows ten words, so header and picture stay
  // intact and only the sum disagrees.
  badSum[20] ^= 1;
  ASSERT_TRUE(testkit::WriteFile(folder + "badsum.wmf", badSum));
  // Lives to the end of the test because the frames constructed below also look in the program
  // folder.
  ProgramFolderFiles beside({{"PACKCWM.DAT", PackTestFile("metafiles\\PACKCWM.DAT")},
                             {"CWMIDX.DAT", PackTestFile("metafiles\\CWMIDX.DAT")},
                             {"edpics_beside.bmp", Solid(5, 5, kRed)}});
  struct Case {
    std::string name;
    int result;
    int format;
    std::string resolved;
  } cases[] = {
      {"SUN.CWM", 1, 15, "SUN.CWM"},
      {"tree.CWM", 1, 15, "tree.CWM"},
      {"NOMARK.CWM", -10, -1, ExeFolder() + "NOMARK.CWM"},
      {here, 1, 6, here},
      {folder + "clip.wmf", 1, 15, folder + "clip.wmf"},
      {"C:\\nowhere\\edpics_beside.bmp", 1, 6, ExeFolder() + "edpics_beside.bmp"},
      {folder + "missing.bmp", -10, -1, ExeFolder() + "missing.bmp"},
      {"", 0, -1, ""},
      {"CON", -8, -1, "CON"},
      {"C:\\pictures\\nul.bmp", -8, -1, "C:\\pictures\\nul.bmp"},
      {"lpt1 .jpg", -8, -1, "lpt1 .jpg"},
      {"\\\\.\\PhysicalDrive0", -8, -1, "\\\\.\\PhysicalDrive0"},
      {"//?/C:/x.bmp", -8, -1, "//?/C:/x.bmp"},
      {"C:COM3", -8, -1, "C:COM3"},
      {"console.bmp", -10, -1, ExeFolder() + "console.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ResolveImageName rewrites its argument, so each row works on a copy.
    CString name = c.name.c_str();
    ImageSourceInfo info = {};
    // Starts at -1 so that a format of 6 or 15 must have been written by the call. Rows that
    // expect no picture do not check the format.
    info.Format = -1;
    EXPECT_EQ(ResolveImageName(name, &info), c.result);
    if (c.format >= 0) {
      EXPECT_EQ(info.Format, c.format);
    }
    EXPECT_STREQ(name, c.resolved.c_str());
  }
  ImageSourceInfo info = {};
  EXPECT_TRUE(IsPlaceableMetafile((folder + "clip.wmf").c_str(), &info));
  EXPECT_FALSE(IsPlaceableMetafile((folder + "badsum.wmf").c_str(), &info));
  EXPECT_FALSE(IsPlaceableMetafile(here.c_str(), &info));

  // A frame read from a file opens from the program folder but keeps its own name.
  CRect r(0, 0, 50, 50);
  CDrawImage model(&r, FALSE, 0);
  const std::string bytes = ImageBytes(model, 3, "D:\\elsewhere\\edpics_beside.bmp", 0, 0, 0, 0, "", 0);
  CDrawImage read;
  ASSERT_TRUE(LoadRecord(read, bytes, nullptr));
  EXPECT_NE(read.m_pImage, nullptr);
  // The path that was found serves to open the picture only. Storing it in the frame would tie the
  // document to this machine's program folder.
  EXPECT_STREQ(read.m_strName, "D:\\elsewhere\\edpics_beside.bmp");
  EXPECT_EQ(StoreRecord(read, nullptr), bytes);
  // A pack member opens as a metafile, a device name not at all.
  CDrawImage member(&r, "sun.cwm", 0, FALSE, 0, TRUE);
  EXPECT_NE(dynamic_cast<CMetaFile*>(member.m_pImage), nullptr);
  CDrawImage device(&r, "C:\\x\\AUX.wmf", 0, FALSE, 0, TRUE);
  EXPECT_EQ(device.m_pImage, nullptr);
}

// ---------------------------------------------------------------- drawing

// 300 x 200: red left half, blue right half, a green 30 x 30 mark at the top left.
COLORREF Marked(int x, int y) {
  // The mark sits in one corner and the halves differ, so a turn in the wrong direction or an
  // unwanted mirror changes the probed colours.
  if (x < 30 && y < 30) return kGreen;
  return x < 150 ? kRed : kBlue;
}

// The 300 x 200 frame has its centre at (250, 200). Turned by 90 degrees it covers 150 to 350
// across and 50 to 350 down, so (155, 345) shows the mark, while (120, 200) and (380, 200), inside
// the unturned frame, stay white.
TEST_F(PictureTest, ATurnedPictureFillsItsTurnedFrameOnly) {
  const std::string path = Folder("turned") + "marked.bmp";
  ASSERT_TRUE(testkit::WriteFile(path, Bmp24(300, 200, Marked)));
  CRect r(100, 100, 400, 300);
  CDrawImage picture(&r, path.c_str(), 0, FALSE, 0, TRUE);
  picture.m_strName = path.c_str();
  ASSERT_TRUE(picture.HasRasterSource());
  struct Probe {
    POINT at;
    COLORREF colour;
  };
  struct Case {
    int angle;
    std::vector<Probe> probes;
  } cases[] = {
      // A quarter turn counterclockwise: the top edge goes left, the mark to the bottom left.
      {90, {{{155, 345}, kGreen}, {{250, 300}, kRed}, {{250, 100}, kBlue}, {{120, 200}, kWhite}, {{380, 200}, kWhite}}},
      {180, {{{395, 295}, kGreen}, {{150, 200}, kBlue}, {{350, 200}, kRed}}},
      {0, {{{105, 105}, kGreen}, {{200, 250}, kRed}, {{350, 150}, kBlue}, {{250, 90}, kWhite}}},
      // At 45 degrees the bounds' corners lie outside the turned frame.
      {45, {{{85, 35}, kWhite}, {{415, 365}, kWhite}, {{85, 365}, kWhite}, {{415, 35}, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // The same object is drawn at each angle, so anything it keeps for the previous angle has to
    // be renewed when the angle changes.
    picture.m_nAngle = c.angle;
    Canvas canvas(500, 400);
    picture.Draw(canvas.cdc(), nullptr, FALSE);
    for (const Probe& p : c.probes) EXPECT_EQ(canvas.At(p.at.x, p.at.y), p.colour) << p.at.x << "," << p.at.y;
    // The centre is covered at any angle. Its exact colour is left open because red and blue meet
    // there.
    EXPECT_NE(canvas.At(250, 200), kWhite);
  }
  // Moving the frame moves the cached outline with it.
  picture.m_nAngle = 90;
  // The turned frame now covers 200 to 400 across. The mark moves from x = 155 to 205, and (160,
  // 200), inside the old place, must be white.
  picture.m_rect.OffsetRect(50, 0);
  Canvas canvas(500, 400);
  picture.Draw(canvas.cdc(), nullptr, FALSE);
  EXPECT_EQ(canvas.At(205, 345), kGreen);
  EXPECT_EQ(canvas.At(160, 200), kWhite);
}

TEST_F(PictureTest, EmptyFramesShowTheirPlaceholders) {
  CRect page(0, 0, 400, 300);
  {
    // A page frame: a patterned band 75 units wide inside the border.
    CDrawImage frame(&page, FALSE, 0);
    frame.m_nFrameKind = kFramePageFrame;
    Canvas canvas(400, 300);
    frame.Draw(canvas.cdc(), nullptr, FALSE);
    // Counts the inked pixels of an 8 x 8 square. More than 40 of 64 shows that the pattern is
    // there without fixing its exact shape, and 0 shows a clear area.
    auto inked = [&canvas](int left, int top) {
      int count = 0;
      for (int y = top; y < top + 8; y++)
        for (int x = left; x < left + 8; x++) count += canvas.At(x, y) != kWhite;
      return count;
    };
    EXPECT_GT(inked(20, 140), 40);   // left part of the band
    EXPECT_GT(inked(200, 280), 40);  // bottom part
    EXPECT_GT(inked(360, 100), 40);
    EXPECT_EQ(inked(84, 84), 0);     // inside the band
    EXPECT_EQ(inked(200, 140), 0);
    EXPECT_EQ(canvas.At(1, 150), kWhite);  // the border itself stays clear
  }
  {
    // A clip-art frame: its marker at the rotation centre.
    CRect r(100, 100, 300, 200);
    CDrawImage frame(&r, FALSE, 0);
    Canvas canvas(400, 300);
    frame.Draw(canvas.cdc(), nullptr, FALSE);
    EXPECT_EQ(canvas.At(200 - 11, 150 - 10), kGrey);
    EXPECT_EQ(canvas.At(200 - 11 + 11, 150 - 10 + 8), RGB(240, 200, 0));  // the flower's heart
  }
  {
    // A backdrop is drawn as its frame and fill: none here.
    CDrawImage backdrop(&page, FALSE, 0);
    backdrop.m_nFrameKind = kFrameBackdrop;
    Canvas canvas(400, 300);
    backdrop.Draw(canvas.cdc(), nullptr, FALSE);
    for (DWORD pixel : canvas.Pixels()) ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
  }
  // Unlike the marker of a vanished picture, which is left out on paper, the empty month is part
  // of the page and must look the same in both modes.
  for (BOOL printing : {FALSE, TRUE}) {
    // A calendar-grid frame shows an empty month on screen and on paper.
    CRect r(0, 0, 380, 285);
    CDrawImage grid(&r, FALSE, 0);
    grid.m_nPictureKind = kPictureCalendarGrid;
    Canvas canvas(400, 300);
    canvas.cdc()->m_bPrinting = printing;
    grid.Draw(canvas.cdc(), nullptr, FALSE);
    EXPECT_EQ(canvas.At(190, 0), kBlack);             // the top line
    // The header takes one nineteenth of the height, 285 / 19 = 15, and the columns are a seventh
    // of the width, 380 / 7 = 54 after truncation.
    EXPECT_EQ(canvas.At(190, 285 / 19), kBlack);      // the header's foot
    EXPECT_EQ(canvas.At(380 / 7, 5), kBlack);         // a header column
    EXPECT_EQ(canvas.At(20, 30), kWhite);
  }
}

TEST_F(PictureTest, LabelCaptionsShowOnRasterPicturesOnly) {
  const std::string folder = Folder("captions");
  ASSERT_TRUE(testkit::WriteFile(folder + "green.bmp", Solid(60, 40, kGreen)));
  ASSERT_TRUE(testkit::WriteFile(folder + "blue.wmf", PlaceableRectangle(kBlue)));
  // Looks only at the lowest 30 rows, where the caption lies, and counts exact matches. Blended
  // edge pixels of the letters do not count, hence a threshold of 20 and no fixed number.
  auto captionPixels = [](const Canvas& canvas, COLORREF colour) {
    int count = 0;
    for (int y = 70; y < 100; y++)
      for (int x = 0; x < 200; x++) count += canvas.At(x, y) == colour;
    return count;
  };
  struct Case {
    const char* file;
    int transparent;
    bool caption;
  } cases[] = {{"green.bmp", 0, true}, {"green.bmp", 1, true}, {"blue.wmf", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + std::to_string(c.transparent));
    CRect r(0, 0, 200, 100);
    CStickImg label(&r, (folder + c.file).c_str(), 0, TRUE, 0, TRUE);
    ASSERT_NE(label.m_pImage, nullptr);
    label.m_nShowCaption = 1;
    label.m_strCaption = "Marmalade";
    label.m_nCaptionColor = 9;  // red
    label.m_nTransparentCaption = c.transparent;
    label.m_captionFont.lfHeight = -24;
    Canvas canvas(200, 100);
    label.Draw(canvas.cdc(), nullptr, FALSE);
    EXPECT_EQ(captionPixels(canvas, kRed) > 20, c.caption);
    // An opaque caption hides the picture behind its text with white.
    EXPECT_EQ(captionPixels(canvas, kWhite) > 20, c.caption && c.transparent == 0);
    EXPECT_NE(canvas.At(100, 20), kWhite);  // the picture itself
  }
  // Without its switch or its text there is no caption.
  CRect r(0, 0, 200, 100);
  CStickImg label(&r, (folder + "green.bmp").c_str(), 0, TRUE, 0, TRUE);
  // Text and colour are set but m_nShowCaption is left as constructed, so the switch alone must
  // keep the caption away.
  label.m_strCaption = "Marmalade";
  label.m_nCaptionColor = 9;
  Canvas canvas(200, 100);
  label.Draw(canvas.cdc(), nullptr, FALSE);
  EXPECT_EQ(captionPixels(canvas, kRed), 0);
}

TEST_F(PictureTest, LabelSettingsCopyWithoutTheExtraText) {
  CRect r(0, 0, 100, 100);
  CStickImg a(&r, TRUE, 0), b(&r, TRUE, 1);
  a.m_strCaption = "Plum";
  a.m_nShowCaption = 1;
  a.m_nFit = 0;
  a.m_nAlignment = 8;
  a.m_nCaptionColor = 12;
  a.m_nTransparentCaption = 1;
  a.m_captionFont.lfWeight = 700;
  a.m_strExtraText = "a's notes";
  b.m_strExtraText = "b's notes";
  // The caption and its look are copied over, but the extra text belongs to the one label: b keeps
  // its own, and the clone below starts with none instead of repeating a's.
  b.CopyCaption(&a);
  EXPECT_STREQ(b.m_strCaption, "Plum");
  EXPECT_EQ(b.m_nFit, 0);
  EXPECT_EQ(b.m_nAlignment, 8);
  EXPECT_EQ(b.m_nCaptionColor, 12);
  EXPECT_EQ(b.m_nShowCaption, 1);
  EXPECT_EQ(b.m_nTransparentCaption, 1);
  EXPECT_EQ(b.m_captionFont.lfWeight, 700);
  EXPECT_STREQ(b.m_strExtraText, "b's notes");
  // The caller owns the clone, so it is held in a smart pointer that frees it before the live
  // counts are checked.
  std::unique_ptr<CDtpObj> clone(a.Clone(nullptr));
  CStickImg* copy = dynamic_cast<CStickImg*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->m_strCaption, "Plum");
  EXPECT_TRUE(copy->m_bLabelCell);
  EXPECT_TRUE(copy->m_strExtraText.IsEmpty());
}

// A mirror across one axis equals a mirror across the other plus half a turn, so the source needs
// just one kind of flip. Mirror with TRUE adds 180 degrees modulo 360 and turns the source over,
// so 200 becomes 20 and a second call restores 200; with FALSE the angle stays and only the source
// is turned over.
TEST_F(PictureTest, MirroringTurnsThePictureInPlace) {
  const std::string path = Folder("mirror") + "p.bmp";
  ASSERT_TRUE(testkit::WriteFile(path, Solid(10, 10, kRed)));
  CRect r(0, 0, 100, 100);
  CDrawImage picture(&r, path.c_str(), 0, FALSE, 0, TRUE);
  // Fetched once and used throughout: mirroring works on the existing source and does not replace
  // it.
  CLeadTool* source = static_cast<CLeadTool*>(picture.m_pImage);
  struct Case {
    int angle, afterOne;
  } cases[] = {{100, 280}, {200, 20}, {180, 0}, {0, 180}};
  for (const Case& c : cases) {
    picture.m_nAngle = c.angle;
    picture.Mirror(CPoint(0, 0), TRUE);
    EXPECT_EQ(picture.m_nAngle, c.afterOne);
    EXPECT_TRUE(picture.m_bMirrored);
    EXPECT_TRUE(source->IsFlipped());
    picture.Mirror(CPoint(0, 0), TRUE);
    EXPECT_EQ(picture.m_nAngle, c.angle);
    EXPECT_FALSE(picture.m_bMirrored);
    EXPECT_FALSE(source->IsFlipped());
  }
  // Mirror plus flip: the picture is turned by half a turn, not flipped.
  picture.m_nAngle = 30;
  picture.Mirror(CPoint(0, 0), TRUE);
  picture.Mirror(CPoint(0, 0), FALSE);
  // 30 + 180 = 210 from the mirror. The flip adds nothing to the angle and cancels the mirror's
  // turning over of the source.
  EXPECT_EQ(picture.m_nAngle, 210);
  EXPECT_TRUE(picture.m_bMirrored);
  EXPECT_TRUE(picture.m_bFlipped);
  EXPECT_FALSE(source->IsFlipped());
}

// The start is 200 x 100. At a corner handle the pointer's x sets the width and the height follows
// at 2:1, ignoring y: handle 7 at x = 500 gives 400 x 200. A side handle moves its own edge only
// and stops 11 units from the opposite one, even when the pointer has passed it, as with handle 8
// at x = 50. Backdrops, page frames and label cells do not follow the drag.
TEST_F(PictureTest, HandleDragsKeepTheStartingProportions) {
  struct Case {
    int handle;
    POINT to;
    int frameKind;
    BOOL label;
    CRect tracking;
  } cases[] = {
      {7, {500, 999}, kFrameClipArt, FALSE, {100, 100, 500, 300}},
      {3, {250, 0}, kFrameClipArt, FALSE, {250, 175, 300, 200}},
      {1, {140, 0}, kFrameImport, FALSE, {100, 180, 140, 200}},
      {5, {0, 0}, kFrameClipArt, FALSE, {0, 100, 300, 250}},
      {2, {200, 195}, kFrameClipArt, FALSE, {100, 189, 300, 200}},
      {8, {50, 150}, kFrameClipArt, FALSE, {100, 100, 111, 200}},
      {6, {200, 50}, kFrameClipArt, FALSE, {100, 100, 300, 111}},
      {4, {299, 150}, kFrameClipArt, FALSE, {289, 100, 300, 200}},
      {7, {500, 999}, kFrameBackdrop, FALSE, {100, 100, 300, 200}},
      {7, {500, 999}, kFramePageFrame, FALSE, {100, 100, 300, 200}},
      {7, {500, 999}, kFrameClipArt, TRUE, {100, 100, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle * 10 + c.frameKind);
    CRect r(100, 100, 300, 200);
    CDrawImage frame(&r, c.label, 0);
    frame.m_nFrameKind = c.frameKind;
    // The proportions come from this rectangle, saved when a drag begins, so a test that calls
    // MoveHandleTo directly has to fill it in.
    frame.m_rectSaved2 = r;
    frame.MoveHandleTo(c.handle, CPoint(c.to), nullptr);
    EXPECT_EQ(frame.m_rectSaved, c.tracking);
    // The drag changes only the tracking rectangle; the frame itself stays put until the drag is
    // finished.
    EXPECT_EQ(frame.m_rect, r);
  }
}

// ---------------------------------------------------------------- the raster source

TEST_F(PictureTest, TheRasterSourceDecidesByTheExtension) {
  const std::string folder = Folder("extensions");
  // These are folders whose names look like picture files. A search for the extension in the whole
  // path would take the BMPs inside them for GIF or TGA files.
  CreateDirectoryA((folder + "pics.gif").c_str(), nullptr);
  CreateDirectoryA((folder + "pics.tga").c_str(), nullptr);
  struct Case {
    std::string path;
    std::string bytes;
    bool loads;
    int bits;
  } cases[] = {
      {folder + "pics.gif\\a.bmp", Solid(4, 4, kRed), true, 24},
      {folder + "a.gif.bmp", Solid(4, 4, kRed), true, 24},
      {folder + "real.GIF", kTinyGif, false, 0},
      {folder + "pics.tga\\deep.bmp", MakeBmp(4, 4, 32), true, 32},  // no conversion for a BMP
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(testkit::WriteFile(c.path, c.bytes));
    CLeadTool source(c.path.c_str(), 0, FALSE);
    EXPECT_EQ(source.IsLoaded() != FALSE, c.loads);
    if (c.loads) {
      EXPECT_EQ(source.WorkingBitmap().BitsPerPixel, c.bits);
    }
  }
}

// The source first gets a size it cannot reach and must fall back to the untouched 30 x 20 bitmap,
// not end up with an empty one. The failure must not last either: the next size that is possible
// has to work.
TEST_F(PictureTest, AFailedTransformShowsThePlainPicture) {
  const std::string path = Folder("transform") + "p.bmp";
  ASSERT_TRUE(testkit::WriteFile(path, Solid(30, 20, kRed)));
  CLeadTool source(path.c_str(), 0, FALSE);
  RECT huge = {0, 0, 70000, 100};  // wider than the library resizes to
  source.SetDisplaySize(&huge);
  source.SetRotation(45);
  EXPECT_EQ(source.WorkingBitmap().Width, 30);
  EXPECT_EQ(source.WorkingBitmap().Height, 20);
  RECT frame = {0, 0, 60, 40};
  source.SetDisplaySize(&frame);
  source.SetRotation(30);
  // A 60 x 40 picture turned by 30 degrees needs about 60 * 0.87 + 40 * 0.5 = 72 units of width,
  // so more than 60 proves that both the resize and the turn took place.
  EXPECT_GT(source.WorkingBitmap().Width, 60);  // a transform that works still turns it
}

}  // namespace
