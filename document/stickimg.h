// The picture of a label-sheet cell: a picture frame with a caption line
// written at the bottom of the cell and its own placement settings (fill the
// cell or keep the proportions, alignment). The caption shows only on raster
// pictures.
#pragma once

#include "drawimage.h"

class CStickImg : public CDrawImage {
  DECLARE_SERIAL(CStickImg)
 public:
  CStickImg();
  CStickImg(const RECT* pRect, BOOL bLabelCell, int nCellShape);
  // Opens the picture at once; the caller stores its name.
  CStickImg(const RECT* pRect, const CString& name, int nLoadOption, BOOL bLabelCell, int nCellShape,
            BOOL bCacheable);

  // The picture's record, then the label record (every field always present).
  void Serialize(CArchive& ar) override;
  // A raster picture is placed by the label's own alignment and fit.
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void DrawEx(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nAlignment, BOOL bStretch) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  int LabelFit() const override { return m_nFit; }
  // Another label picture's caption settings (nothing from other pictures).
  void CopyCaptionFrom(CPictureObj* pOther) override { CopyCaption(dynamic_cast<CStickImg*>(pOther)); }

  // The caption line centred at the bottom of the rectangle (from its left
  // edge when it is wider), over the picture.
  void DrawCaption(CDC* pDC, const RECT& rect);
  void DrawPreviewWithCaption(CDC* pDC, RECT* pRect, BOOL bStretch, int nAlignment);
  // bFromOther: this label takes the other's seven caption settings; else the
  // other takes this one's. The extra text is never copied.
  void CopyCaptionSettings(CStickImg* pOther, BOOL bFromOther);
  void CopyCaption(CStickImg* pOther) { CopyCaptionSettings(pOther, TRUE); }

  int m_nFit;
  int m_nTransparentCaption;
  int m_nShowCaption;
  int m_nAlignment;
  CString m_strCaption;
  int m_nCaptionColor;  // a row of StandardColors
  LOGFONTA m_captionFont;
  CString m_strExtraText;
  WORD m_wLabelVersion;

 private:
  void InitCaption();
};
