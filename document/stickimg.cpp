/*
 * A picture object that paints a caption line over its picture and stores the caption's settings
 * with it. The constructors set defaults through InitCaption, and Serialize replaces them from an
 * archive. Painting goes through DrawEx, which lets the base class draw the picture first and then
 * calls DrawCaption. Copying attributes and cloning both rely on CopyCaptionSettings, whose flag
 * gives the direction.
 */
#include "stickimg.h"

#include <string.h>

#include "dtppage.h"
#include "geometry.h"

IMPLEMENT_SERIAL(CStickImg, CDrawImage, 0)

namespace {
// Given to new labels; a loaded label keeps the number it was read with and writes it back.
constexpr WORD kLabelRecordVersion = 273;
}

// MFC's serialization creates the object with this constructor before Serialize fills it.
CStickImg::CStickImg() : CStickImg(nullptr, FALSE, 0) {}

CStickImg::CStickImg(const RECT* pRect, BOOL bLabelCell, int nCellShape) : CDrawImage(pRect, bLabelCell, nCellShape) {
  InitCaption();
}

CStickImg::CStickImg(const RECT* pRect, const CString& name, int nLoadOption, BOOL bLabelCell, int nCellShape,
                     BOOL bCacheable)
    : CDrawImage(pRect, name, nLoadOption, bLabelCell, nCellShape, bCacheable) {
  InitCaption();
}

void CStickImg::InitCaption() {
  m_nFit = 1;
  m_nTransparentCaption = 0;
  m_nShowCaption = 0;
  m_nAlignment = kAlignCentre;
  m_nCaptionColor = 0;
  memset(&m_captionFont, 0, sizeof m_captionFont);
  // A negative height asks GDI for the character height rather than the cell height. It must
  // follow the memset, which would clear it.
  m_captionFont.lfHeight = -16;
  lstrcpynA(m_captionFont.lfFaceName, "Arial", LF_FACESIZE);
  m_wLabelVersion = kLabelRecordVersion;
}

void CStickImg::Serialize(CArchive& ar) {
  CDrawImage::Serialize(ar);
  if (ar.IsStoring()) {
    // Loading must read in this same order, and the font goes out as raw bytes, so a change to
    // either alters the file format.
    ar << m_wLabelVersion << (WORD)m_nAlignment << (WORD)m_nFit << (WORD)m_nTransparentCaption
       << (WORD)m_nShowCaption << m_strCaption << (WORD)m_nCaptionColor;
    ar.Write(&m_captionFont, sizeof m_captionFont);
    ar << m_strExtraText;
    return;
  }
  // The version is not tested: every field is always there.
  WORD version, alignment, fit, transparent, show, colour;
  ar >> version >> alignment >> fit >> transparent >> show >> m_strCaption >> colour;
  LOGFONTA font;
  ar.ReadExact(&font, sizeof font);
  ar >> m_strExtraText;
  // The colour picks a row of the colour table: anything else is a damaged record.
  if (colour > kCustomColorSlot) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  // A face name from a file may fill the whole array; GDI needs the terminator.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  m_wLabelVersion = version;
  m_nAlignment = alignment;
  m_nFit = fit;
  m_nTransparentCaption = transparent;
  m_nShowCaption = show;
  m_nCaptionColor = colour;
  m_captionFont = font;
}

void CStickImg::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) {
  if (HasRasterSource())
    DrawEx(pDC, pView, bFlag, m_nAlignment, m_nFit);
  else
    CDrawImage::Draw(pDC, pView, bFlag);
}

void CStickImg::DrawEx(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nAlignment, BOOL bStretch) {
  CDrawImage::DrawEx(pDC, pView, bFlag, nAlignment, bStretch);
  // The caption comes second, or the picture would cover it.
  if (HasRasterSource()) DrawCaption(pDC, m_rect);
}

void CStickImg::DrawPreviewWithCaption(CDC* pDC, RECT* pRect, BOOL bStretch, int nAlignment) {
  // DrawPreview gets a copy it may change; the caption is placed by the caller's rectangle.
  RECT rect = *pRect;
  DrawPreview(pDC, &rect, bStretch, nAlignment);
  if (HasRasterSource()) DrawCaption(pDC, *pRect);
}

void CStickImg::DrawCaption(CDC* pDC, const RECT& rect) {
  if (!m_nShowCaption || m_strCaption.IsEmpty()) return;
  COLORREF colour;
  // The field is public and may be set by other code, so the index is checked again before the
  // table is read.
  if (m_nCaptionColor < 0 || m_nCaptionColor > kCustomColorSlot) return;
  colour = StandardColors[m_nCaptionColor];
  HDC hDC = pDC->m_hDC;
  HFONT font = CreateFontIndirectA(&m_captionFont);
  if (font == nullptr) return;
  HGDIOBJ oldFont = SelectObject(hDC, font);
  COLORREF oldColour = SetTextColor(hDC, colour);
  int oldMode = SetBkMode(hDC, m_nTransparentCaption ? TRANSPARENT : OPAQUE);
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(pDC->m_hAttribDC, m_strCaption, m_strCaption.GetLength(), &extent);
  const int width = rect.right - rect.left;
  // With left 10, width 200 and a text 80 wide, x is 10 + 60 = 70.
  const int x = extent.cx < width ? rect.left + (width - extent.cx) / 2 : rect.left;
  TextOutA(hDC, x, rect.bottom - extent.cy, m_strCaption, m_strCaption.GetLength());
  SetBkMode(hDC, oldMode);
  SetTextColor(hDC, oldColour);
  // The font must be out of the device context before it is deleted.
  SelectObject(hDC, oldFont);
  DeleteObject(font);
}

void CStickImg::CopyCaptionSettings(CStickImg* pOther, BOOL bFromOther) {
  // Null arrives here when CopyCaption is given a picture that is not a label.
  if (pOther == nullptr || pOther == this) return;
  CStickImg* pTo = bFromOther ? this : pOther;
  CStickImg* pFrom = bFromOther ? pOther : this;
  pTo->m_nAlignment = pFrom->m_nAlignment;
  pTo->m_nFit = pFrom->m_nFit;
  pTo->m_nTransparentCaption = pFrom->m_nTransparentCaption;
  pTo->m_nShowCaption = pFrom->m_nShowCaption;
  pTo->m_strCaption = pFrom->m_strCaption;
  pTo->m_nCaptionColor = pFrom->m_nCaptionColor;
  pTo->m_captionFont = pFrom->m_captionFont;
}

void CStickImg::CopyAttributes(CDtpObj* pOther) {
  CDrawImage::CopyAttributes(pOther);
  if (CStickImg* pLabel = dynamic_cast<CStickImg*>(pOther)) CopyCaptionSettings(pLabel, TRUE);
}

CDtpObj* CStickImg::Clone(CDtpPage* pPage) {
  CStickImg* pClone = new CStickImg(&m_rect, FALSE, 0);
  FillClone(pClone);
  // FALSE pushes this label's settings into the clone, whose extra text and version stay as
  // constructed.
  CopyCaptionSettings(pClone, FALSE);
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
