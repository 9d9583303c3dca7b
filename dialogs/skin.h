// The editor's dialog skin: dialogs drawn over the application's pattern tile,
// with transparent labels and push buttons painted from pairs of skin pictures,
// and the fixed pixel layouts of the gallery dialogs.
#pragma once

#include "framework.h"

// Places of the skin pictures in the application's list (kSkinBitmapNames).
enum SkinPicture {
  kSkinPattern = 0,
  kSkinOk = 1, kSkinOkDown = 2,
  kSkinCancel = 3, kSkinCancelDown = 4,
  kSkinHelp = 5, kSkinHelpDown = 6,
  kSkinCalAttr = 11, kSkinCalAttrDown = 12,
  kSkinPrint = 15, kSkinPrintDown = 16,
  kSkinImport = 19, kSkinImportDown = 20,
  kSkinShading = 21, kSkinShadingDown = 22,
  kSkinFont = 27, kSkinFontDown = 28,
};

// One of the application's skin pictures (a SkinPicture place), read on its
// first use; NULL when it is missing or there is no editor application.
HGLOBAL AppSkinPicture(int nIndex);
// The main frame's palette, which every skinned window realises: the frame
// hands it here when it makes it and takes it back when it goes, so that it
// is NULL before the frame exists and after it.
HPALETTE SkinPalette();
void SetSkinPalette(HPALETTE hPalette);

// Width and height of a packed DIB; FALSE for NULL or a block that is no bitmap.
BOOL SkinPictureSize(HGLOBAL hDib, SIZE* pSize);

// The library's Help command, as the Help buttons of the templates carry it.
enum { kSkinHelpCommand = 57670 };

// One owner-drawn push button of a skinned dialog and its picture pair.
struct SkinButton {
  UINT nID;
  int nNormal;   // SkinPicture of the button's face
  int nPressed;  // SkinPicture shown while the button is held down
};

// A dialog template drawn over the pattern tile. Static texts, check boxes,
// radio buttons and group boxes show the tiles through; edit boxes, lists and
// combo boxes keep the dialog's colours. The listed push buttons (BS_OWNERDRAW
// in the template) take the size of their face picture and are painted from
// their pair; a button whose picture is missing keeps its template size and
// stays blank. A missing pattern leaves the dialog's own face.
class CSkinDialog : public CDialog {
 public:
  enum { kMaxButtons = 4 };
  // pSkin: kSkinBitmapCount pictures, NULL for the application's (each read
  // when the dialog first shows it).
  CSkinDialog(UINT nIDTemplate, const SkinButton* pButtons, int nButtons, const HGLOBAL* pSkin = nullptr,
              CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;

  // Where each listed button is, in dialog client pixels (valid while the
  // dialog exists); empty for a button the template lacks.
  CRect m_rcButton[kMaxButtons];

 protected:
  HGLOBAL Picture(int nIndex) const;
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 private:
  const HGLOBAL* m_pSkin;
  SkinButton m_buttons[kMaxButtons];
  int m_nButtons;
};

// The skinned push buttons of the editor's dialogs.
extern const SkinButton kOkCancelButtons[2];            // Year/Month, Calendar Attribute, Caption, Text
extern const SkinButton kOkCancelHelpButtons[3];        // Frame Attribute
extern const SkinButton kOkCancelAttributesButtons[3];  // Planner Calendar (1065 Attributes...)
extern const SkinButton kOkPrintButtons[2];             // Print Option (3 Print)

// Fixed layouts of the gallery dialogs, in dialog client pixels.
struct FixedControl {
  UINT nID;
  LPCSTR lpszCaption;  // NULL: no caption of its own
  RECT rect;
};
extern const RECT kLayoutGalleryRect;           // (0, 0, 640, 480)
extern const FixedControl kLayoutGalleryControls[4];   // list 1004, OK, Cancel, preview 1457
extern const RECT kLayoutCategoryRects[3];      // calendar category buttons 11 to 13
extern const RECT kPictureGalleryRect;          // backdrop and clip-art: (0, 0, 426, 456)
extern const RECT kPictureGalleryListRect;      // list 1004
extern const FixedControl kBackdropButtons[3];  // Shading, OK, Cancel
extern const FixedControl kClipArtButtons[4];   // Shading, Import, OK, Cancel
// The clip-art gallery's OK button moves left when it has no Import button
// (picture frame kind 2).
RECT ClipArtOkRect(int nFrameKind);

// The palette rule of the fixed-layout dialogs on WM_QUERYNEWPALETTE: the main
// frame's palette realised in the foreground in a client DC of pWnd (whose
// client area is invalidated); TRUE when the realisation changed any colour.
BOOL SkinQueryNewPalette(CWnd* pWnd);

// WM_PAINT of a skinned window: hPattern tiled over its client area in the
// frame's palette (the window only validated when there is no pattern).
void PaintSkinPattern(CWnd* pWnd, HGLOBAL hPattern);
