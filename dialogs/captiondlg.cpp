/*
 * Lets the user edit a caption's font, colours, shape and effect, and paints a sample from the
 * settings as they change. The members hold the state between events: UpdateData moves the colour
 * rows, checks, radio groups and text, while effect, shape and shadow position are read from their
 * lists by hand. Handlers refresh the members first and then invalidate the preview, whose paint
 * code reads both members and live controls. Choosing a preset overwrites the effect members, so
 * the custom values are parked in m_savedCustom and brought back when the custom row is chosen
 * again.
 */
#include "captiondlg.h"

#include "caldlgs.h"

#include <stdlib.h>

#include "dlgres.h"
#include "drawtitle.h"
#include "geometry.h"

namespace {

// The sample the preview shows for a character set.
CString SampleText(BYTE nCharSet) { return CFontPreview::SampleText(nCharSet); }

// Black is set beforehand, so the result is defined even when ColorOfIndex leaves the variable
// alone, for example for the -1 of a combo without a selection.
COLORREF ColorOrBlack(int nIndex) {
  COLORREF color = RGB(0, 0, 0);
  ColorOfIndex(nIndex, &color);
  return color;
}

// A preset's colour as a row of the colour combos (16 when it is none of the
// fixed colours).
int RowOfColor(COLORREF color) {
  // The search stops at the first match, so a colour that stood twice in the table would give the
  // lower row.
  for (int i = 0; i < kCustomColorSlot; i++)
    if (StandardColors[i] == color) return i;
  return kCustomColorSlot;
}

}  // namespace

// ---- preview

BEGIN_MESSAGE_MAP(CCaptionPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCaptionPreview::~CCaptionPreview() { DestroyWindow(); }

// Builds a temporary caption on every paint instead of keeping one. The face colour comes from
// m_nFontColor, but the effect colours come straight from the combos, so a handler has to run
// UpdateData(TRUE) before it repaints or the face colour would lag behind.
void CCaptionPreview::OnPaint() {
  CPaintDC dc(this);
  HDC hDC = dc.m_hDC;
  CRect client;
  GetClientRect(&client);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(WHITE_BRUSH));
  Rectangle(hDC, client.left, client.top, client.right, client.bottom);
  CCaptionDlg* dlg = m_pDialog;
  if (dlg != nullptr) {
    CRect inner(client.left + 2, client.top + 2, client.right - 4, client.bottom - 4);
    CDrawTitle caption(&inner, TRUE);
    CaptionAttr attr;
    attr.strText = SampleText(dlg->m_logFont.lfCharSet);
    attr.font = dlg->m_logFont;
    attr.crFace = ColorOrBlack(dlg->m_nFontColor);
    attr.nEffectStyle = dlg->m_effectList.GetCurSel();
    attr.nShape = dlg->m_shapeList.GetCurSel();
    int position = dlg->m_positionCombo.GetCurSel();
    // Painting also brings the member up to date with the combo. A combo without a selection gives
    // -1, which is not stored.
    if (position >= 0) dlg->m_nShadowPosition = position;
    attr.effect = CaptionEffect();
    // For a preset row the effect stays at its defaults and only nEffectStyle names the preset.
    // The single settings are passed on for the custom row alone.
    if (attr.nEffectStyle == CCaptionDlg::kCustomRow) {
      attr.effect.nOutline = dlg->m_bOutline ? 1 : 0;
      attr.effect.nEffect = dlg->m_nShadowKind;
      attr.effect.crOutline = ColorOrBlack(dlg->m_outlineColor.GetCurSel());
      attr.effect.nDirection = dlg->m_nShadowPosition;
      attr.effect.crEffect = ColorOrBlack(dlg->m_shadowColor.GetCurSel());
      attr.effect.nBlend = dlg->m_nBlendKind;
      attr.effect.crBlend2 = ColorOrBlack(dlg->m_blendColor.GetCurSel());
      attr.effect.crBlend3 = ColorOrBlack(dlg->m_lastColor.GetCurSel());
      attr.effect.bThreeColors = dlg->m_bLastColor ? 1 : 0;
    }
    caption.SetAttributes(attr);
    SIZE design = {client.Width(), client.Height()};
    caption.SetDesignSize(&design);
    // Equal window and viewport extents make one logical unit one pixel, so the client coordinates
    // used above stay valid in this mapping mode.
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetWindowExtEx(hDC, 100, 100, nullptr);
    SetViewportExtEx(hDC, 100, 100, nullptr);
    if (!caption.m_strText.IsEmpty()) caption.Draw(&dc, nullptr, FALSE);
  }
  // The old pen must be back in the DC before DeleteObject, because a pen that is still selected
  // must not be deleted. The white brush is a stock object and needs no deletion.
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  DeleteObject(pen);
}

