// The caption: a short text turned into filled outline shapes, warped by the
// caption text shaper, stretched and turned into its frame and painted with a
// face colour or a blend in bands, an outline, and a shadow, extrusion or
// halo, from 17 preset effects or a custom one.
#pragma once

#include <vector>

#include "captionshaper.h"
#include "graphobj.h"
#include "objdialogs.h"

#pragma pack(push, 1)

// Thirteen 32-bit values, stored raw in files.
struct CaptionEffect {
  int nOutline;        // 1: the glyphs outlined in the outline colour
  int nEffect;         // 0 none, 1 shadow, 2 extrusion, 3 halo
  int nPenFactor;      // set to 1 whenever attributes are applied
  COLORREF crOutline;
  int nOffsetX;        // effect offset in shape units, set by every rebuild
  int nOffsetY;
  int nDirection;      // effect relative to the face: 0 lower right, 1 lower left, 2 upper right, 3 upper left
  COLORREF crEffect;
  int nBlend;          // 0 none, 1 bands down, 2 bands across, 3 nested rectangles
  COLORREF crBlend2;   // end colour, or middle colour of three
  COLORREF crBlend3;   // end colour of three
  int nBlendSteps;
  int bThreeColors;
};

#pragma pack(pop)

static_assert(sizeof(CaptionEffect) == 52, "CaptionEffect is 52 bytes in files");

// Effect styles 0..16; 17 is a custom effect.
constexpr int kCaptionPresetCount = 17;
constexpr int kCaptionCustomEffect = 17;
extern const CaptionEffect CaptionPresets[kCaptionPresetCount];
// Numbers a file may hold.
constexpr int kCaptionEffectKinds = 4;  // 0..3
constexpr int kCaptionDirections = 4;
constexpr int kCaptionBlendKinds = 4;

// What the Caption dialog produces.
struct CaptionAttr {
  CString strText;
  LOGFONTA font;
  COLORREF crFace;
  int nEffectStyle;
  CaptionEffect effect;
  int nShape;
};

// The shaped outline: at most 128 glyphs of 32-bit points.
constexpr int kMaxCaptionGlyphs = 128;
struct GlyphPolygonSet {
  std::vector<CaptionGlyph> glyphs;

  void Draw(HDC hDC) const;
  void DrawGlyph(HDC hDC, int nGlyph) const;
  // From (32000, 32000, -1, -1), the least and greatest of the glyph's points.
  RECT GetGlyphBounds(int nGlyph) const;
};

// The band counts of the "Blend" profile section: DrawLine (screen, 2..127)
// and PrintLine (printing, 2 and more).
struct BlendProfile {
  int nScreenSteps;
  int nPrintSteps;
};
BlendProfile ReadBlendProfile();

// Caption kinds besides ordinary captions.
enum { kCaptionYearTitle = 7, kCaptionMonthTitle = 8 };

class CDrawTitle : public CGraphObj {
  DECLARE_SERIAL(CDrawTitle)
 public:
  CDrawTitle();
  explicit CDrawTitle(const RECT* pRect, BOOL bPreview = FALSE);
  ~CDrawTitle() override;

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  void DrawPlaceholder(CDC* pDC) override;

  void SetText(const CString& text);
  // Year (date kind 7) and month (8) captions rewritten for their year or month.
  void UpdateYearTitle();
  void UpdateMonthTitle();
  void SetAttributes(const CaptionAttr& attr);
  // Shapes the text again: at twice the rectangle's size in page units without
  // a DC, at the device size with one.
  void Rebuild(CDC* pDC);
  COLORREF BlendColor(int nStep) const;
  void SetDesignSize(const SIZE* pSize) { m_sizeDesign = *pSize; }
  // The blend colours of the screen bands.
  void ComputeBlendColors();

  CaptionDialogData GetDialogData() const;
  // The dialog's result applied as the caption command applies it.
  void ApplyDialogData(const CaptionDialogData& start, const CaptionDialogData& result);

  int m_nRecordVersion;
  CString m_strText;
  LOGFONTA m_logFont;
  COLORREF m_crFace;
  int m_nEffectStyle;
  CaptionEffect m_effect;
  int m_nShape;
  int m_nDateKind;
  WORD m_wReserved;
  WORD m_wYear;
  WORD m_wMonth;
  CRect m_rcFrame;  // device units, set by every drawing pass
  GlyphPolygonSet* m_pPolygons;
  CSize m_sizeShaped;
  CSize m_sizeFitted;
  CSize m_sizeDesign;
  BOOL m_bPreview;
  double m_fScaleX, m_fScaleY;
  COLORREF m_crBlend[128];
  // The profile's band counts, read by every constructor.
  static int s_nScreenSteps;
  static int s_nPrintSteps;

 private:
  int m_nDeviceHeight;  // the rectangle's height on the DC of the drawing pass
  template <class T>
  friend CDtpObj* CloneByFields(const T& source, T* pClone, CDtpPage* pPage);
  template <class T>
  friend void CopyAttributesByFields(T* pTarget, CDtpObj* pOther);
  void CopyFieldsFrom(const CDrawTitle& src);
  void SetLayerWindow(HDC hDC, int dx, int dy, POINT centre) const;
  void DrawPlain(CDC* pDC, const GlyphPolygonSet& face);
  void DrawShadow(CDC* pDC, const GlyphPolygonSet& face, BOOL bHalo);
  void DrawExtrusion(CDC* pDC, const GlyphPolygonSet& face);
  void DrawFace(CDC* pDC, const GlyphPolygonSet& face);
  int OutlineWidth(CDC* pDC) const;
};

// A DC of the print preview: printing, but into a metafile.
BOOL IsPrintPreviewDC(CDC* pDC);
