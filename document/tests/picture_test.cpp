// The picture sources of picture frames: raster pictures painted, turned,
// flipped and shaded through the imaging library with one shared bitmap per
// file, and metafile pictures from placeable files and the metafile pack,
// turned by rewriting their records, with a table of malformed metafiles.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "bmpfixture.h"
#include "metapic.h"
#include "rasterpic.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::string Folder(const char* name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void Put16(std::string& s, unsigned v) { s += (char)(v & 0xFF); s += (char)((v >> 8) & 0xFF); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

// A 24-bit BMP file; colour(x, y) with y counted from the top.
template <typename F>
std::string Bmp24(int width, int height, F colour) {
  const int stride = (width * 3 + 3) & ~3;
  std::string s = "BM";
  Put32(s, 54 + stride * height); Put32(s, 0); Put32(s, 54);
  Put32(s, 40); Put32(s, width); Put32(s, height); Put16(s, 1); Put16(s, 24);
  Put32(s, 0); Put32(s, stride * height); Put32(s, 2835); Put32(s, 2835); Put32(s, 0); Put32(s, 0);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      COLORREF c = colour(x, y);
      row += (char)GetBValue(c); row += (char)GetGValue(c); row += (char)GetRValue(c);
    }
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

// 30 x 20: red left half, blue right half, a green 6 x 6 mark in the top-left corner.
COLORREF MarkedPicture(int x, int y) {
  if (x < 6 && y < 6) return kGreen;
  return x < 15 ? kRed : kBlue;
}