// ---- dialog

BEGIN_MESSAGE_MAP(CCaptionDlg, CSkinDialog)
  ON_BN_CLICKED(IDC_CAL_ATTRIBUTE, OnAttribute)
  ON_LBN_SELCHANGE(IDC_EFFECT_LIST, OnEffectChange)
  ON_BN_CLICKED(IDC_SHADOW_NONE, OnShadowKind)
  ON_BN_CLICKED(IDC_SHADOW_SHADOW, OnShadowKind)
  ON_BN_CLICKED(IDC_SHADOW_BLOCK, OnShadowKind)
  ON_BN_CLICKED(IDC_SHADOW_BOLD, OnShadowKind)
  ON_BN_CLICKED(IDC_BLEND_NONE, OnBlendKind)
  ON_BN_CLICKED(IDC_BLEND_DOWN, OnBlendKind)
  ON_BN_CLICKED(IDC_BLEND_ACROSS, OnBlendKind)
  ON_BN_CLICKED(IDC_BLEND_RADIANT, OnBlendKind)
  ON_BN_CLICKED(IDC_OUTLINE, OnOutline)
  ON_BN_CLICKED(IDC_LAST_COLOR_CHECK, OnLastColor)
  ON_CBN_SELCHANGE(IDC_FACE_COLOR, OnSettingChange)
  ON_CBN_SELCHANGE(IDC_SHADOW_COLOR, OnSettingChange)
  ON_CBN_SELCHANGE(IDC_BLEND_COLOR, OnSettingChange)
  ON_CBN_SELCHANGE(IDC_LAST_COLOR, OnSettingChange)
  ON_CBN_SELCHANGE(IDC_OUTLINE_COLOR, OnSettingChange)
  ON_CBN_SELCHANGE(IDC_SHADOW_POSITION, OnSettingChange)
  ON_LBN_SELCHANGE(IDC_SHAPE_LIST, OnShapeChange)
  ON_CBN_SELCHANGE(IDC_CAPTION_FACE, OnFaceChange)
END_MESSAGE_MAP()

CCaptionDlg::CCaptionDlg(CWnd* pParent, CFontList* pFontList, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_CAPTION, kOkCancelButtons, 2, pSkin, pParent), m_nFontColor(0), m_nBlendColor(0),
      m_nLastColor(0), m_nShadowColor(0), m_nOutlineColor(0), m_bOutline(FALSE), m_bLastColor(FALSE),
      m_nShadowKind(0), m_nBlendKind(0), m_nShadowPosition(0), m_nEffect(0), m_nShape(0), m_logFont(),
      m_nDatePart(0), m_wYear(0), m_wMonth(0), m_savedCustom(), m_bDesignMode(FALSE),
      m_pFontList(pFontList != nullptr ? pFontList : AppFontList()), m_pOwnFontList(nullptr) {}

// Deletes only a list that OnInitDialog created. With a list from the caller or from AppFontList
// the pointer is null and delete does nothing.
CCaptionDlg::~CCaptionDlg() { delete m_pOwnFontList; }

// Effect, shape and shadow position are not exchanged here, so each handler that needs them reads
// the lists itself. The two radio lines name the first button of a group, and the member receives
// the index of the checked button, starting at 0.
void CCaptionDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, IDC_FACE_COLOR, m_nFontColor);
  DDX_CBIndex(pDX, IDC_BLEND_COLOR, m_nBlendColor);
  DDX_CBIndex(pDX, IDC_LAST_COLOR, m_nLastColor);
  DDX_CBIndex(pDX, IDC_SHADOW_COLOR, m_nShadowColor);
  DDX_CBIndex(pDX, IDC_OUTLINE_COLOR, m_nOutlineColor);
  DDX_Check(pDX, IDC_OUTLINE, m_bOutline);
  DDX_Check(pDX, IDC_LAST_COLOR_CHECK, m_bLastColor);
  DDX_Radio(pDX, IDC_SHADOW_NONE, m_nShadowKind);
  DDX_Radio(pDX, IDC_BLEND_NONE, m_nBlendKind);
  DDX_Text(pDX, IDC_TEXT_EDIT, m_strText);
}

