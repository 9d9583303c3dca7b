/*
 * Connects callers of the CObjectDialogs interface to the dialog classes that edit each kind of
 * object. Text, caption, clip art, calendar, planner and table go through RunWithFields, with a
 * lambda that lists the fields to copy in before the dialog runs and back after OK. The year and
 * month question copies its fields by hand, and the backdrop and import dialogs are simply
 * started. On cancel the fields of the caller's data keep their values, apart from the planner's
 * day arrays.
 */
#include "objectdlgs.h"

#include "appcore.h"
#include "caldlgs.h"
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

// Each dialog's fields are listed once and the list serves both ways: into the
// dialog before it runs, and back into the caller's data when it closes with OK.
enum Way { kIntoDialog, kBackFromDialog };

// The two sides have separate type parameters, so they may differ where each converts to the other
// by assignment. A field that must not come back is assigned under kIntoDialog instead of being
// passed here.
template <class DialogField, class DataField>
void Pass(Way way, DialogField& dialogField, DataField& dataField) {
  if (way == kIntoDialog)
    dialogField = dataField;
  else
    dataField = dialogField;
}

// The exchange runs once before DoModal and a second time only after IDOK, so cancelling skips the
// copy back. The lambdas capture by reference and are not kept after the call.
template <class Dialog, class Exchange>
BOOL RunWithFields(Dialog& dlg, Exchange exchange) {
  exchange(kIntoDialog);
  if (dlg.DoModal() != IDOK) return FALSE;
  exchange(kBackFromDialog);
  return TRUE;
}

class CEditorObjectDialogs : public CObjectDialogs {
 public:
  BOOL EditText(CWnd* pParent, TextDialogData& data) override {
    CTextDlg dlg(pParent, TRUE);
    // Set outside the exchange: the mode comes from the application, not from the data, and is not
    // returned.
    dlg.m_bDesignMode = DesignMode();
    return RunWithFields(dlg, [&](Way way) {
      Pass(way, dlg.m_strText, data.strText);
      Pass(way, dlg.m_nHAlign, data.nHAlign);
      Pass(way, dlg.m_nVAlign, data.nVAlign);
      Pass(way, dlg.m_nColorIndex, data.nColorIndex);
      Pass(way, dlg.m_logFont, data.font);
      Pass(way, dlg.m_nKind, data.nKind);
      Pass(way, dlg.m_nCalFlags, data.nCalFlags);
      Pass(way, dlg.m_wYear, data.wYear);
      Pass(way, dlg.m_wMonth, data.wMonth);
      Pass(way, dlg.m_bAdjustFontSize, data.bAdjustFontSize);
    });
  }

  BOOL EditCaption(CWnd* pParent, CaptionDialogData& data) override {
    CCaptionDlg dlg(pParent);
    dlg.m_bDesignMode = DesignMode();
    return RunWithFields(dlg, [&](Way way) {
      Pass(way, dlg.m_strText, data.strText);
      Pass(way, dlg.m_logFont, data.font);
      Pass(way, dlg.m_nFontColor, data.nFontColor);
      Pass(way, dlg.m_nBlendColor, data.nBlendColor);
      Pass(way, dlg.m_nLastColor, data.nLastColor);
      Pass(way, dlg.m_nShadowColor, data.nShadowColor);
      Pass(way, dlg.m_nOutlineColor, data.nOutlineColor);
      Pass(way, dlg.m_bOutline, data.bOutline);
      Pass(way, dlg.m_bLastColor, data.bLastColor);
      Pass(way, dlg.m_nShadowKind, data.nShadowKind);
      Pass(way, dlg.m_nBlendKind, data.nBlendKind);
      Pass(way, dlg.m_nShadowPosition, data.nShadowPosition);
      Pass(way, dlg.m_nEffect, data.nEffect);
      Pass(way, dlg.m_nShape, data.nShape);
      Pass(way, dlg.m_nDatePart, data.nDatePart);
      Pass(way, dlg.m_wYear, data.wYear);
      Pass(way, dlg.m_wMonth, data.wMonth);
    });
  }

  BOOL ChooseClipArt(CWnd* pParent, ClipArtDialogData& data) override {
    CImageDlg dlg(pParent);
    return RunWithFields(dlg, [&](Way way) {
      if (way == kIntoDialog) dlg.m_nFrameKind = data.nFrameKind;
      Pass(way, dlg.m_strName, data.strName);
      Pass(way, dlg.m_strCategory, data.strCategory);
      Pass(way, dlg.m_bShading, data.bShading);
      Pass(way, dlg.m_bKeepProportions, data.bKeepProportions);
    });
  }

  // No data passes through here and the parent argument is ignored; the caller learns only whether
  // the dialog closed with OK.
  BOOL ChooseBackdrop(CWnd*) override {
    CBackdropDlg dlg;
    return dlg.DoModal() == IDOK;
  }

  BOOL ChooseImportFile(CWnd* pParent, ImportDialogData& data) override { return RunImportDialog(pParent, data); }

  BOOL AskYearMonth(CWnd* pParent, YearMonthDialogData& data) override {
    CYearMonthDlg dlg(pParent);
    // RunWithFields does not fit, because the dialog takes and returns its values in different
    // members: in through m_nInitYear and m_nInitMonth, out through m_nYear and m_nResultMonth.
    dlg.m_nInitYear = data.nYear;
    dlg.m_nInitMonth = data.nMonth;
    dlg.m_bYearly = data.bYearly;
    dlg.m_nMode = data.nMode;
    if (dlg.DoModal() != IDOK) return FALSE;
    data.nYear = dlg.m_nYear;
    data.nMonth = dlg.m_nResultMonth;
    return TRUE;
  }