// A white 32-bit canvas to paint on, read back pixel by pixel.
class Canvas {
 public:
  Canvas(int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_old = SelectObject(m_dc, m_bitmap);
    PatBlt(m_dc, 0, 0, width, height, WHITENESS);
    m_cdc.m_hDC = m_cdc.m_hAttribDC = m_dc;
  }
  ~Canvas() {
    m_cdc.m_hDC = m_cdc.m_hAttribDC = nullptr;
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  CDC* dc() { return &m_cdc; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    DWORD v = m_bits[y * m_width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  int m_width, m_height;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  DWORD* m_bits = nullptr;
  CDC m_cdc;
};

// Prepares the picture for the frame at the angle and paints it there.
void Show(CImage& picture, Canvas& canvas, RECT frame, int angle) {
  picture.SetDisplaySize(&frame);
  picture.SetRotation(angle);
  picture.Draw(canvas.dc(), &frame);
}

// ---------------------------------------------------------------- raster pictures

class RasterPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = Folder("raster");
    m_path = m_folder + "marked.bmp";
    ASSERT_TRUE(testkit::WriteFile(m_path, Bmp24(30, 20, MarkedPicture)));
    m_liveBefore = ImgLiveBitmapCount();
    m_badBefore = ImgBadFreeCount();
  }
  void TearDown() override {
    // Every source is gone: no bitmap left behind, none freed twice.
    EXPECT_EQ(CLeadTool::LiveCount(), 0);
    EXPECT_EQ(CLeadTool::CacheList(), nullptr);
    EXPECT_EQ(ImgLiveBitmapCount(), m_liveBefore);
    EXPECT_EQ(ImgBadFreeCount(), m_badBefore);
  }
  std::string m_folder, m_path;
  int m_liveBefore = 0, m_badBefore = 0;
};

TEST_F(RasterPicture, TurnsByRightAnglesAndFlips) {
  struct Case {
    int angle;
    BOOL flipped;
    int workingWidth, workingHeight;
    POINT mark;   // where the green corner lands
    POINT red;    // a point of the red half
  } cases[] = {
      {0, FALSE, 30, 20, {2, 2}, {10, 15}},
      {90, FALSE, 20, 30, {2, 27}, {10, 20}},    // counterclockwise: the top edge goes left
      {180, FALSE, 30, 20, {27, 17}, {20, 5}},
      {270, FALSE, 20, 30, {17, 2}, {10, 10}},
      {0, TRUE, 30, 20, {2, 17}, {10, 5}},       // upside down
      {90, TRUE, 20, 30, {17, 27}, {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle * 10 + c.flipped);
    CLeadTool picture(m_path.c_str(), 0, TRUE);
    ASSERT_TRUE(picture.IsLoaded());
    EXPECT_EQ(picture.GetWidth(), 30);
    EXPECT_EQ(picture.GetHeight(), 20);
    RECT frame = {0, 0, c.workingWidth, c.workingHeight};
    picture.SetDisplaySize(&frame);
    if (c.flipped) picture.ToggleFlip();
    picture.SetRotation(c.angle);
    EXPECT_EQ(picture.WorkingBitmap().Width, c.workingWidth);
    EXPECT_EQ(picture.WorkingBitmap().Height, c.workingHeight);
    // The picture's own size stays what the file holds.
    EXPECT_EQ(picture.GetWidth(), 30);
    Canvas canvas(40, 40);
    picture.Draw(canvas.dc(), &frame);
    EXPECT_EQ(canvas.At(c.mark.x, c.mark.y), kGreen);
    EXPECT_EQ(canvas.At(c.red.x, c.red.y), kRed);
    EXPECT_EQ(canvas.At(35, 35), kWhite);  // nothing outside the frame
  }
}

TEST_F(RasterPicture, OddAnglesResizeToTheFrameFirst) {
  CLeadTool picture(m_path.c_str(), 0, TRUE);
  RECT frame = {0, 0, 60, 40};
  picture.SetDisplaySize(&frame);
  picture.SetRotation(45);
  // The frame's 60 x 40, turned by 45 degrees: about 71 x 71.
  EXPECT_NEAR(picture.WorkingBitmap().Width, 71, 2);
  EXPECT_NEAR(picture.WorkingBitmap().Height, 71, 2);
  // A resize at an odd angle rebuilds; at a right angle the painting scales it.
  frame.right = 90;
  picture.SetDisplaySize(&frame);
  picture.SetRotation(45);
  EXPECT_NEAR(picture.WorkingBitmap().Width, 92, 2);
  picture.SetRotation(90);
  const ImgBitmap before = picture.WorkingBitmap();
  frame.right = 200;
  picture.SetDisplaySize(&frame);
  picture.SetRotation(90);
  EXPECT_EQ(picture.WorkingBitmap().Pixels, before.Pixels);
  picture.SetRotation(0);  // back to the shared bitmap, the turned copy freed
  EXPECT_EQ(picture.WorkingBitmap().Width, 30);
}

TEST_F(RasterPicture, KeepingProportionsPlacesByAlignment) {
  CLeadTool picture(m_path.c_str(), 0, TRUE);
  RECT frame = {0, 0, 30, 60};  // a tall frame for a wide picture
  picture.SetDisplaySize(&frame);
  picture.SetRotation(0);
  picture.SetStretch(FALSE);
  struct Case {
    int alignment;
    RECT placed;
  } cases[] = {{8, {0, 40, 30, 60}}, {0, {0, 0, 30, 20}}, {4, {0, 20, 30, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    RECT r = frame;
    Canvas canvas(30, 60);
    picture.DrawAligned(canvas.dc(), &r, c.alignment);
    EXPECT_EQ(r.left, c.placed.left);
    EXPECT_EQ(r.top, c.placed.top);
    EXPECT_EQ(r.right, c.placed.right);
    EXPECT_EQ(r.bottom, c.placed.bottom);
    EXPECT_EQ(canvas.At(2, c.placed.top + 2), kGreen);
    EXPECT_EQ(canvas.At(20, c.placed.top > 0 ? c.placed.top - 2 : 50), kWhite);
  }
}

TEST_F(RasterPicture, OneBitmapPerNameAndLoadOption) {
  const int live = ImgLiveBitmapCount();
  std::string upper = m_folder + "MARKED.BMP";
  auto a = std::make_unique<CLeadTool>(m_path.c_str(), 0, TRUE);
  auto b = std::make_unique<CLeadTool>(m_path.c_str(), 0, TRUE);
  EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 1);
  EXPECT_EQ(ImgLiveBitmapCount(), live + 1);
  auto shaded = std::make_unique<CLeadTool>(m_path.c_str(), 1, TRUE);
  auto otherCase = std::make_unique<CLeadTool>(upper.c_str(), 0, TRUE);  // names compare case-sensitively
  EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 3);
  auto copy = std::make_unique<CLeadTool>(*a);
  EXPECT_EQ(ImgLiveBitmapCount(), live + 3);
  EXPECT_EQ(CLeadTool::LiveCount(), 5);

  // Deleting frames keeps the others painting until the last one goes.
  a.reset();
  b.reset();
  EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 3);
  RECT frame = {0, 0, 30, 20};
  {
    Canvas canvas(30, 20);
    Show(*copy, canvas, frame, 0);
    EXPECT_EQ(canvas.At(2, 2), kGreen);
  }
  copy.reset();
  EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 2);
  EXPECT_EQ(ImgLiveBitmapCount(), live + 2);
  shaded.reset();
  otherCase.reset();
}

