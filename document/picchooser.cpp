// The picture chooser: opening a picture frame runs the gallery or the file
// dialog of its frame kind and puts the chosen picture into the frame (into
// every selected frame for clip art and imports), as one undo step.
#include <vector>

#include "docres.h"
#include "doccore.h"
#include "drawimage.h"
#include "objdialogs.h"
#include "undo.h"

namespace {

// The chosen picture's name resolved; the user is told why when it cannot be used.
BOOL ResolveChosen(CString& name, ImageSourceInfo* pInfo) {
  int result = ResolveImageName(name, pInfo);
  if (result == 1) return TRUE;
  AfxMessageBox(LoadImagingErrorText(result).c_str(), MB_OK);
  return FALSE;
}

// The pictures a choice applies to: the selected ones, or the opened frame
// alone when the view has no selection.
std::vector<CDrawImage*> ChosenFrames(CDrawImage* pOpened, CDtpViewBase* pView) {
  std::vector<CDrawImage*> frames;
  const CObList* pSelection = pView != nullptr ? pView->GetSelectionList() : nullptr;
  if (pSelection != nullptr && !pSelection->IsEmpty()) {
    for (POSITION pos = pSelection->GetHeadPosition(); pos != nullptr;)
      if (CDrawImage* pImage = dynamic_cast<CDrawImage*>(pSelection->GetNext(pos))) frames.push_back(pImage);
  } else {
    frames.push_back(pOpened);
  }
  return frames;
}

// The undo step of a choice: one attribute action per changed frame, straight
// into the document's history for a single selected frame, else gathered into
// one compound action. Nothing is recorded for a new frame, and nothing at all
// when no frame changed.
class ChoiceSteps : public CUndoStep {
 public:
  ChoiceSteps(CDtpObj* pOpened, BOOL bNewObject, UINT nNameId, size_t nFrames)
      : CUndoStep(HistoryOf(pOpened, bNewObject), nNameId, nFrames > 1) {}

  // Called just before the frame changes.
  void Record(CDtpObj* pObj) {
    if (IsRecording()) Add(new CAttributeAction(pObj, ItemName()));
  }

 private:
  static CUndoManager* HistoryOf(CDtpObj* pOpened, BOOL bNewObject) {
    CDtpDocCore* pCore = dynamic_cast<CDtpDocCore*>(pOpened->m_pDocument);
    return !bNewObject && pCore != nullptr ? &pCore->m_undo : nullptr;
  }
};

// Puts the resolved picture into every chosen frame, each frame getting a
// source of its own, as one undo step; `change` sets a frame up around its new
// source. FALSE when no frame took the picture.
template <typename Change>
BOOL PutIntoFrames(CDrawImage* pOpened, CDtpViewBase* pView, BOOL bNewObject, UINT nUndoName, CString& name,
                   ImageSourceInfo* pInfo, int nLoadOption, Change change) {
  std::vector<CDrawImage*> frames = ChosenFrames(pOpened, pView);
  ChoiceSteps steps(pOpened, bNewObject, nUndoName, frames.size());
  int changed = 0;
  for (CDrawImage* pFrame : frames) {
    CImage* pSource = CreateImageSource(name, pInfo, nLoadOption, TRUE);
    if (pSource == nullptr) continue;
    steps.Record(pFrame);
    change(pFrame, pSource);
    pFrame->Invalidate();
    changed++;
  }
  if (changed == 0) return FALSE;
  steps.Commit();
  if (pOpened->m_pDocument != nullptr) pOpened->m_pDocument->MarkModified();
  return TRUE;
}

// The initial folder and file name of the import dialog from a picture's path:
// split at the last backslash or colon; a drive root keeps its backslash and a
// drive its colon.
void SplitPicturePath(const CString& name, ImportDialogData& data) {
  int split = name.ReverseFind('\\');
  int colon = name.ReverseFind(':');
  if (colon > split) split = colon;
  if (split < 0) {
    data.strFileName = name;
    return;
  }
  data.strFileName = name.Mid(split + 1);
  const BOOL keepSeparator = split == colon || (split == 2 && name[1] == ':');
  data.strFolder = name.Left(keepSeparator ? split + 1 : split);
}

}  // namespace

BOOL CDrawImage::OnOpen(CDtpViewBase* pView, BOOL bNewObject) {
  ClearCaches();
  switch (m_nFrameKind) {
    case kFrameBackdrop: return ChooseBackdrop(pView, bNewObject);
    case kFrameClipArt:
    case kFramePageFrame: return ChooseClipArt(pView, bNewObject);
    case kFrameImport: return ChooseImportFile(pView, bNewObject);
    default: return FALSE;
  }
}

