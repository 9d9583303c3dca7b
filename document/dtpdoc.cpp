/*
 * Carries the document's life cycle: starting empty, storing and reading its stream, applying
 * label paper, regenerating the calendar and giving page creation access to the printer settings.
 * Emptying goes through DeleteContents, which clears the views' selections before it deletes the
 * pages they refer to. Serialize writes and reads one fixed sequence, so both branches must change
 * together. While it reads, m_wVersion holds the file's version for the page records, and it
 * returns to kDocVersion on every exit. Work on views passes over those that are not CDtpViewBase.
 */
#include "dtpdoc.h"

#include "docres.h"
#include "drawgroup.h"
#include "drawimage.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "drawtable.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "stickimg.h"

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

const CRuntimeClass* const g_dtpDrawingClasses[] = {
    RUNTIME_CLASS(CDtpPage),  RUNTIME_CLASS(CDtpObj),  RUNTIME_CLASS(CGraphObj), RUNTIME_CLASS(CDrawLine),
    RUNTIME_CLASS(CDrawPoly), RUNTIME_CLASS(CDrawRect), RUNTIME_CLASS(CDrawGroup), RUNTIME_CLASS(CDrawText),
    RUNTIME_CLASS(CDrawTitle), RUNTIME_CLASS(CDrawImage), RUNTIME_CLASS(CStickImg), RUNTIME_CLASS(CDrawTable)};
const int g_nDtpDrawingClasses = sizeof g_dtpDrawingClasses / sizeof g_dtpDrawingClasses[0];

CDtpDocument::CDtpDocument() = default;

CDtpDocument::~CDtpDocument() { DeletePages(); }

// Runs through all editing views, since each keeps its own selection and the same object may be
// selected in several.
void CDtpDocument::DropFromSelections(CDtpObj* pObj) {
  ForEachEditingView(this, [pObj](CDtpViewBase* pView) { pView->RemoveFromSelection(pObj); });
}

