#include "objectdlgs.h"

#include "appcore.h"
#include "captiondlg.h"
#include "galleries.h"
#include "importdlg.h"
#include "tabledlg.h"
#include "textdlg.h"

namespace {

BOOL DesignMode() {
  CDtpAppCore* app = dynamic_cast<CDtpAppCore*>(AfxGetApp());
  return app != nullptr && app->m_bDesignMode;
}

class CEditorObjectDialogs : public CObjectDialogs {
 public:
  BOOL EditText(CWnd* pParent, TextDialogData& data) override {
    CTextDlg dlg(pParent, TRUE);
    dlg.m_bDesignMode = DesignMode();
    dlg.m_strText = data.strText;
    dlg.m_nHAlign = data.nHAlign;
    dlg.m_nVAlign = data.nVAlign;
    dlg.m_nColorIndex = data.nColorIndex;
    dlg.m_logFont = data.font;
    dlg.m_nKind = data.nKind;
    dlg.m_nCalFlags = data.nCalFlags;
    dlg.m_wYear = data.wYear;
    dlg.m_wMonth = data.wMonth;
    dlg.m_bAdjustFontSize = data.bAdjustFontSize;
    if (dlg.DoModal() != IDOK) return FALSE;
    data.strText = dlg.m_strText;
    data.nHAlign = dlg.m_nHAlign;
    data.nVAlign = dlg.m_nVAlign;
    data.nColorIndex = dlg.m_nColorIndex;
    data.font = dlg.m_logFont;
    data.nKind = dlg.m_nKind;
    data.nCalFlags = dlg.m_nCalFlags;
    data.wYear = dlg.m_wYear;
    data.wMonth = dlg.m_wMonth;
    data.bAdjustFontSize = dlg.m_bAdjustFontSize;
    return TRUE;
  }

  BOOL EditCaption(CWnd* pParent, CaptionDialogData& data) override {
    CCaptionDlg dlg(pParent);
    dlg.m_bDesignMode = DesignMode();
    dlg.m_strText = data.strText;
    dlg.m_logFont = data.font;
    dlg.m_nFontColor = data.nFontColor;
    dlg.m_nBlendColor = data.nBlendColor;
    dlg.m_nLastColor = data.nLastColor;
    dlg.m_nShadowColor = data.nShadowColor;
    dlg.m_nOutlineColor = data.nOutlineColor;
    dlg.m_bOutline = data.bOutline;
    dlg.m_bLastColor = data.bLastColor;
    dlg.m_nShadowKind = data.nShadowKind;
    dlg.m_nBlendKind = data.nBlendKind;
    dlg.m_nShadowPosition = data.nShadowPosition;
    dlg.m_nEffect = data.nEffect;
    dlg.m_nShape = data.nShape;
    dlg.m_nDatePart = data.nDatePart;
    dlg.m_wYear = data.wYear;
    dlg.m_wMonth = data.wMonth;
    if (dlg.DoModal() != IDOK) return FALSE;
    data.strText = dlg.m_strText;
    data.font = dlg.m_logFont;
    data.nFontColor = dlg.m_nFontColor;
    data.nBlendColor = dlg.m_nBlendColor;
    data.nLastColor = dlg.m_nLastColor;
    data.nShadowColor = dlg.m_nShadowColor;
    data.nOutlineColor = dlg.m_nOutlineColor;
    data.bOutline = dlg.m_bOutline;
    data.bLastColor = dlg.m_bLastColor;
    data.nShadowKind = dlg.m_nShadowKind;
    data.nBlendKind = dlg.m_nBlendKind;
    data.nShadowPosition = dlg.m_nShadowPosition;
    data.nEffect = dlg.m_nEffect;
    data.nShape = dlg.m_nShape;
    data.nDatePart = dlg.m_nDatePart;
    data.wYear = dlg.m_wYear;
    data.wMonth = dlg.m_wMonth;
    return TRUE;
  }

  BOOL ChooseClipArt(CWnd* pParent, ClipArtDialogData& data) override {
    CImageDlg dlg(pParent);
    dlg.m_strName = data.strName;
    dlg.m_strCategory = data.strCategory;
    dlg.m_nFrameKind = data.nFrameKind;
    dlg.m_bShading = data.bShading;
    dlg.m_bKeepProportions = data.bKeepProportions;
    if (dlg.DoModal() != IDOK) return FALSE;
    data.strName = dlg.m_strName;
    data.strCategory = dlg.m_strCategory;
    data.bShading = dlg.m_bShading;
    data.bKeepProportions = dlg.m_bKeepProportions;
    return TRUE;
  }

  BOOL ChooseBackdrop(CWnd*) override {
    CBackdropDlg dlg;
    return dlg.DoModal() == IDOK;
  }

  BOOL ChooseImportFile(CWnd* pParent, ImportDialogData& data) override { return RunImportDialog(pParent, data); }

  BOOL EditTable(CWnd* pParent, TableDialogData& data) override {
    CTableSettingDlg dlg(pParent);
    dlg.m_tableFont = data.tableFont;
    dlg.m_crTable = data.crTable;
    dlg.m_nRows = data.nRows;
    dlg.m_nColumns = data.nColumns;
    dlg.m_nLineStyle = data.nLineStyle;
    dlg.m_nReservedOption = data.nReservedOption;
    dlg.m_rcTable = data.rcTable;
    dlg.m_nCurrentCell = data.nCurrentCell;
    dlg.m_strCurrentText = data.strCurrentText;
    dlg.m_crCurrent = data.crCurrent;
    dlg.m_nColorIndex = data.nColorIndex;
    dlg.m_nHAlign = data.nHAlign;
    dlg.m_nVAlign = data.nVAlign;
    dlg.m_currentFont = data.currentFont;
    dlg.m_pCells = data.pCells;
    if (dlg.DoModal() != IDOK) return FALSE;
    data.nRows = dlg.m_nRows;
    data.nColumns = dlg.m_nColumns;
    data.nLineStyle = dlg.m_nLineStyle;
    data.nReservedOption = dlg.m_nReservedOption;
    data.nCurrentCell = dlg.m_nCurrentCell;
    data.crCurrent = dlg.m_crCurrent;
    data.nColorIndex = dlg.m_nColorIndex;
    data.nHAlign = dlg.m_nHAlign;
    data.nVAlign = dlg.m_nVAlign;
    data.currentFont = dlg.m_currentFont;
    return TRUE;
  }

  CString GetImportFolder() override {
    CDtpAppCore* app = dynamic_cast<CDtpAppCore*>(AfxGetApp());
    return app != nullptr ? app->m_strImportDir : CString();
  }

  void SetImportFolder(const CString& folder) override {
    if (CDtpAppCore* app = dynamic_cast<CDtpAppCore*>(AfxGetApp())) app->m_strImportDir = folder;
  }
};

}  // namespace

CObjectDialogs* EditorObjectDialogs() {
  static CEditorObjectDialogs dialogs;
  return &dialogs;
}