BOOL CDrawImage::ChooseBackdrop(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* pDialogs = GetObjectDialogs();
  if (pDialogs == nullptr) return FALSE;
  g_strBackdropName = m_strName;
  g_strBackdropCategory = m_strCategory;
  g_bBackdropShading = m_nLoadOption;
  if (!pDialogs->ChooseBackdrop(dynamic_cast<CWnd*>(pView))) return FALSE;
  const CString chosen = g_strBackdropName;
  const int shading = g_bBackdropShading;
  ChoiceSteps steps(this, bNewObject, IDS_UNDO_BACKDROP, 1);

  if (chosen.IsEmpty()) {
    // Blank takes the picture away.
    if (m_pImage == nullptr && m_strName.IsEmpty() && m_nLoadOption == shading) return FALSE;
    steps.Record(this);
    m_nLoadOption = shading;
    delete m_pImage;
    m_pImage = nullptr;
    m_strName.Empty();
    if (m_pDocument != nullptr) m_pDocument->MarkModified();
    Invalidate();
    return TRUE;
  }

  CString name = chosen;
  ImageSourceInfo info = {};
  if (!ResolveChosen(name, &info)) return FALSE;
  CImage* pSource = CreateImageSource(name, &info, shading, TRUE);
  if (pSource == nullptr) return FALSE;
  steps.Record(this);
  const CString oldName = m_strName;
  m_nLoadOption = shading;
  delete m_pImage;
  m_pImage = pSource;
  m_strName = chosen;
  m_strCategory = g_strBackdropCategory;
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  m_pImage->SetDisplaySize(&m_rect);
  ReapplyPicture(oldName);
  Invalidate();
  return TRUE;
}

BOOL CDrawImage::ChooseClipArt(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* pDialogs = GetObjectDialogs();
  if (pDialogs == nullptr) return FALSE;
  ClipArtDialogData data;
  data.strName = m_strName;
  data.strCategory = m_strCategory;
  data.nFrameKind = m_nFrameKind;
  data.bShading = m_nLoadOption;
  data.bKeepProportions = m_bFit;
  if (!pDialogs->ChooseClipArt(dynamic_cast<CWnd*>(pView), data)) return FALSE;

  CString name = data.strName;
  ImageSourceInfo info = {};
  if (!ResolveChosen(name, &info)) return FALSE;
  return PutIntoFrames(this, pView, bNewObject, IDS_UNDO_SELECT_CLIPART, name, &info, data.bShading,
                       [&](CDrawImage* pFrame, CImage* pSource) {
                         pFrame->m_bFit = FALSE;
                         pFrame->TakeChosenPicture(
                             pSource, pFrame->m_nFrameKind != kFramePageFrame && data.bKeepProportions);
                         const CString oldName = pFrame->m_strName;
                         pFrame->m_strName = data.strName;
                         pFrame->m_strCategory = data.strCategory;
                         pFrame->m_nLoadOption = data.bShading;
                         pFrame->ReapplyPicture(oldName);
                         pFrame->m_bGeometryChanged = TRUE;
                         pFrame->ClearCaches();
                       });
}

BOOL CDrawImage::ChooseImportFile(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* pDialogs = GetObjectDialogs();
  if (pDialogs == nullptr) return FALSE;
  ImportDialogData data;
  data.strFolder = pDialogs->GetImportFolder();
  data.nFilterIndex = m_nFilterIndex;
  data.nLoadOption = 0;
  data.nPictureKind = m_nPictureKind;
  if (!m_strName.IsEmpty()) SplitPicturePath(m_strName, data);
  if (!pDialogs->ChooseImportFile(dynamic_cast<CWnd*>(pView), data)) return FALSE;
  pDialogs->SetImportFolder(ImportFolderOf(data.strPath, data.nFileOffset));

  CString path = data.strPath;
  ImageSourceInfo info = {};
  if (!ResolveChosen(path, &info)) return FALSE;
  return PutIntoFrames(this, pView, bNewObject, IDS_UNDO_IMPORT_IMAGE, path, &info, 0,
                       [&](CDrawImage* pFrame, CImage* pSource) {
                         pFrame->m_nFilterIndex = data.nFilterIndex;
                         pFrame->m_nPictureKind = data.nPictureKind;
                         pFrame->m_nLoadOption = 0;
                         pFrame->TakeChosenPicture(pSource, TRUE);
                         const CString oldName = pFrame->m_strName;
                         pFrame->m_strName = data.strPath;
                         pFrame->ClearCaches();
                         pFrame->ReapplyPicture(oldName);
                         pFrame->m_bGeometryChanged = TRUE;
                       });
}

void CDrawImage::TakeChosenPicture(CImage* pSource, BOOL bFit) {
  delete m_pImage;
  m_pImage = nullptr;
  Invalidate();
  m_pImage = pSource;
  if (bFit) FitFrameToPicture();
  m_rectSaved = m_rect;
  m_ptCentre = GetRectCenter(m_rect);
  pSource->SetDisplaySize(&m_rect);
}