TEST_F(RasterPicture, UncachedPicturesAndTheirCopiesFreeTheirOwnBitmaps) {
  auto preview = std::make_unique<CLeadTool>(m_path.c_str(), 0, FALSE);
  auto page = std::make_unique<CLeadTool>(m_path.c_str(), 0, TRUE);
  auto copy = std::make_unique<CLeadTool>(*preview);
  EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 1);
  preview.reset();  // the copy keeps painting after the preview is gone
  RECT frame = {0, 0, 30, 20};
  Canvas canvas(30, 20);
  Show(*copy, canvas, frame, 180);
  EXPECT_EQ(canvas.At(27, 17), kGreen);
  // The last source out empties the cache and frees a bitmap of its own too.
  page.reset();
  copy.reset();
}

TEST_F(RasterPicture, ShadingLightensSixtyPercentTowardWhite) {
  CLeadTool picture(m_path.c_str(), 1, TRUE);
  RECT frame = {0, 0, 30, 20};
  Canvas canvas(30, 20);
  Show(picture, canvas, frame, 0);
  EXPECT_EQ(canvas.At(10, 15), RGB(255, 153, 153));
  EXPECT_EQ(canvas.At(25, 15), RGB(153, 153, 255));
}

TEST_F(RasterPicture, MissingAndGifPicturesStayUnloaded) {
  std::string gif = m_folder + "photo.gif";
  ASSERT_TRUE(testkit::WriteFile(gif, Bmp24(4, 4, MarkedPicture)));
  std::string junk = m_folder + "junk.bmp";
  ASSERT_TRUE(testkit::WriteFile(junk, "BM not a picture at all"));
  for (const std::string& name : {m_folder + "none.bmp", gif, junk}) {
    SCOPED_TRACE(name);
    CLeadTool picture(name.c_str(), 0, TRUE);
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.GetWidth(), 0);
    RECT frame = {0, 0, 10, 10};
    picture.SetDisplaySize(&frame);
    picture.SetRotation(90);  // nothing to turn, nothing to paint
    Canvas canvas(10, 10);
    picture.Draw(canvas.dc(), &frame);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
    EXPECT_EQ(CLeadTool::CacheList()->GetCount(), 0);
  }
}

// A 32-bit top-down Targa with alpha: the left 4 columns clear, the rest opaque red.
std::string Tga(int depth) {
  std::string s;
  s += (char)0; s += (char)0; s += (char)2;
  Put16(s, 0); Put16(s, 0); s += (char)0;
  Put16(s, 0); Put16(s, 0); Put16(s, 8); Put16(s, 8);
  s += (char)depth; s += (char)(depth == 32 ? 0x28 : 0x20);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      s += (char)0; s += (char)0; s += (char)255;
      if (depth == 32) s += (char)(x < 4 ? 0 : 255);
    }
  return s;
}