BOOL CDtpDocument::OnNewDocument() {
  m_wVersion = kDocVersion;
  m_bReadOnly = FALSE;
  m_bLabelLayoutSet = FALSE;
  if (!COleDocument::OnNewDocument()) return FALSE;
  // Reached only when the framework's part succeeded; after a failure the kind keeps its earlier
  // value.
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

BOOL CDtpDocument::ApplyLabelLayout(BOOL bFill, CDtpObj* pPicture) {
  BOOL wasSet = FALSE;
  // wasSet comes back through the pointer and later chooses between a first fill and a
  // rearrangement of existing cells.
  if (!ApplyLabelPaper(m_labelLayout.m_fPaperWidth, m_labelLayout.m_fPaperHeight, &wasSet)) return FALSE;
  UpdateAllViews(nullptr, 4, nullptr);
  CDtpViewBase* pView = GetActiveEditingView();
  if (pView == nullptr) return TRUE;
  if (!wasSet)
    pView->FillLabelCells(bFill, bFill ? pPicture : nullptr);
  else
    pView->ArrangeLabelCells(pPicture);
  return TRUE;
}

CDtpViewBase* CDtpDocument::GetActiveEditingView() {
  CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CView* pActive = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
  // The main frame's active view can belong to another document, so its document is compared
  // before its type is tested.
  if (pActive != nullptr && pActive->GetDocument() == this)
    if (auto* pView = dynamic_cast<CDtpViewBase*>(pActive)) return pView;
  return GetFirstEditingView();
}

void CDtpDocument::Serialize(CArchive& ar) {
  // The records consult the version while they read; whatever happens, the
  // document is of the current format afterwards.
  struct VersionReset {
    WORD& w;
    // As a destructor this also runs when an archive read or AfxThrowUserException leaves
    // Serialize by exception.
    ~VersionReset() { w = kDocVersion; }
  } reset{m_wVersion};

  COleDocument::Serialize(ar);
  if (ar.IsStoring()) {
    ar << kDocVersion << m_nPageWidth << m_nPageHeight << (WORD)m_nKind << (WORD)m_nSubKind;
    ar << m_strDescription << (DWORD)0;
    // Written only for stickers; the reader tests the kind it has just read to know whether a
    // layout follows.
    if (m_nKind == kDocSticker) m_labelLayout.Serialize(ar);
    m_pages.SerializeOwned(ar, RUNTIME_CLASS(CDtpPage));
    return;
  }
  WORD version;
  ar >> version;
  // Only the high byte decides: 0x02FF gives 2 and is read, 0x0300 gives 3 and is refused.
  if ((version >> 8) > 2) {
    AfxMessageBox(IDS_BAD_FILE_VERSION, MB_ICONEXCLAMATION);
    AfxThrowUserException();
  }
  m_wVersion = version;
  int width, height;
  // Older files hold the page size as two 16-bit values; reading 32 bits there would shift every
  // later field.
  if (version < kFirst32BitVersion) {
    WORD oldWidth, oldHeight;
    ar >> oldWidth >> oldHeight;
    width = oldWidth;
    height = oldHeight;
  } else {
    ar >> width >> height;
  }
  WORD kind, subKind;
  CString description;
  DWORD reserved;
  ar >> kind >> subKind >> description >> reserved;
  // The layout keeps what the file does not store (id, orientation), so it is
  // read into a copy and taken only once the whole header has been read.
  CPageStyle layout;
  if (kind == kDocSticker) {
    layout.Copy(m_labelLayout);
    layout.Serialize(ar);
  }
  // Members change only from here on, so an exception during the header reads above leaves them as
  // they were.
  m_nPageWidth = width;
  m_nPageHeight = height;
  m_nKind = kind;
  m_nSubKind = subKind;
  m_strDescription = description;
  m_dwReserved = reserved;
  if (kind == kDocSticker) {
    m_labelLayout.Copy(layout);
    m_bLabelLayoutSet = TRUE;
  }
  m_pages.SerializeOwned(ar, RUNTIME_CLASS(CDtpPage));
}

BOOL CDtpDocument::SaveModified() {
  if (InSendMessage()) {
    for (POSITION pos = GetStartPosition(); pos != nullptr;) {
      if (!GetNextClientItem(pos)->IsModified()) continue;
      CString strName = GetPathName();
      if (strName.IsEmpty()) strName.LoadString(IDS_FW_UNTITLED);
      CString strPrompt;
      AfxFormatString1(strPrompt, IDP_FW_NO_OLE_SAVE_AT_EXIT, strName);
      // The first modified item settles the answer; with none modified, control falls through to
      // the ordinary save question.
      return AfxMessageBox(strPrompt, MB_OKCANCEL, IDP_FW_NO_OLE_SAVE_AT_EXIT) == IDOK;
    }
  }
  UpdateModifiedFlag();
  return COleDocument::SaveModified();
}

void CDtpDocument::ResetToNew() {
  // FALSE means the user cancelled or the save failed, and the document stays open untouched.
  if (!SaveModified()) return;
  SetTitle("");
  OnNewDocument();
  CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (m_pDocTemplate != nullptr && pFrame != nullptr) m_pDocTemplate->InitialUpdateFrame(pFrame, this, TRUE);
}

void CDtpDocument::OnUpdateYearMonth(CCmdUI* pCmdUI) { pCmdUI->Enable(CanChangeYearMonth()); }

void CDtpDocument::OnGenerateCalendar() {
  // The flag is up only for the duration of this one regeneration.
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
  // There is no settings block to change until printer defaults have been obtained, so the call
  // then does nothing.
  if (pApp == nullptr || pApp->m_hDevMode == nullptr) return;
  DEVMODEA* pDevMode = static_cast<DEVMODEA*>(GlobalLock(pApp->m_hDevMode));
  if (pDevMode == nullptr) return;
  pDevMode->dmOrientation = nOrientation;
  // A driver heeds dmOrientation only when its bit is set in dmFields.
  pDevMode->dmFields |= DM_ORIENTATION;
  GlobalUnlock(pApp->m_hDevMode);
}