// The controls are subclassed and filled first and the members are written to them afterwards,
// since a row can be selected only once it exists.
BOOL CCaptionDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  if (m_bDesignMode)
    if (CWnd* pAttribute = GetDlgItem(IDC_CAL_ATTRIBUTE)) {
      pAttribute->EnableWindow(TRUE);
      pAttribute->ShowWindow(SW_SHOW);
    }
  CenterWindow();

  m_faceCombo.SubclassDlgItem(IDC_CAPTION_FACE, this);
  m_sizeCombo.SubclassDlgItem(IDC_FONT_SIZE, this);
  // Reached with null only if neither the caller nor AppFontList supplied a list. Both pointers
  // then refer to the new one, which marks it for deletion by the destructor.
  if (m_pFontList == nullptr) m_pFontList = m_pOwnFontList = new CFontList;
  m_pFontList->FillFaceCombo(&m_faceCombo, FALSE);
  ShowFont(m_pFontList, m_faceCombo, m_sizeCombo, &m_logFont);

  // Set before the control is subclassed, so that the first paint through this class already finds
  // the dialog.
  m_preview.m_pDialog = this;
  m_preview.SubclassDlgItem(IDC_PREVIEW, this);
  struct Combo {
    CColorCombo* combo;
    UINT id;
    int index;
  };
  const Combo combos[] = {{&m_faceColor, IDC_FACE_COLOR, m_nFontColor},
                          {&m_blendColor, IDC_BLEND_COLOR, m_nBlendColor},
                          {&m_lastColor, IDC_LAST_COLOR, m_nLastColor},
                          {&m_shadowColor, IDC_SHADOW_COLOR, m_nShadowColor},
                          {&m_outlineColor, IDC_OUTLINE_COLOR, m_nOutlineColor}};
  for (const Combo& c : combos) {
    c.combo->SubclassDlgItem(c.id, this);
    c.combo->FillColors(c.index);
  }

  m_positionCombo.SubclassDlgItem(IDC_SHADOW_POSITION, this);
  // The string ids are consecutive and the row number is itself the stored position, so ids and
  // rows must keep the same order. The shape and effect lists below depend on this too.
  for (int i = 0; i < 4; i++) {
    CString name;
    name.LoadString(IDS_POSITION_FIRST + i);
    m_positionCombo.AddString(name);
  }
  m_positionCombo.SetCurSel(m_nShadowPosition);
  ApplyEnableRules();

  m_shapeList.SubclassDlgItem(IDC_SHAPE_LIST, this);
  for (int i = 0; i < kCaptionShapeCount; i++) {
    CString name;
    name.LoadString(IDS_SHAPE_FIRST + i);
    m_shapeList.AddString(name);
  }
  m_shapeList.SetCurSel(m_nShape);
  m_effectList.SubclassDlgItem(IDC_EFFECT_LIST, this);
  for (int i = 0; i < kCaptionPresetCount; i++) {
    CString name;
    name.LoadString(IDS_EFFECT_FIRST + i);
    m_effectList.AddString(name);
  }
  // This row follows the presets, so its index equals kCaptionPresetCount. kCustomRow is a
  // separate constant of 17 and has to change together with that count.
  m_effectList.AddString("Customize Effect");
  m_effectList.SetCurSel(m_nEffect);

  if (m_strText.IsEmpty()) m_strText = SampleText(m_logFont.lfCharSet == CHINESEBIG5_CHARSET ? CHINESEBIG5_CHARSET : 0);
  // Parks the values the caller passed in, so that the custom row has something to restore even if
  // the dialog opens on a preset.
  SaveCustom();
  UpdateData(FALSE);
  static const UINT kGroups[6] = {IDC_GROUP_PREVIEW, IDC_GROUP_FONT,   IDC_GROUP_SHAPE,
                                  IDC_GROUP_EFFECT,  IDC_GROUP_SHADOW, IDC_GROUP_BLEND};
  for (int i = 0; i < 6; i++) m_groups[i].SubclassDlgItem(kGroups[i], this);
  return TRUE;
}