TEST_F(RasterPicture, TargaPicturesAndTransparentHits) {
  std::string deep = m_folder + "deep.tga", plain = m_folder + "plain.tga";
  ASSERT_TRUE(testkit::WriteFile(deep, Tga(32)));
  ASSERT_TRUE(testkit::WriteFile(plain, Tga(24)));
  CLeadTool converted(deep.c_str(), 0, TRUE), kept(plain.c_str(), 0, TRUE);
  ASSERT_TRUE(converted.IsLoaded());
  ASSERT_TRUE(kept.IsLoaded());
  EXPECT_EQ(converted.WorkingBitmap().BitsPerPixel, 24);
  EXPECT_EQ(kept.WorkingBitmap().BitsPerPixel, 24);

  RECT frame = {100, 100, 180, 180};
  converted.SetDisplaySize(&frame);
  converted.SetRotation(0);
  struct Hit {
    POINT p;
    BOOL hit;
  } plainHits[] = {{{110, 140}, FALSE}, {{170, 140}, TRUE}, {{90, 140}, FALSE}, {{170, 181}, FALSE}};
  for (const Hit& h : plainHits) {
    POINT p = h.p;
    EXPECT_EQ(converted.HitTestPixel(&frame, &p), h.hit) << p.x << "," << p.y;
  }
  // Turned by 180 degrees and flipped, the clear half lies on the right.
  converted.ToggleFlip();
  converted.SetRotation(180);
  POINT right = {170, 140}, left = {110, 140};
  EXPECT_FALSE(converted.HitTestPixel(&frame, &right));
  EXPECT_TRUE(converted.HitTestPixel(&frame, &left));
  // Without a transparent colour every point counts.
  POINT outside = {0, 0};
  EXPECT_TRUE(kept.HitTestPixel(&frame, &outside));
}

// ---------------------------------------------------------------- metafile pictures

std::string MetafileBits(HMETAFILE mf) {
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  std::string bits(size, '\0');
  GetMetaFileBitsEx(mf, size, &bits[0]);
  DeleteMetaFile(mf);
  return bits;
}

// 100 x 100 units: a red square polygon in the top-left quarter and a blue
// rectangle record in the top-right quarter.
std::string QuartersMetafile() {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
  HPEN redPen = CreatePen(PS_SOLID, 1, kRed), bluePen = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(dc, red);
  SelectObject(dc, redPen);
  POINT square[4] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  Polygon(dc, square, 4);
  SelectObject(dc, blue);
  SelectObject(dc, bluePen);
  Rectangle(dc, 50, 0, 100, 50);
  HMETAFILE mf = CloseMetaFile(dc);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(redPen);
  DeleteObject(bluePen);
  return MetafileBits(mf);
}

std::string Placeable(const std::string& bits, int right = 100, int bottom = 100) {
  std::string s;
  Put32(s, 0x9AC6CDD7); Put16(s, 0);
  Put16(s, 0); Put16(s, 0); Put16(s, right); Put16(s, bottom);
  Put16(s, 1440); Put32(s, 0);
  Put16(s, 0);  // the checksum is not read
  return s + bits;
}

class MetafilePicture : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = Folder("meta"); }
  void TearDown() override {
    EXPECT_EQ(CMetaFile::LiveCount(), 0);
    EXPECT_EQ(CMetaFile::CacheList(), nullptr);
  }
  std::string Write(const char* name, const std::string& bytes) {
    std::string path = m_folder + name;
    EXPECT_TRUE(testkit::WriteFile(path, bytes));
    return path;
  }
  std::string m_folder;
};