  BOOL EditCalendar(CWnd* pParent, CalendarDialogData& data) override {
    CCalendarAttrDlg dlg(pParent);
    return RunWithFields(dlg, [&](Way way) {
      // These four go in only, so the data's year, month and flags stay as they were even after
      // OK. EditPlanner, in contrast, passes them both ways.
      if (way == kIntoDialog) {
        dlg.m_wYear = data.wYear;
        dlg.m_wMonth = data.wMonth;
        dlg.m_wFlags = data.wFlags;
        dlg.m_bFromPlanner = data.bFromPlanner;
      }
      Pass(way, dlg.m_logFont, data.font);
      Pass(way, dlg.m_crText, data.crText);
      Pass(way, dlg.m_weekend.m_crSunday, data.crSunday);
      Pass(way, dlg.m_weekend.m_crSaturday, data.crSaturday);
      Pass(way, dlg.m_nColorIndex, data.nColorIndex);
      Pass(way, dlg.m_nGridStyle, data.nGridStyle);
      Pass(way, dlg.m_nWeekNameStyle, data.nWeekNameStyle);
      Pass(way, dlg.m_bLunar, data.bLunar);
      Pass(way, dlg.m_bMonth, data.bMonth);
      Pass(way, dlg.m_bWeek, data.bWeek);
      Pass(way, dlg.m_bPlanner, data.bPlanner);
      Pass(way, dlg.m_bAutoScaling, data.bAutoScaling);
      Pass(way, dlg.m_nSize, data.nSize);
    });
  }

  BOOL EditPlanner(CWnd* pParent, PlannerDialogData& data) override {
    CPlannerDlg dlg(pParent);
    // The answer is kept rather than returned at once, because the two day-array pointers have to
    // be copied on cancel as well. Otherwise arrays made by a cancelled dialog would be lost to
    // the caller.
    const BOOL bOk = RunWithFields(dlg, [&](Way way) {
      if (way == kIntoDialog) {
        dlg.m_strText = data.strText;
        dlg.m_nColorIndex = data.nColorIndex;
        dlg.m_nHAlign = data.nHAlign;
        dlg.m_nVAlign = data.nVAlign;
        dlg.m_dayFont = data.dayFont;
        dlg.m_pDayTexts = data.pDayTexts;
        dlg.m_pDayAttrs = data.pDayAttrs;
      }
      Pass(way, dlg.m_wYear, data.month.wYear);
      Pass(way, dlg.m_wMonth, data.month.wMonth);
      Pass(way, dlg.m_wFlags, data.month.wFlags);
      Pass(way, dlg.m_calendarFont, data.month.font);
      Pass(way, dlg.m_crText, data.month.crText);
      Pass(way, dlg.m_weekend.m_crSunday, data.month.crSunday);
      Pass(way, dlg.m_weekend.m_crSaturday, data.month.crSaturday);
      Pass(way, dlg.m_nGridStyle, data.month.nGridStyle);
      Pass(way, dlg.m_nWeekNameStyle, data.month.nWeekNameStyle);
      Pass(way, dlg.m_nDay, data.nDay);
    });
    // The day arrays may have been made by the dialog: they are the caller's either way.
    data.pDayTexts = dlg.m_pDayTexts;
    data.pDayAttrs = dlg.m_pDayAttrs;
    return bOk;
  }

  BOOL EditTable(CWnd* pParent, TableDialogData& data) override {
    CTableSettingDlg dlg(pParent);
    return RunWithFields(dlg, [&](Way way) {
      // pCells is handed over and not read back, like the table's font, colour and rectangle and
      // the current text. The current cell's number, colour, alignment and font do return.
      if (way == kIntoDialog) {
        dlg.m_tableFont = data.tableFont;
        dlg.m_crTable = data.crTable;
        dlg.m_rcTable = data.rcTable;
        dlg.m_strCurrentText = data.strCurrentText;
        dlg.m_pCells = data.pCells;
      }
      Pass(way, dlg.m_nRows, data.nRows);
      Pass(way, dlg.m_nColumns, data.nColumns);
      Pass(way, dlg.m_nLineStyle, data.nLineStyle);
      Pass(way, dlg.m_nReservedOption, data.nReservedOption);
      Pass(way, dlg.m_nCurrentCell, data.nCurrentCell);
      Pass(way, dlg.m_crCurrent, data.crCurrent);
      Pass(way, dlg.m_nColorIndex, data.nColorIndex);
      Pass(way, dlg.m_nHAlign, data.nHAlign);
      Pass(way, dlg.m_nVAlign, data.nVAlign);
      Pass(way, dlg.m_currentFont, data.currentFont);
    });
  }

  CString GetImportFolder() override {
    CDtpAppCore* app = dynamic_cast<CDtpAppCore*>(AfxGetApp());
    return app != nullptr ? app->m_strImportDir : CString();
  }

  void SetImportFolder(const CString& folder) override {
    // Without a CDtpAppCore the folder is dropped, and GetImportFolder gives an empty string.
    if (CDtpAppCore* app = dynamic_cast<CDtpAppCore*>(AfxGetApp())) app->m_strImportDir = folder;
  }
};

}  // namespace

CObjectDialogs* EditorObjectDialogs() {
  // Made on the first call and kept until the program ends; callers share it and must not delete
  // it. The class adds no fields of its own, so it carries nothing over from one dialog to the
  // next.
  static CEditorObjectDialogs dialogs;
  return &dialogs;
}
