#include "dtpdoc.h"

IMPLEMENT_DYNCREATE(CDtpDocument, COleDocument)

BEGIN_MESSAGE_MAP(CDtpDocument, COleDocument)
  ON_COMMAND(ID_FILE_CLOSE, ResetToNew)
  ON_UPDATE_COMMAND_UI(ID_YEAR_MONTH, OnUpdateYearMonth)
  ON_COMMAND(ID_GENERATE_CALENDAR, OnGenerateCalendar)
END_MESSAGE_MAP()

namespace {

// Every editing view of the document, as the objects see it.
template <class Fn>
void ForEachEditingView(CDocument* pDoc, Fn fn) {
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos != nullptr;)
    if (CDtpViewBase* pView = dynamic_cast<CDtpViewBase*>(pDoc->GetNextView(pos))) fn(pView);
}

}  // namespace

CDtpDocument::CDtpDocument() = default;

CDtpDocument::~CDtpDocument() { DeletePages(); }

void CDtpDocument::DropFromSelections(CDtpObj* pObj) {
  ForEachEditingView(this, [pObj](CDtpViewBase* pView) { pView->RemoveFromSelection(pObj); });
}

BOOL CDtpDocument::OnNewDocument() {
  m_wVersion = kDocVersion;
  m_bReadOnly = FALSE;
  m_bLabelLayoutSet = FALSE;
  if (!COleDocument::OnNewDocument()) return FALSE;
  m_nKind = kDocNone;
  return TRUE;
}

void CDtpDocument::DeleteContents() {
  ForEachEditingView(this, [](CDtpViewBase* pView) { pView->ClearSelection(); });
  DeletePages();
  COleDocument::DeleteContents();
}

void CDtpDocument::CreatePagesForPrinter(BOOL bDesignMode) {
  CAppPrinterSource printer;
  CreatePages(&printer, bDesignMode);
}

void CDtpDocument::Undo(void*) { m_undo.Undo(); }

void CDtpDocument::ResetToNew() {
  if (!SaveModified()) return;
  SetTitle("");
  OnNewDocument();
  CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (m_pDocTemplate != nullptr && pFrame != nullptr) m_pDocTemplate->InitialUpdateFrame(pFrame, this, TRUE);
}

void CDtpDocument::OnUpdateYearMonth(CCmdUI* pCmdUI) { pCmdUI->Enable(CanChangeYearMonth()); }

void CDtpDocument::OnGenerateCalendar() {
  m_bFreshCalendar = TRUE;
  RegenerateCalendar();
  m_bFreshCalendar = FALSE;
}

BOOL CAppPrinterSource::FetchDefaults() {
  CWinApp* pApp = AfxGetApp();
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  return pApp != nullptr && pApp->GetPrinterDeviceDefaults(&pd);
}

void CAppPrinterSource::SetOrientation(short nOrientation) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr || pApp->m_hDevMode == nullptr) return;
  DEVMODEA* pDevMode = static_cast<DEVMODEA*>(GlobalLock(pApp->m_hDevMode));
  if (pDevMode == nullptr) return;
  pDevMode->dmOrientation = nOrientation;
  pDevMode->dmFields |= DM_ORIENTATION;
  GlobalUnlock(pApp->m_hDevMode);
}