TEST_F(MetafilePicture, TurnsAndFlipsPolygonsAndRectangles) {
  std::string path = Write("quarters.wmf", Placeable(QuartersMetafile()));
  struct Case {
    int angle;
    BOOL flipped;
    POINT red, blue, white;
  } cases[] = {
      {0, FALSE, {25, 25}, {75, 25}, {50, 75}},
      {90, FALSE, {25, 75}, {25, 25}, {75, 50}},
      {180, FALSE, {75, 75}, {25, 75}, {50, 25}},
      {270, FALSE, {75, 25}, {75, 75}, {25, 50}},
      {0, TRUE, {25, 75}, {75, 75}, {50, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle * 10 + c.flipped);
    CMetaFile picture(path.c_str(), 0, TRUE);
    ASSERT_TRUE(picture.IsLoaded());
    EXPECT_EQ(picture.GetWidth(), 100);
    EXPECT_EQ(picture.GetHeight(), 100);
    EXPECT_FALSE(picture.IsRasterOnly());
    RECT frame = {0, 0, 100, 100};
    picture.SetDisplaySize(&frame);
    if (c.flipped) picture.ToggleFlip();
    picture.SetRotation(c.angle);
    Canvas canvas(100, 100);
    picture.Draw(canvas.dc(), &frame);
    EXPECT_EQ(canvas.At(c.red.x, c.red.y), kRed);
    EXPECT_EQ(canvas.At(c.blue.x, c.blue.y), kBlue);
    EXPECT_EQ(canvas.At(c.white.x, c.white.y), kWhite);
  }
}

TEST_F(MetafilePicture, OddAnglesDrawInsideTheTurnedBounds) {
  std::string path = Write("turned.wmf", Placeable(QuartersMetafile()));
  CMetaFile picture(path.c_str(), 0, TRUE);
  // Turned by 45 degrees the square picture stands on a corner inside its
  // turned bounds: the frame's corners stay empty.
  Canvas canvas(100, 100);
  Show(picture, canvas, {0, 0, 100, 100}, 45);
  EXPECT_EQ(canvas.At(3, 3), kWhite);
  EXPECT_EQ(canvas.At(96, 96), kWhite);
  // Counterclockwise, the top-left quarter turns to the left, the top-right one to the top.
  EXPECT_EQ(canvas.At(20, 50), kRed);
  EXPECT_EQ(canvas.At(50, 20), kBlue);   // the rectangle, turned with it
  EXPECT_EQ(canvas.At(80, 50), kWhite);
}

TEST_F(MetafilePicture, NegativeExtentsAreMirroredIntoPlace) {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 200, 0, nullptr);
  SetWindowExtEx(dc, -200, 100, nullptr);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  POINT strip[4] = {{0, 0}, {50, 0}, {50, 100}, {0, 100}};
  Polygon(dc, strip, 4);
  std::string path = Write("mirror.wmf", Placeable(MetafileBits(CloseMetaFile(dc)), 200, 100));
  CMetaFile picture(path.c_str(), 0, TRUE);
  ASSERT_TRUE(picture.IsLoaded());
  EXPECT_EQ(picture.GetWidth(), 200);
  EXPECT_EQ(picture.GetHeight(), 100);
  RECT frame = {0, 0, 200, 100};
  Canvas canvas(200, 100);
  Show(picture, canvas, frame, 0);
  // As the original extent showed it: the strip on the right.
  EXPECT_EQ(canvas.At(190, 50), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(10, 50), kWhite);
}

TEST_F(MetafilePicture, StretchAndProportions) {
  std::string path = Write("stretch.wmf", Placeable(QuartersMetafile()));
  CMetaFile picture(path.c_str(), 0, TRUE);
  RECT frame = {0, 0, 200, 100};
  picture.SetDisplaySize(&frame);
  picture.SetRotation(0);
  {
    Canvas canvas(200, 100);
    RECT r = frame;
    picture.Draw(canvas.dc(), &r);
    EXPECT_EQ(canvas.At(50, 25), kRed);  // stretched over the whole frame
    EXPECT_EQ(canvas.At(150, 25), kBlue);
  }
  picture.SetStretch(FALSE);
  {
    Canvas canvas(200, 100);
    RECT r = frame;
    picture.Draw(canvas.dc(), &r);
    EXPECT_EQ(r.left, 50);  // the square picture centred
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(canvas.At(75, 25), kRed);
    EXPECT_EQ(canvas.At(125, 25), kBlue);
    EXPECT_EQ(canvas.At(20, 25), kWhite);
  }
}