// A failed exchange keeps the dialog open. A list without a selection returns -1, and the member
// then keeps its last value.
void CCaptionDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  int effect = m_effectList.GetCurSel();
  if (effect >= 0) m_nEffect = effect;
  int shape = m_shapeList.GetCurSel();
  if (shape >= 0) m_nShape = shape;
  int position = m_positionCombo.GetCurSel();
  if (position >= 0) m_nShadowPosition = position;
  EndDialog(IDOK);
}

// The order of the nine slots is shared with RestoreCustom. A new setting has to be added to both
// at the same index and to the size of m_savedCustom.
void CCaptionDlg::SaveCustom() {
  const int values[9] = {m_nBlendKind, m_nBlendColor, m_nLastColor, m_bLastColor, m_bOutline,
                         m_nShadowKind, m_nShadowPosition, m_nOutlineColor, m_nShadowColor};
  for (int i = 0; i < 9; i++) m_savedCustom[i] = values[i];
}

void CCaptionDlg::RestoreCustom() {
  m_nBlendKind = m_savedCustom[0];
  m_nBlendColor = m_savedCustom[1];
  m_nLastColor = m_savedCustom[2];
  m_bLastColor = m_savedCustom[3];
  m_bOutline = m_savedCustom[4];
  m_nShadowKind = m_savedCustom[5];
  m_nShadowPosition = m_savedCustom[6];
  m_nOutlineColor = m_savedCustom[7];
  m_nShadowColor = m_savedCustom[8];
}

// Works from the members alone, so they must be current when it is called. Shadow kind 0 disables
// both shadow combos, while kind 3 leaves the colour enabled and disables only the position.
void CCaptionDlg::ApplyEnableRules() {
  auto enable = [this](UINT id, BOOL on) {
    if (CWnd* pWnd = GetDlgItem(id)) pWnd->EnableWindow(on);
  };
  enable(IDC_SHADOW_COLOR, m_nShadowKind != 0);
  enable(IDC_SHADOW_POSITION, m_nShadowKind != 0 && m_nShadowKind != 3);
  enable(IDC_BLEND_COLOR, m_nBlendKind != 0);
  enable(IDC_OUTLINE_COLOR, m_bOutline);
  enable(IDC_LAST_COLOR, m_bLastColor);
}

void CCaptionDlg::RepaintPreview() {
  // Before the preview is subclassed it has no window, and the call then does nothing.
  if (m_preview.m_hWnd != nullptr) m_preview.Invalidate(TRUE);
}

// SetCurSel sends no LBN_SELCHANGE, so OnEffectChange does not run and the parked values are not
// restored. The members keep what the preset put there, which becomes the start of the custom
// effect.
void CCaptionDlg::SwitchToCustom() {
  m_effectList.SetCurSel(kCustomRow);
  m_nEffect = kCustomRow;
}

void CCaptionDlg::OnEffectChange() {
  int row = m_effectList.GetCurSel();
  // m_nEffect still holds the previous row here. Choosing the same row again must not reload it.
  if (row < 0 || row == m_nEffect) return;
  // Collects the latest control values first, because SaveCustom below copies the members and not
  // the controls.
  UpdateData(TRUE);
  m_nShadowPosition = m_positionCombo.GetCurSel() >= 0 ? m_positionCombo.GetCurSel() : m_nShadowPosition;
  if (row == kCustomRow) {
    RestoreCustom();
  } else {
    // Saves only when leaving the custom row. Going from 17 to 3, then to 5 and back to 17 saves
    // once, at the first step, and so restores the custom values and not those of preset 3 or 5.
    if (m_nEffect == kCustomRow) SaveCustom();
    const CaptionEffect& preset = CaptionPresets[row];
    m_bOutline = preset.nOutline != 0;
    m_nShadowKind = preset.nEffect;
    m_nOutlineColor = RowOfColor(preset.crOutline);
    m_nShadowPosition = preset.nDirection;
    m_nShadowColor = RowOfColor(preset.crEffect);
    m_nBlendKind = preset.nBlend;
    m_nBlendColor = RowOfColor(preset.crBlend2);
    m_nLastColor = RowOfColor(preset.crBlend3);
    m_bLastColor = preset.bThreeColors != 0;
  }
  m_outlineColor.SetCurSel(m_nOutlineColor);
  // The position has to be set by hand because UpdateData(FALSE) does not cover it.
  m_positionCombo.SetCurSel(m_nShadowPosition);
  m_shadowColor.SetCurSel(m_nShadowColor);
  m_blendColor.SetCurSel(m_nBlendColor);
  m_lastColor.SetCurSel(m_nLastColor);
  m_nEffect = row;
  UpdateData(FALSE);
  ApplyEnableRules();
  RepaintPreview();
}

