/*
 * Draws a caption as filled outline polygons stretched to its frame, with an optional shadow,
 * extrusion or halo behind the face and a colour blend across it. Rebuild shapes the text into
 * polygons and sets the layer offsets; Draw fits and turns a copy of them, maps the DC to the
 * turned frame, then paints the effect layer and the face. The layer methods rely on the fitted
 * size, scale factors and mapping that Draw has just set, so they cannot run on their own. Changes
 * to colours or step count need ComputeBlendColors, and changes to text, font or shape need
 * Rebuild. The blend step counts are shared by all captions.
 */
#include "drawtitle.h"

#include <string.h>

#include "docres.h"
#include "drawtext.h"
#include "dtppage.h"
#include "textcommon.h"
#include "outlineclip.h"

// The schema is 0; changes of the record are told apart by the version word that Serialize stores
// and by the document's version.
IMPLEMENT_SERIAL(CDrawTitle, CGraphObj, 0)

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128), kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255), kSilver = RGB(192, 192, 192), kYellow = RGB(255, 255, 0);

// The marker shown at the centre of an empty caption on screen.
constexpr int kCaptionMarkerBitmap = 157;
constexpr int kCaptionMarkerWidth = 24, kCaptionMarkerHeight = 10;

// The pen factor is 1 for each preset, while the offsets and the step count are left 0: Rebuild
// works out the offsets, and whoever copies a preset has to set the steps before computing blend
// colours.
CaptionEffect Preset(int outline, int effect, COLORREF outlineColor, int direction, COLORREF effectColor, int blend,
                     COLORREF colour2, COLORREF colour3, int three) {
  return CaptionEffect{outline, effect, 1, outlineColor, 0, 0, direction, effectColor, blend, colour2, colour3, 0,
                       three};
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An archive without a document counts as the current layout.
bool OldLayout(CArchive& ar) {
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  return pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion;
}

// The bounding box of a rectangle's corners turned about a centre.
CRect TurnedBounds(const RECT& rect, POINT centre, int nAngle) {
  POINT corners[4];
  GetRectCorners(rect, corners);
  if (nAngle != 0) RotatePoints(corners, 4, centre, nAngle);
  return BoundsOfPoints(corners, 4);
}

// Extents of at least 1 keep an empty box from giving GDI a zero extent, which it cannot map.
// Window extents take effect only in a scalable mapping mode, so Draw selects MM_ANISOTROPIC
// before calling this.
void SetWindowTo(HDC hDC, const CRect& box) {
  SetWindowOrgEx(hDC, box.left, box.top, nullptr);
  SetWindowExtEx(hDC, box.Width() > 0 ? box.Width() : 1, box.Height() > 0 ? box.Height() : 1, nullptr);
}

// The 8 x 8 checkerboard that fills an empty caption.
HBRUSH CreateCheckerBrush() {
  // CreateBitmap expects each scan line padded to a 16-bit boundary, so a row of 8 pixels still
  // takes a whole WORD.
  static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
  // On a null result DrawPlain falls back to the stock null brush. Otherwise the caller owns the
  // brush and deletes it.
  if (bitmap == nullptr) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

}  // namespace

// Indexed by the effect style, so every style below kCaptionCustomEffect needs its entry here.
// Files store the style number, so reordering the entries would change what a saved caption gets
// when its dialog is next applied.
const CaptionEffect CaptionPresets[kCaptionPresetCount] = {
    Preset(0, 0, kBlack, 0, kGrey, 0, kGreen, kRed, 0),    Preset(1, 0, kBlack, 0, kGrey, 0, kGreen, kRed, 0),
    Preset(1, 1, kBlack, 0, kBlack, 0, kGreen, kRed, 0),   Preset(1, 1, kBlack, 1, kBlack, 0, kGreen, kRed, 0),
    Preset(1, 1, kBlack, 2, kBlack, 0, kGreen, kRed, 0),   Preset(1, 1, kBlack, 3, kBlack, 0, kGreen, kRed, 0),
    Preset(1, 0, kBlack, 0, kGrey, 1, kBlue, kRed, 0),     Preset(1, 0, kBlack, 0, kGrey, 3, kGreen, kRed, 0),
    Preset(1, 0, kBlack, 0, kGrey, 1, kBlue, kSilver, 1),  Preset(1, 0, kBlack, 0, kGrey, 3, kGreen, kSilver, 1),
    Preset(1, 1, kBlack, 0, kBlack, 1, kBlue, kRed, 0),    Preset(1, 1, kBlack, 1, kBlack, 3, kGreen, kRed, 0),
    Preset(1, 1, kBlack, 2, kBlack, 1, kBlue, kSilver, 1), Preset(1, 1, kBlack, 3, kBlack, 3, kGreen, kSilver, 1),
    Preset(1, 1, kBlue, 0, kGrey, 3, kGreen, kSilver, 0),  Preset(1, 2, kRed, 0, kGrey, 1, kGreen, kSilver, 0),
    Preset(1, 2, kYellow, 0, kGrey, 3, kRed, kSilver, 0)};

// Every construction of a caption sets both again from the profile, which changes them for the
// captions that already exist too.
int CDrawTitle::s_nScreenSteps = 15;
int CDrawTitle::s_nPrintSteps = 40;

BlendProfile ReadBlendProfile() {
  BlendProfile profile = {15, 40};
  if (CWinApp* app = AfxGetApp()) {
    profile.nScreenSteps = (int)app->GetProfileInt("Blend", "DrawLine", 15);
    profile.nPrintSteps = (int)app->GetProfileInt("Blend", "PrintLine", 40);
  }
  // Screen colours come from the table m_crBlend, of which ComputeBlendColors fills at most 128
  // entries. Print colours are computed one by one and need no such limit.
  if (profile.nScreenSteps > 127) profile.nScreenSteps = 127;
  // Fewer than two bands leave no band size to divide by.
  if (profile.nScreenSteps < 2) profile.nScreenSteps = 2;
  if (profile.nPrintSteps < 2) profile.nPrintSteps = 2;
  return profile;
}

// True when the DC reports printing but its output handle is a metafile. DrawFace then keeps the
// screen's number of bands instead of taking the printer's.
BOOL IsPrintPreviewDC(CDC* pDC) {
  if (!pDC->IsPrinting()) return FALSE;
  DWORD type = GetObjectType(pDC->m_hDC);
  return type == OBJ_ENHMETADC || type == OBJ_METADC;
}

// ---- the polygon set

void GlyphPolygonSet::DrawGlyph(HDC hDC, int nGlyph) const {
  // All contours of the glyph go out in one call, so that the fill mode sees outer and inner
  // outlines together; drawn one by one, the hole of an "o" would be filled. A glyph without
  // contours, such as a blank, is skipped.
  const CaptionGlyph& glyph = glyphs[nGlyph];
  if (glyph.counts.empty()) return;
  PolyPolygonWithin(hDC, glyph.points.data(), glyph.counts.data(), (int)glyph.counts.size(), SelectedPenWidth(hDC));
}

void GlyphPolygonSet::Draw(HDC hDC) const {
  for (int i = 0; i < (int)glyphs.size(); i++) DrawGlyph(hDC, i);
}

// The box starts inside out, so a glyph without points returns right -1 and left 32000; DrawFace
// recognises an empty glyph by right being less than left. Points (10,20) and (30,5) give left 10,
// top 5, right 30, bottom 20.
RECT GlyphPolygonSet::GetGlyphBounds(int nGlyph) const {
  RECT r = {32000, 32000, -1, -1};
  for (const POINT& p : glyphs[nGlyph].points) {
    if (p.x < r.left) r.left = p.x;
    if (p.y < r.top) r.top = p.y;
    if (p.x > r.right) r.right = p.x;
    if (p.y > r.bottom) r.bottom = p.y;
  }
  return r;
}

// ---- the caption

CDrawTitle::CDrawTitle() : CDrawTitle(nullptr, FALSE) {}

// No polygons are made here: the first Draw finds m_pPolygons null and calls Rebuild. With
// bPreview set, Draw leaves out the drawing of the base class.
CDrawTitle::CDrawTitle(const RECT* pRect, BOOL bPreview)
    : CGraphObj(pRect), m_nRecordVersion(1), m_logFont(), m_crFace(RGB(255, 0, 255)), m_nEffectStyle(0), m_effect(),
      m_nShape(0), m_nDateKind(0), m_wReserved(0), m_wYear(1997), m_wMonth(5), m_rcFrame(0, 0, 0, 0),
      m_pPolygons(nullptr), m_sizeShaped(0, 0), m_sizeFitted(0, 0), m_sizeDesign(0, 0), m_bPreview(bPreview),
      m_fScaleX(1.0), m_fScaleY(1.0), m_crBlend(), m_nDeviceHeight(0) {
  m_logFont.lfWeight = FW_NORMAL;
  m_logFont.lfCharSet = ANSI_CHARSET;
  lstrcpynA(m_logFont.lfFaceName, "Times New Roman", LF_FACESIZE);
  m_effect = CaptionEffect{0, 0, 1, kBlack, 0, 0, 1, kGrey, 0, kGreen, kRed, 0, 0};
  BlendProfile profile = ReadBlendProfile();
  s_nScreenSteps = profile.nScreenSteps;
  s_nPrintSteps = profile.nPrintSteps;
  m_effect.nBlendSteps = s_nScreenSteps;
}

CDrawTitle::~CDrawTitle() { delete m_pPolygons; }

// Moves each channel from the face colour towards crBlend2 in equal integer steps. From 255 to 0
// in 15 steps one step is 17, so step 1 gives 238 and step 14 gives 17: the end colour itself is
// not reached. Without a blend the result is white.
COLORREF CDrawTitle::BlendColor(int nStep) const {
  if (m_effect.nBlend == 0) return RGB(255, 255, 255);
  const int n = m_effect.nBlendSteps >= 2 ? m_effect.nBlendSteps : 2;
  const COLORREF s = m_crFace, m = m_effect.crBlend2, e = m_effect.crBlend3;
  int channel[3];
  // A COLORREF holds red in its lowest byte, so k = 0, 1, 2 yields red, green, blue in the order
  // RGB takes them.
  for (int k = 0; k < 3; k++) {
    const int sv = (s >> (8 * k)) & 0xFF, mv = (m >> (8 * k)) & 0xFF, ev = (e >> (8 * k)) & 0xFF;
    int c;
    if (!m_effect.bThreeColors) {
      c = sv - nStep * ((sv - mv) / n);
    } else {
      // Three colours split the steps into two halves, face to crBlend2 and crBlend2 to crBlend3.
      // With n = 15, h is 7: steps 0 to 6 run in the first half and step 7 is exactly crBlend2.
      // Since n is at least 2, h is never zero.
      const int h = n / 2;
      c = nStep < h ? sv - nStep * ((sv - mv) / h) : mv - (nStep - h) * ((mv - ev) / h);
    }
    channel[k] = Clamp(c, 0, 255);
  }
  return RGB(channel[0], channel[1], channel[2]);
}

// Fills the table that DrawFace reads on screen. It depends on the face colour and on the blend
// colours and step count in m_effect, so it must run after any of these change or the old colours
// are painted.
void CDrawTitle::ComputeBlendColors() {
  const int steps = Clamp(m_effect.nBlendSteps, 0, 128);
  for (int i = 0; i < steps; i++) m_crBlend[i] = BlendColor(i);
}

void CDrawTitle::SetText(const CString& text) {
  m_strText = text;
  Rebuild(nullptr);
}

// A shape or style out of range becomes 0. Only the custom style takes the fields of attr.effect,
// clamped to what the drawing can handle; any other style replaces the whole effect with its
// preset and ignores attr.effect.
void CDrawTitle::SetAttributes(const CaptionAttr& attr) {
  m_strText = attr.strText;
  m_logFont = attr.font;
  m_crFace = attr.crFace;
  m_nShape = attr.nShape >= 0 && attr.nShape < kCaptionShapeCount ? attr.nShape : 0;
  m_nEffectStyle = attr.nEffectStyle >= 0 && attr.nEffectStyle <= kCaptionCustomEffect ? attr.nEffectStyle : 0;
  if (m_nEffectStyle == kCaptionCustomEffect) {
    m_effect.nOutline = attr.effect.nOutline;
    m_effect.nEffect = Clamp(attr.effect.nEffect, 0, kCaptionEffectKinds - 1);
    m_effect.crOutline = attr.effect.crOutline;
    m_effect.nDirection = Clamp(attr.effect.nDirection, 0, kCaptionDirections - 1);
    m_effect.crEffect = attr.effect.crEffect;
    m_effect.nBlend = Clamp(attr.effect.nBlend, 0, kCaptionBlendKinds - 1);
    m_effect.crBlend2 = attr.effect.crBlend2;
    m_effect.crBlend3 = attr.effect.crBlend3;
    m_effect.bThreeColors = attr.effect.bThreeColors;
  } else {
    m_effect = CaptionPresets[m_nEffectStyle];
  }
  // Must follow the copy of a preset, whose step count is 0: ComputeBlendColors would otherwise
  // fill nothing.
  m_effect.nPenFactor = 1;
  m_effect.nBlendSteps = s_nScreenSteps;
  ComputeBlendColors();
  Rebuild(nullptr);
}

// Shapes the text at a size taken from the frame: twice its page units without a DC, device pixels
// on a printer, twice the device pixels on another DC. A frame of 300 x 100 with six characters
// and no DC asks for a font 200 high and 100 wide. The proportions need not be exact, as Draw
// stretches the result to the frame.
void CDrawTitle::Rebuild(CDC* pDC) {
  LOGFONTA font = m_logFont;
  CRect r = NormalizedRect(m_rect);
  CaptionShape shape;
  const int length = m_strText.GetLength();
  if (length > 0) {
    int height, extent;
    if (pDC == nullptr) {
      height = 2 * r.Height();
      extent = 2 * r.Width();
    } else {
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      LPtoDP(pDC->m_hDC, corners, 2);
      const int deviceHeight = abs(corners[1].y - corners[0].y), deviceWidth = abs(corners[1].x - corners[0].x);
      if (pDC->IsPrinting()) {
        // A corner at 0x7FFF has hit the limit of 16-bit coordinates, so the distance between the
        // corners means nothing any more. Both sides then take the same fixed size.
        if (corners[1].y == 0x7FFF || corners[1].x == 0x7FFF || deviceHeight > 0x6FFF || deviceWidth > 0x6FFF) {
          height = extent = 0x7000;
        } else {
          height = deviceHeight;
          extent = deviceWidth;
        }
      } else {
        height = 2 * deviceHeight;
        extent = 2 * deviceWidth;
      }
    }
    // Glyph outlines come in 16.16 fixed point: a font past the printer's
    // clamp would wrap their coordinates, so every shaping keeps to it.
    if (height > 0x6FFF || extent > 0x6FFF) height = extent = 0x7000;
    font.lfHeight = height;
    // The frame's width shared out among the characters. If there are more characters than units
    // the result is 0, which lets GDI choose the width that suits the height.
    font.lfWidth = extent / length;
    ShapeCaptionText(m_strText, font, m_nShape, &shape);
    // The shift between effect layer and face follows the shaped size: a shape 600 wide and 190
    // high with six characters gives 600 / 6 / 10 = 10 across and 190 / 38 = 5 down.
    m_effect.nOffsetX = shape.nWidth / length / 10;
    m_effect.nOffsetY = shape.nHeight / 38;
  } else {
    // An empty caption is shaped from the frame's own size with a null text; DrawPlain fills the
    // polygons that result with the checkerboard.
    font.lfWidth = r.Width();
    font.lfHeight = r.Height();
    ShapeCaptionText(nullptr, font, m_nShape, &shape);
    m_effect.nOffsetX = 10;
    m_effect.nOffsetY = 10;
  }
  m_sizeShaped = CSize(shape.nWidth, shape.nHeight);
  delete m_pPolygons;
  m_pPolygons = nullptr;
  // m_pPolygons stays null when the shaping gave nothing. Draw then tries once more with its own
  // DC and returns if there is still nothing.
  if (shape.nPolygons == 0 || shape.nPoints == 0) return;
  m_pPolygons = new GlyphPolygonSet;
  for (CaptionGlyph& glyph : shape.glyphs) {
    // Glyphs past the limit are not drawn, though m_strText keeps their characters.
    if ((int)m_pPolygons->glyphs.size() >= kMaxCaptionGlyphs) break;
    m_pPolygons->glyphs.push_back(std::move(glyph));
  }
}

// Sets a window larger than the fitted text by the scaled offsets, so that both layers fit in the
// frame. Moving the window's origin moves the drawing the other way: dx = -10 puts the layer 10
// units to the right.
void CDrawTitle::SetLayerWindow(HDC hDC, int dx, int dy, POINT centre) const {
  const int ox = (int)(m_effect.nOffsetX * m_fScaleX), oy = (int)(m_effect.nOffsetY * m_fScaleY);
  CRect layer(dx, dy, dx + m_sizeFitted.cx + ox, dy + m_sizeFitted.cy + oy);
  SetWindowTo(hDC, TurnedBounds(layer, centre, m_nAngle));
}

// An eighth of the height, held to 6..90, is divided by 8 again with a minimum of 3, so the width
// lies in 3..11. A height of 400 gives 50 and then 6. Both heights are set by Draw, which must
// have come that far first.
int CDrawTitle::OutlineWidth(CDC* pDC) const {
  int a;
  if (pDC->IsPrinting()) {
    a = m_nDeviceHeight / 8;
  } else {
    a = m_sizeFitted.cy / 8;
  }
  a = Clamp(a, 6, 90);
  return a / 8 > 3 ? a / 8 : 3;
}

void CDrawTitle::DrawPlain(CDC* pDC, const GlyphPolygonSet& face) {
  HDC hDC = pDC->m_hDC;
  HBRUSH brush = m_strText.IsEmpty() ? CreateCheckerBrush() : CreateSolidBrush(m_crFace);
  HPEN pen = m_effect.nOutline ? CreatePen(PS_SOLID, OutlineWidth(pDC), m_effect.crOutline) : nullptr;
  // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
  // background colour, so these two calls make the checkerboard black and white.
  SetTextColor(hDC, RGB(0, 0, 0));
  SetBkColor(hDC, RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(hDC, brush != nullptr ? (HGDIOBJ)brush : GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(hDC, pen != nullptr ? (HGDIOBJ)pen : GetStockObject(NULL_PEN));
  face.Draw(hDC);
  // The old objects go back first, because GDI does not delete a pen or brush properly while it is
  // selected.
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

namespace {

// Where the effect layer and the face lie, by direction.
struct LayerShifts {
  // Window origins for SetLayerWindow, ex and ey for the effect and fx and fy for the face.
  // Negative values move a layer right and down.
  int ex, ey, fx, fy;
};
// With offsets 10 and 5, direction 0 puts the effect 10 right and 5 down of the face, 1 left and
// down, 2 right and up, 3 left and up. No shift is positive, so both layers stay inside the window
// that SetLayerWindow enlarges by the offsets.
LayerShifts ShiftsOf(int direction, int ox, int oy) {
  switch (direction) {
    case 1: return {0, -oy, -ox, 0};
    case 2: return {-ox, 0, 0, -oy};
    case 3: return {0, 0, -ox, -oy};
    default: return {-ox, -oy, 0, 0};
  }
}

}  // namespace

// Draws the glyphs once in the effect colour, shifted by the direction. A halo is not shifted but
// drawn with a wide pen, half of which shows outside the outline.
void CDrawTitle::DrawShadow(CDC* pDC, const GlyphPolygonSet& face, BOOL bHalo) {
  HDC hDC = pDC->m_hDC;
  const int ox = (int)(m_effect.nOffsetX * m_fScaleX), oy = (int)(m_effect.nOffsetY * m_fScaleY);
  const int sw = m_sizeFitted.cx, sh = m_sizeFitted.cy;
  POINT centre = {(sw + ox) / 2, (sh + oy) / 2};
  LayerShifts shifts = bHalo ? LayerShifts{0, 0, 0, 0} : ShiftsOf(m_effect.nDirection, ox, oy);
  SetLayerWindow(hDC, shifts.ex, shifts.ey, centre);
  HPEN pen = CreatePen(PS_SOLID, bHalo ? Clamp((sh + oy) / 8, 6, 90) : 1, m_effect.crEffect);
  HBRUSH brush = CreateSolidBrush(m_effect.crEffect);
  HGDIOBJ oldPen = SelectObject(hDC, pen), oldBrush = SelectObject(hDC, brush);
  face.Draw(hDC);
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  // Leaves the DC mapped for the face, which Draw paints next.
  SetLayerWindow(hDC, shifts.fx, shifts.fy, centre);
}

// Sweeps every edge of the outlines along the depth vector and fills the four-sided area it
// covers. Together these areas join the shifted back layer to the place where the face is drawn
// afterwards.
void CDrawTitle::DrawExtrusion(CDC* pDC, const GlyphPolygonSet& face) {
  HDC hDC = pDC->m_hDC;
  const int ox = (int)(m_effect.nOffsetX * m_fScaleX), oy = (int)(m_effect.nOffsetY * m_fScaleY);
  POINT centre = {m_sizeFitted.cx / 2, m_sizeFitted.cy / 2};
  LayerShifts shifts = ShiftsOf(m_effect.nDirection, ox, oy);
  SetLayerWindow(hDC, shifts.ex, shifts.ey, centre);
  // The depth equals the effect's shift minus the face's from ShiftsOf: for direction 1 that is (0
  // + ox, -oy - 0). The two switches must agree, or the sides end beside the face.
  POINT depth;
  switch (m_effect.nDirection) {
    case 1: depth = {ox, -oy}; break;
    case 2: depth = {-ox, oy}; break;
    case 3: depth = {ox, oy}; break;
    default: depth = {-ox, -oy}; break;
  }
  // The points of the glyphs are already turned, so the depth needs the same turn; as a vector it
  // turns about the origin.
  RotatePoints(&depth, 1, POINT{0, 0}, m_nAngle);
  HBRUSH brush = CreateSolidBrush(m_effect.crEffect);
  HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(NULL_PEN)), oldBrush = SelectObject(hDC, brush);
  for (const CaptionGlyph& glyph : face.glyphs) {
    size_t first = 0;
    for (int count : glyph.counts) {
      // Edges join successive points only, so a contour gets its closing edge only if it repeats
      // its first point at the end. The second test stops at the end of the points if the counts
      // ask for more.
      for (int i = 0; i + 1 < count && first + i + 1 < glyph.points.size(); i++) {
        const POINT p = glyph.points[first + i], q = glyph.points[first + i + 1];
        POINT quad[4] = {p, q, {q.x + depth.x, q.y + depth.y}, {p.x + depth.x, p.y + depth.y}};
        PolygonWithin(hDC, quad, 4, 0);
      }
      first += count;
    }
  }
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  DeleteObject(brush);
  SetLayerWindow(hDC, shifts.fx, shifts.fy, centre);
}

// Cuts the frame into n device regions, one per colour, and fills each glyph once per band with
// the clip set to the part they share. Any outline comes last so that the bands do not cover it.
void CDrawTitle::DrawFace(CDC* pDC, const GlyphPolygonSet& face) {
  HDC hDC = pDC->m_hDC;
  if (m_effect.nBlend == 0) {
    DrawPlain(pDC, face);
    return;
  }
  // BlendColor reads the step count from m_effect, so the count is replaced for this drawing and
  // put back at the end. A new early return after this point would have to restore it too.
  const int savedSteps = m_effect.nBlendSteps;
  const bool printing = pDC->IsPrinting() != FALSE;
  if (printing && !IsPrintPreviewDC(pDC)) m_effect.nBlendSteps = s_nPrintSteps;
  // Fewer than two bands leave no band size to divide by.
  if (m_effect.nBlendSteps < 2) m_effect.nBlendSteps = 2;
  int n = m_effect.nBlendSteps;
  const int sw = m_sizeFitted.cx, sh = m_sizeFitted.cy;
  const CRect frame(0, 0, sw, sh);
  const POINT centre = {sw / 2, sh / 2};

  std::vector<HRGN> bands;
  std::vector<COLORREF> colours;
  for (int i = 0; i < n; i++) {
    CRect band = frame;
    if (m_effect.nBlend == 1 || m_effect.nBlend == 2) {
      const bool down = m_effect.nBlend == 1;
      // Dividing by n - 1 leaves the rounding to the last band, which runs to the frame's edge.
      // With a height of 145 and n = 15 the size is 10: bands 0 to 13 cover 0 to 140 and band 14
      // the last 5.
      int size = (down ? frame.Height() : frame.Width()) / (n - 1);
      if (size < 3) size = 3;
      int from = (down ? frame.top : frame.left) + i * size;
      int to = i == n - 1 ? (down ? frame.bottom : frame.right) : from + size;
      if (down) {
        band.top = from;
        band.bottom = to;
      } else {
        band.left = from;
        band.right = to;
      }
    } else {
      // The other blends use nested frames, each painted over the one before, so the order from
      // outside in matters. A frame of 300 x 150 with n = 15 shrinks by 10 and 5 per side and
      // step, leaving 20 x 10 for band 14.
      const int dx = frame.Width() / (2 * n), dy = frame.Height() / (2 * n);
      band.DeflateRect(i * dx, i * dy);
    }
    POINT corners[4];
    GetRectCorners(band, corners);
    if (m_nAngle != 0) RotatePoints(corners, 4, centre, m_nAngle);
    // GDI builds a region line by line over the whole band: only the part
    // around what can show is made.
    std::vector<POINT> outline(corners, corners + 4);
    ClipFrame visible;
    if (VisibleFrame(hDC, 0, &visible) && !visible.HoldsAll(corners, 4)) outline = ClipPolygon(corners, 4, visible);
    HRGN region = nullptr;
    if (outline.size() >= 3) {
      // Clip regions are in device units, unlike the drawing itself, so the corners are converted
      // while the mapping for the face is in force.
      LPtoDP(hDC, outline.data(), (int)outline.size());
      region = CreatePolygonRgn(outline.data(), (int)outline.size(), ALTERNATE);
    } else {
      // A band with nothing visible gets an empty region, so the loop goes on to the next; a null
      // region ends it.
      region = CreateRectRgn(0, 0, 0, 0);
    }
    if (region == nullptr) break;
    bands.push_back(region);
    // The table was computed for the screen's step count and holds 128 colours, so printing and
    // higher steps compute theirs directly.
    colours.push_back(printing || i >= 128 ? BlendColor(i) : m_crBlend[i]);
  }

  // GetClipRgn returns 1 only if the DC has a clip region. Each glyph is then limited to it, so
  // replacing the clip below does not let the drawing spill outside.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const int hasClip = saved != nullptr ? GetClipRgn(hDC, saved) : 0;
  HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(NULL_BRUSH));
  for (int g = 0; g < (int)face.glyphs.size(); g++) {
    RECT bounds = face.GetGlyphBounds(g);
    if (bounds.right < bounds.left) continue;
    POINT corners[4];
    GetRectCorners(bounds, corners);
    LPtoDP(hDC, corners, 4);
    CRect device = BoundsOfPoints(corners, 4);
    // Regions leave out their right and bottom edges and the conversion rounds, so one pixel more
    // keeps the rim of the glyph.
    device.InflateRect(1, 1);
    HRGN glyphRegion = CreateRectRgnIndirect(&device);
    if (glyphRegion == nullptr) continue;
    if (hasClip == 1) CombineRgn(glyphRegion, glyphRegion, saved, RGN_AND);
    for (size_t j = 0; j < bands.size(); j++) {
      HRGN part = CreateRectRgn(0, 0, 0, 0);
      if (part == nullptr) break;
      if (CombineRgn(part, glyphRegion, bands[j], RGN_AND) == NULLREGION) {
        DeleteObject(part);
        continue;  // this band has nothing of the glyph, or nothing that shows
      }
      // GDI selects a copy of the region, which is why part can be deleted while the clip is still
      // in use.
      SelectClipRgn(hDC, part);
      HBRUSH brush = CreateSolidBrush(colours[j]);
      SelectObject(hDC, brush);
      face.DrawGlyph(hDC, g);
      SelectObject(hDC, GetStockObject(NULL_BRUSH));
      DeleteObject(brush);
      DeleteObject(part);
    }
    DeleteObject(glyphRegion);
  }
  // Passing null removes the clip altogether, which is right only if there was none before.
  SelectClipRgn(hDC, hasClip == 1 ? saved : nullptr);
  if (saved != nullptr) DeleteObject(saved);
  for (HRGN region : bands) DeleteObject(region);

  if (m_effect.nOutline) {
    // The same formula as OutlineWidth, but from the fitted height on a printer as well: 400 gives
    // 50 and then a pen of 6.
    const int a = Clamp(sh / 8, 6, 90);
    const int width = a / 8 > 3 ? a / 8 : 3;
    HPEN pen = CreatePen(PS_SOLID, width, m_effect.crOutline);
    SelectObject(hDC, pen);
    for (const CaptionGlyph& glyph : face.glyphs) {
      size_t first = 0;
      for (int count : glyph.counts) {
        if (first + count <= glyph.points.size()) PolylineWithin(hDC, &glyph.points[first], count, width);
        first += count;
      }
    }
    SelectObject(hDC, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  }
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  m_effect.nBlendSteps = savedSteps;
}

// The steps depend on their order: device positions are taken while the page mapping holds, the
// copy is scaled and then turned, and only then is the mapping replaced. Empty captions appear on
// screen but are not printed.
void CDrawTitle::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) {
  const bool printing = pDC->IsPrinting() != FALSE;
  if (m_strText.IsEmpty() && printing) return;
  // Printing shapes the text afresh for the size in that DC's pixels; the screen reuses the
  // polygons it has.
  if (m_pPolygons == nullptr || printing) Rebuild(pDC);
  if (m_pPolygons == nullptr) return;
  if (!m_bPreview) CGraphObj::Draw(pDC, pView, bFlag);
  HDC hDC = pDC->m_hDC;
  // Mapping, fill mode and clip are changed from here on; RestoreDC brings them all back.
  const int saved = SaveDC(hDC);
  // Contours that overlap in the same direction stay filled under WINDING, where ALTERNATE would
  // leave holes.
  SetPolyFillMode(hDC, WINDING);

  // The target frame, and the device box of the frame turned.
  CRect frame = NormalizedRect(m_rect);
  frame.left += 4;
  frame.top += 4;
  frame.right -= 2;
  frame.bottom -= 2;
  POINT ends[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
  LPtoDP(hDC, ends, 2);
  m_rcFrame.SetRect(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  POINT rectEnds[2] = {{m_rect.left, m_rect.top}, {m_rect.right, m_rect.bottom}};
  LPtoDP(hDC, rectEnds, 2);
  m_nDeviceHeight = abs(rectEnds[1].y - rectEnds[0].y);
  POINT turned[4];
  GetRectCorners(frame, turned);
  if (m_nAngle != 0) RotatePoints(turned, 4, GetRectCenter(frame), m_nAngle);
  LPtoDP(hDC, turned, 4);
  CRect viewport = BoundsOfPoints(turned, 4);

  // Aspect fitting, then the turn, on a copy.
  GlyphPolygonSet fitted = *m_pPolygons;
  // Both sizes are divided by below, so an empty shape counts as 1.
  int sw = m_sizeShaped.cx > 0 ? m_sizeShaped.cx : 1, sh = m_sizeShaped.cy > 0 ? m_sizeShaped.cy : 1;
  const int w = frame.Width(), h = frame.Height();
  m_fScaleX = m_fScaleY = 1.0;
  if (h < w && w > 0) {
    // Gives the shape the proportions of the frame by changing one axis only. A frame of 300 x 100
    // and a shape of 600 x 400 give 100 / 300 * 600 / 400 = 0.5, so the height becomes 200. The
    // layer methods scale their offsets by the same factors.
    m_fScaleY = ((double)h / w) * sw / sh;
    for (CaptionGlyph& glyph : fitted.glyphs)
      for (POINT& p : glyph.points) p.y = (LONG)(p.y * m_fScaleY);
    sh = (int)(sh * m_fScaleY);
  } else if (w < h && h > 0) {
    m_fScaleX = ((double)w / h) * sh / sw;
    for (CaptionGlyph& glyph : fitted.glyphs)
      for (POINT& p : glyph.points) p.x = (LONG)(p.x * m_fScaleX);
    sw = (int)(sw * m_fScaleX);
  }
  m_sizeFitted = CSize(sw, sh);
  // Turning comes after the scaling, since stretching one axis of turned glyphs would slant them.
  if (m_nAngle != 0)
    for (CaptionGlyph& glyph : fitted.glyphs)
      if (!glyph.points.empty()) RotatePoints(glyph.points.data(), (int)glyph.points.size(), {sw / 2, sh / 2}, m_nAngle);

  // The mode goes first, as extents are ignored in the fixed modes. The bounds of the turned text
  // then map onto the device box of the turned frame.
  SetMapMode(hDC, MM_ANISOTROPIC);
  SetViewportOrgEx(hDC, viewport.left, viewport.top, nullptr);
  SetViewportExtEx(hDC, viewport.Width() > 0 ? viewport.Width() : 1, viewport.Height() > 0 ? viewport.Height() : 1,
                   nullptr);
  SetWindowTo(hDC, TurnedBounds(CRect(0, 0, sw, sh), {sw / 2, sh / 2}, m_nAngle));

  if ((m_effect.nEffect == 0 && m_effect.nBlend == 0) || m_strText.IsEmpty()) {
    DrawPlain(pDC, fitted);
  } else {
    // The effect goes under the face, so it is drawn first and leaves the window shifted for
    // DrawFace. Kind 0 gets here only with a blend and has no layer below.
    switch (m_effect.nEffect) {
      case 1: DrawShadow(pDC, fitted, FALSE); break;
      case 2: DrawExtrusion(pDC, fitted); break;
      case 3: DrawShadow(pDC, fitted, TRUE); break;
      default: break;
    }
    DrawFace(pDC, fitted);
  }
  RestoreDC(hDC, saved);
  // The marker is placed by m_ptCentre in page coordinates, so it has to wait until RestoreDC has
  // brought the page mapping back.
  if (m_strText.IsEmpty() && !printing) DrawPlaceholder(pDC);
}

void CDrawTitle::DrawPlaceholder(CDC* pDC) {
  DrawEmptyMarker(pDC->m_hDC, kCaptionMarkerBitmap, m_ptCentre, kCaptionMarkerWidth, kCaptionMarkerHeight);
}

// Shapes the text again after a plain move as well as a resize, at the page size, since no DC is
// at hand.
void CDrawTitle::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  CGraphObj::InvalidateMove(pView, bResized);
  Rebuild(nullptr);
}

// The frame and the polygons are not copied, so a new caption has no polygons until Rebuild runs.
// The colour table is not copied either but computed again from the copied colours and step count.
void CDrawTitle::CopyFieldsFrom(const CDrawTitle& src) {
  m_lineStyle = src.m_lineStyle;
  m_fillStyle = src.m_fillStyle;
  m_nAngle = src.m_nAngle;
  m_strText = src.m_strText;
  m_logFont = src.m_logFont;
  m_crFace = src.m_crFace;
  m_nEffectStyle = src.m_nEffectStyle;
  m_effect = src.m_effect;
  m_nShape = src.m_nShape;
  m_nDateKind = src.m_nDateKind;
  m_wReserved = src.m_wReserved;
  m_wYear = src.m_wYear;
  m_wMonth = src.m_wMonth;
  ComputeBlendColors();
}

CDtpObj* CDrawTitle::Clone(CDtpPage* pPage) { return CloneByFields(*this, new CDrawTitle(&m_rect), pPage); }

void CDrawTitle::CopyAttributes(CDtpObj* pOther) { CopyAttributesByFields(this, pOther); }

// The order and widths here are the file format. The effect and the font are written as raw
// structures, so changing either one's layout makes existing files unreadable.
void CDrawTitle::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Date kinds up to 6 are written as version 0, without the last three words; on loading, year
    // and month then become 1997 and 5. Kind 7 writes the record version and the three words.
    WORD version = m_nDateKind <= 6 ? 0 : (WORD)m_nRecordVersion;
    ar << version << m_strText << (WORD)m_nEffectStyle;
    ar.Write(&m_effect, sizeof m_effect);
    ar << (WORD)m_nShape;
    ar.Write(&m_logFont, sizeof m_logFont);
    ar << (DWORD)m_crFace << (WORD)m_nDateKind;
    if (version != 0) ar << m_wReserved << m_wYear << m_wMonth;
    return;
  }

  // Everything is read into locals and checked before the caption's own fields are set, so an
  // exception on the way leaves those fields as they were.
  WORD version, style, shape, dateKind, reserved = 0, year = 1997, month = 5;
  CString text;
  CaptionEffect effect;
  LOGFONTA font;
  DWORD face;
  ar >> version >> text >> style;
  if (OldLayout(ar)) {
    // Older files hold the same thirteen fields in the same order, nine of them as 16-bit numbers
    // and four as DWORDs, 34 bytes in all. Signed shorts keep negative values when widened.
    short v0, v1, v2, v4, v5, v6, v8, v11, v12;
    DWORD v3, v7, v9, v10;
    ar >> v0 >> v1 >> v2 >> v3 >> v4 >> v5 >> v6 >> v7 >> v8 >> v9 >> v10 >> v11 >> v12;
    effect = CaptionEffect{v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12};
  } else {
    ar.ReadExact(&effect, sizeof effect);
  }
  ar >> shape;
  ReadLogFont(ar, &font);
  ar >> face >> dateKind;
  if (version != 0) ar >> reserved >> year >> month;
  // The drawing indexes its tables with these: a file holding anything else is damaged.
  if (style > kCaptionCustomEffect || shape >= kCaptionShapeCount || effect.nEffect < 0 ||
      effect.nEffect >= kCaptionEffectKinds || effect.nDirection < 0 || effect.nDirection >= kCaptionDirections ||
      effect.nBlend < 0 || effect.nBlend >= kCaptionBlendKinds)
    AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  m_strText = text;
  m_nEffectStyle = style;
  m_effect = effect;
  m_nShape = shape;
  m_logFont = font;
  m_crFace = face;
  m_nDateKind = dateKind;
  m_wReserved = reserved;
  m_wYear = year;
  m_wMonth = month;
  m_rcFrame.SetRect(0, 0, 0, 0);
  m_sizeDesign = CSize(m_rect.Width(), m_rect.Height());
  // The step count in the file gives way to the current screen setting, and the colour table is
  // then computed to match it.
  m_effect.nBlendSteps = s_nScreenSteps;
  ComputeBlendColors();
  Rebuild(nullptr);
}

// ---- the Caption dialog

CaptionDialogData CDrawTitle::GetDialogData() const {
  CaptionDialogData data;
  data.strText = m_strText;
  data.font = m_logFont;
  // The dialog works with indexes into StandardColors rather than colour values; ApplyDialogData
  // turns them back with ColorOfIndex.
  data.nFontColor = FindColorIndex(StandardColors, m_crFace);
  data.nOutlineColor = FindColorIndex(StandardColors, m_effect.crOutline);
  data.nShadowColor = FindColorIndex(StandardColors, m_effect.crEffect);
  data.nBlendColor = FindColorIndex(StandardColors, m_effect.crBlend2);
  data.nLastColor = FindColorIndex(StandardColors, m_effect.crBlend3);
  data.nShape = m_nShape;
  data.nEffect = m_nEffectStyle;
  data.bOutline = m_effect.nOutline != 0;
  data.nShadowKind = m_effect.nEffect;
  data.nBlendKind = m_effect.nBlend;
  data.nShadowPosition = m_effect.nDirection;
  data.bLastColor = m_effect.bThreeColors != 0;
  data.nDatePart = m_nDateKind;
  data.wYear = m_wYear;
  data.wMonth = m_wMonth;
  return data;
}

// Applied to each selected caption in turn. Text, date kind, year and month change only if the
// dialog changed them, so captions with different texts keep their own; font, colours, shape and
// effect are taken from the result even if untouched.
void CDrawTitle::ApplyDialogData(const CaptionDialogData& start, const CaptionDialogData& result) {
  if (result.strText != start.strText) m_strText = result.strText;
  m_logFont = result.font;
  ColorOfIndex(result.nFontColor, &m_crFace);
  // A shape out of range leaves the present one, unlike SetAttributes, which falls back to 0.
  m_nShape = result.nShape >= 0 && result.nShape < kCaptionShapeCount ? result.nShape : m_nShape;
  if (result.nEffect >= 0 && result.nEffect <= kCaptionCustomEffect) m_nEffectStyle = result.nEffect;
  if (m_nEffectStyle == kCaptionCustomEffect) {
    m_effect.nOutline = result.bOutline ? 1 : 0;
    m_effect.nEffect = Clamp(result.nShadowKind, 0, kCaptionEffectKinds - 1);
    ColorOfIndex(result.nOutlineColor, &m_effect.crOutline);
    m_effect.nDirection = Clamp(result.nShadowPosition, 0, kCaptionDirections - 1);
    ColorOfIndex(result.nShadowColor, &m_effect.crEffect);
    m_effect.nBlend = Clamp(result.nBlendKind, 0, kCaptionBlendKinds - 1);
    ColorOfIndex(result.nBlendColor, &m_effect.crBlend2);
    ColorOfIndex(result.nLastColor, &m_effect.crBlend3);
    m_effect.bThreeColors = result.bLastColor ? 1 : 0;
  } else {
    m_effect = CaptionPresets[m_nEffectStyle];
  }
  m_effect.nPenFactor = 1;
  // Copying a preset has set the steps to 0, so the count must be in place before the colours are
  // computed.
  m_effect.nBlendSteps = s_nScreenSteps;
  ComputeBlendColors();
  Rebuild(nullptr);
  if (result.nDatePart != start.nDatePart) m_nDateKind = result.nDatePart;
  if (result.wYear != start.wYear) m_wYear = result.wYear;
  if (result.wMonth != start.wMonth) m_wMonth = result.wMonth;
}

// Returns FALSE with nothing changed if there are no dialogs or the user cancels. The dialog edits
// a copy, so that start and result can be compared for every selected caption.
BOOL CDrawTitle::OnOpen(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* dialogs = GetObjectDialogs();
  if (dialogs == nullptr) return FALSE;
  CaptionDialogData start = GetDialogData();
  CaptionDialogData result = start;
  if (!dialogs->EditCaption(dynamic_cast<CWnd*>(pView), result)) return FALSE;
  ApplyDialogToSelection<CDrawTitle>(this, pView, bNewObject, IDS_UNDO_CAPTION_ATTR, start, result);
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  return TRUE;
}