TEST_F(MetafilePicture, APreviewDcShowsTheSamePicture) {
  std::string path = Write("preview.wmf", Placeable(QuartersMetafile()));
  CMetaFile picture(path.c_str(), 0, TRUE);
  Canvas canvas(100, 100);
  // A print preview measures on a second handle of its own.
  HDC attribute = CreateCompatibleDC(nullptr);
  canvas.dc()->m_hAttribDC = attribute;
  Show(picture, canvas, {0, 0, 100, 100}, 90);
  canvas.dc()->m_hAttribDC = canvas.dc()->m_hDC;
  EXPECT_EQ(canvas.At(25, 75), kRed);
  EXPECT_EQ(canvas.At(25, 25), kBlue);
  POINT origin;
  GetWindowOrgEx(attribute, &origin);
  EXPECT_EQ(origin.x, 0);  // the preview's own mapping is left alone
  DeleteDC(attribute);
}

TEST_F(MetafilePicture, ShadingLightensPensAndBrushes) {
  std::string path = Write("shade.wmf", Placeable(QuartersMetafile()));
  CMetaFile picture(path.c_str(), 1, TRUE);
  RECT frame = {0, 0, 100, 100};
  Canvas canvas(100, 100);
  Show(picture, canvas, frame, 0);
  EXPECT_EQ(canvas.At(25, 25), RGB(255, 153, 153));
  EXPECT_EQ(canvas.At(75, 25), RGB(153, 153, 255));
  EXPECT_EQ(canvas.At(50, 0), RGB(153, 153, 255));  // the rectangle's pen
}

TEST_F(MetafilePicture, TextMakesARasterOnlyPicture) {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  ExtTextOutA(dc, 0, 0, 0, nullptr, "Hi", 2, nullptr);
  std::string path = Write("text.wmf", Placeable(MetafileBits(CloseMetaFile(dc))));
  CMetaFile picture(path.c_str(), 0, TRUE);
  EXPECT_TRUE(picture.IsLoaded());
  EXPECT_TRUE(picture.IsRasterOnly());
}

TEST_F(MetafilePicture, PackMembersAreSharedAndReleased) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder(module, strrchr(module, '\\') + 1);
  const std::string mark("\x12\x34\x56\x78", 4);
  WritePack(folder + "CWMIDX.DAT", folder + "PACKCWM.DAT", {{"QUARTERS", mark + QuartersMetafile()}});
  auto a = std::make_unique<CMetaFile>("QUARTERS", 0, TRUE);
  auto b = std::make_unique<CMetaFile>("QUARTERS", 0, TRUE);
  auto missing = std::make_unique<CMetaFile>("NOSUCH", 0, TRUE);
  EXPECT_FALSE(missing->IsLoaded());
  ASSERT_TRUE(a->IsLoaded());
  ASSERT_EQ(CMetaFile::CacheList()->GetCount(), 1);
  EXPECT_EQ(static_cast<CMetaFileCacheEntry*>(CMetaFile::CacheList()->GetHead())->m_nRefCount, 2);
  const HMETAFILE shared = a->WorkingMetaFile();
  EXPECT_EQ(b->WorkingMetaFile(), shared);
  auto copy = std::make_unique<CMetaFile>(*b);
  EXPECT_EQ(static_cast<CMetaFileCacheEntry*>(CMetaFile::CacheList()->GetHead())->m_nRefCount, 3);

  // A turned copy is private; the shared metafile stays as loaded.
  RECT frame = {0, 0, 100, 100};
  b->SetDisplaySize(&frame);
  b->SetRotation(90);
  EXPECT_NE(b->WorkingMetaFile(), shared);
  Canvas canvas(100, 100);
  Show(*a, canvas, frame, 0);
  EXPECT_EQ(canvas.At(25, 25), kRed);

  a.reset();
  b.reset();
  EXPECT_EQ(GetObjectType(shared), (DWORD)OBJ_METAFILE);  // the copy still holds it
  copy.reset();
  missing.reset();
  EXPECT_EQ(GetObjectType(shared), 0u);
  DeleteFileA((folder + "CWMIDX.DAT").c_str());
  DeleteFileA((folder + "PACKCWM.DAT").c_str());
}