void CCaptionDlg::OnShadowKind() {
  // Kept because UpdateData overwrites the member. A click on the button that is already checked
  // then compares equal and leaves a preset selected.
  int before = m_nShadowKind;
  UpdateData(TRUE);
  if (m_nShadowKind != before) {
    if (CWnd* pWnd = GetDlgItem(IDC_SHADOW_COLOR)) pWnd->EnableWindow(m_nShadowKind != 0);
    if (CWnd* pWnd = GetDlgItem(IDC_SHADOW_POSITION)) pWnd->EnableWindow(m_nShadowKind != 0 && m_nShadowKind != 3);
    SwitchToCustom();
    UpdateData(TRUE);
  }
  RepaintPreview();
}

void CCaptionDlg::OnBlendKind() {
  int before = m_nBlendKind;
  UpdateData(TRUE);
  if (m_nBlendKind != before) {
    if (CWnd* pWnd = GetDlgItem(IDC_BLEND_COLOR)) pWnd->EnableWindow(m_nBlendKind != 0);
    SwitchToCustom();
  }
  RepaintPreview();
}

// Unlike the radio handlers this makes no comparison, so each click turns the effect into a custom
// one.
void CCaptionDlg::OnOutline() {
  UpdateData(TRUE);
  if (CWnd* pWnd = GetDlgItem(IDC_OUTLINE_COLOR)) pWnd->EnableWindow(m_bOutline);
  SwitchToCustom();
  RepaintPreview();
}

void CCaptionDlg::OnLastColor() {
  UpdateData(TRUE);
  if (CWnd* pWnd = GetDlgItem(IDC_LAST_COLOR)) pWnd->EnableWindow(m_bLastColor);
  SwitchToCustom();
  RepaintPreview();
}

// Serves the five colour combos and the shadow position. The exchange picks up the colours, and
// the position reaches its member in OnPaint or OnOK.
void CCaptionDlg::OnSettingChange() {
  SwitchToCustom();
  UpdateData(TRUE);
  RepaintPreview();
}

void CCaptionDlg::OnShapeChange() {
  int row = m_shapeList.GetCurSel();
  // Choosing the current shape again only repaints. A different shape also moves the effect list
  // to the custom row.
  if (row >= 0 && row != m_nShape) {
    m_nShape = row;
    SwitchToCustom();
    UpdateData(TRUE);
  }
  RepaintPreview();
}

void CCaptionDlg::OnFaceChange() {
  // With no face selected, the text goes back to the face name in m_logFont and the sizes stay as
  // they are.
  if (m_faceCombo.GetCurSel() == CB_ERR) {
    m_faceCombo.SetWindowText(m_logFont.lfFaceName);
    return;
  }
  // The size list is refilled for the new face before the height is shown in it.
  m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &m_logFont);
  ShowFontHeight(m_pFontList, m_faceCombo, m_sizeCombo, &m_logFont);
  RepaintPreview();
}

// Works on copies, so Cancel leaves the members unchanged. Only the date part, year and month are
// taken back, and no repaint follows because the preview uses none of them.
void CCaptionDlg::OnAttribute() {
  CCalTextAttrDlg dlg(this);
  dlg.m_nDatePart = m_nDatePart;
  dlg.m_wYear = m_wYear;
  dlg.m_wMonth = m_wMonth;
  if (dlg.DoModal() != IDOK) return;
  m_nDatePart = dlg.m_nDatePart;
  m_wYear = dlg.m_wYear;
  m_wMonth = dlg.m_wMonth;
}