TEST_F(MetafilePicture, UncachedMetafilesAndTheirCopies) {
  std::string path = Write("own.wmf", Placeable(QuartersMetafile()));
  auto preview = std::make_unique<CMetaFile>(path.c_str(), 0, FALSE);
  auto copy = std::make_unique<CMetaFile>(*preview);
  EXPECT_EQ(CMetaFile::CacheList()->GetCount(), 0);
  preview.reset();
  ASSERT_TRUE(copy->IsLoaded());
  RECT frame = {0, 0, 100, 100};
  Canvas canvas(100, 100);
  Show(*copy, canvas, frame, 180);
  EXPECT_EQ(canvas.At(75, 75), kRed);
}

// A metafile with `records` inserted at byte `at`, its size field kept true.
std::string Inserted(std::string bits, size_t at, const std::string& records) {
  bits.insert(at, records);
  std::string size;
  Put32(size, (DWORD)(bits.size() / 2));
  bits.replace(6, 4, size);
  return bits;
}

std::string Record(WORD function, const std::vector<WORD>& params, DWORD sizeWords = 0) {
  std::string s;
  Put32(s, sizeWords ? sizeWords : (DWORD)(3 + params.size()));
  Put16(s, function);
  for (WORD p : params) Put16(s, p);
  return s;
}

// A metafile header over the records (the size field counts the whole
// metafile), with an object table of `objects` slots.
std::string Metafile(const std::string& records, long sizeWords = -1, WORD objects = 0) {
  std::string s;
  Put16(s, 1); Put16(s, 9); Put16(s, 0x300);
  Put32(s, sizeWords >= 0 ? (DWORD)sizeWords : (DWORD)((18 + records.size()) / 2));
  Put16(s, objects); Put32(s, 8); Put16(s, 0);
  return s + records;
}

TEST_F(MetafilePicture, MalformedFilesAreRefusedWithAMessage) {
  const std::string end = Record(0, {});
  const std::string ext = Record(0x20C, {100, 100});
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"ten bytes", "0123456789", "This file not standard placeable metafile! \n Or file format error!"},
      {"no metafile header", Placeable("").substr(0, 30), "This file not standard placeable metafile! \n Or file format error!"},
      {"size beyond the file", Placeable(Metafile(ext + end, 4000)), "Unable to read metafile bits"},
      {"size field of four billion", Placeable(Metafile(ext + end, 0x7FFFFFFF)), "Unable to read metafile bits"},
      {"header size wrong", Placeable(Metafile(ext + end).replace(2, 2, std::string("\x05\x00", 2))),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"record of size zero", Placeable(Metafile(Record(0x20C, {100, 100}, 0xFFFFFFFF).replace(0, 4, std::string(4, '\0')) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"record past the end", Placeable(Metafile(Record(0x20C, {100, 100}, 500) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"no end record", Placeable(Metafile(ext)), "This file not standard placeable metafile! \n Or file format error!"},
      {"polygon count too large", Placeable(Metafile(Record(0x324, {60, 1, 2, 3, 4}) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"polypolygon counts too large", Placeable(Metafile(Record(0x538, {2, 2, 900, 0, 0, 1, 1}) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"polypolygon more polygons than words", Placeable(Metafile(Record(0x538, {40, 1}) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"rectangle without corners", Placeable(Metafile(Record(0x41B, {1, 2}) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"pen without colour", Placeable(Metafile(Record(0x2FA, {0, 1}) + end)),
       "This file not standard placeable metafile! \n Or file format error!"},
      // Records whose slot or handle would take the system's player outside the file.
      {"palette selected from past the object table", Placeable(Metafile(Record(0x234, {0x7FFF}) + end, -1, 1)),
       "This file not standard placeable metafile! \n Or file format error!"},
      {"brush naming a bitmap block", Placeable(Metafile(Record(0x2FC, {5, 0, 0, 0x1234}) + end, -1, 1)),
       "This file not standard placeable metafile! \n Or file format error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("bad.wmf", c.bytes);
    testkit::DialogWatcher watcher;
    {
      CMetaFile picture(path.c_str(), 0, TRUE);
      EXPECT_FALSE(picture.IsLoaded());
      RECT frame = {0, 0, 50, 50};
      Canvas canvas(50, 50);
      Show(picture, canvas, frame, 30);  // an empty frame
      EXPECT_EQ(canvas.At(25, 25), kWhite);
    }
    // The watcher may still be noting the box it has just answered.
    watcher.WaitForCount(1, 5000);
    std::vector<testkit::SeenDialog> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, c.message);
  }
  // A sound plain (not placeable) metafile of the same records loads.
  std::string path = Write("plain.wmf", Metafile(ext + Record(0x324, {2, 1, 2, 3, 4}) + end));
  CMetaFile picture(path.c_str(), 0, TRUE);
  EXPECT_TRUE(picture.IsLoaded());
  EXPECT_EQ(picture.GetWidth(), 100);
}

TEST_F(MetafilePicture, APaletteIsSelectedFromTheSlotItsRecordNames) {
  // The quarters, then a palette made in the slot after theirs and selected
  // by a record with a word after its slot (the system's player took the
  // slot from there).
  std::string bits = QuartersMetafile();
  const WORD slots = (WORD)((BYTE)bits[10] | ((BYTE)bits[11] << 8));
  const std::string palette = Record(0xF7, {0x300, 1, 0xFF, 0}) + Record(0x234, {slots, 0x7FFF});
  bits = Inserted(bits, bits.size() - 6, palette);  // before the end record
  std::string count;
  Put16(count, slots + 1);
  bits.replace(10, 2, count);
  std::string path = Write("palette.wmf", Placeable(bits));
  testkit::DialogWatcher watcher;
  CMetaFile picture(path.c_str(), 0, TRUE);
  ASSERT_TRUE(picture.IsLoaded());
  Canvas canvas(100, 100);
  Show(picture, canvas, {0, 0, 100, 100}, 0);
  EXPECT_EQ(canvas.At(25, 25), kRed);
  EXPECT_EQ(canvas.At(75, 25), kBlue);
  EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(MetafilePicture, APictureRestoresOnlyTheStatesItSaved) {
  // The quarters, after a restore of a state the picture never saved.
  std::string path = Write("restore.wmf", Placeable(Inserted(QuartersMetafile(), 18, Record(0x127, {0xFFFF}))));
  CMetaFile picture(path.c_str(), 0, TRUE);
  ASSERT_TRUE(picture.IsLoaded());
  // Drawn at half size, it keeps to its frame: the frame's mapping holds
  // for every record.
  Canvas canvas(100, 100);
  Show(picture, canvas, {0, 0, 50, 50}, 0);
  EXPECT_EQ(canvas.At(12, 12), kRed);
  EXPECT_EQ(canvas.At(37, 12), kBlue);
  EXPECT_EQ(canvas.At(12, 40), kWhite);
  EXPECT_EQ(canvas.At(60, 10), kWhite);
}

}  // namespace
