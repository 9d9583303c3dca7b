// The editor's one document class: a compound-file document carrying the
// document core (kinds, pages, label paper, undo history, calendar month).
#pragma once

#include "doccore.h"
#include "framework.h"
#include "pagestyle.h"

// Commands the document handles besides the framework's Save and Save As.
#define ID_YEAR_MONTH          32806
#define ID_GENERATE_CALENDAR   32951

class CDtpDocument : public COleDocument, public CDtpDocCore {
  DECLARE_DYNCREATE(CDtpDocument)
 public:
  CDtpDocument();
  ~CDtpDocument() override;

  const void* GetArchiveDocument() const override { return static_cast<const CDocument*>(this); }
  void MarkModified() override { SetModifiedFlag(TRUE); }
  void UpdateViews(LPARAM lHint, CObject* pHint) override { UpdateAllViews(nullptr, lHint, pHint); }
  void DropFromSelections(CDtpObj* pObj) override;

  // Version, read-only and label flags reset, a new temporary storage, no kind.
  BOOL OnNewDocument() override;
  // While Windows shuts down (inside a message another program sent) embedded
  // items cannot be saved: when one has changes, only the question whether to
  // discard them decides. Otherwise the items' changes count as the
  // document's, and a modified document asks whether to save.
  BOOL SaveModified() override;
  // Every view's selection emptied, every page and object deleted, the history reset.
  void DeleteContents() override;
  // The compound file, read-write or else read-only, then the open rule: a
  // kind the application mode does not open fails like an unreadable file.
  // After any failure the document is empty and still has a storage of its
  // own, so what is put into it afterwards has somewhere to live.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // Save: back to the document's file while it can be written there (it
  // exists and is not read-only, and the document was not opened read-only);
  // otherwise Save As.
  BOOL DoFileSave() override;
  // Saves under lpszPathName, or under the name the Save As prompt returns
  // (NULL or empty). A prompted name with a picture extension (".bmp",
  // ".jpg", ...) exports the printed sheet instead, leaving the document's
  // name and modified flag alone. A failed save leaves any existing file as it
  // was.
  BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
  // Failures of documents that nobody shows (previews, templates) are not
  // reported: their callers decide what the user sees.
  void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;

  // Every page drawn at its place on the sheet, in list order.
  void DrawAllPages(CDC* pDC, CDtpViewBase* pView);
  // The whole printed sheet as a picture file in an imaging-library format, at
  // the profile's "SaveBitmap" resolution and depth (JPEG always 24 bits).
  // Errors are shown with the imaging library's message; FALSE.
  BOOL SaveAsImage(LPCSTR lpszFileName, int nFormat);
  // Page 0 as a BMP of at most 120 x 120 pixels, for the layout gallery.
  // Errors are not shown; FALSE.
  BOOL SavePreviewBitmap(LPCSTR lpszFileName);
  // The pages of a new document, with the printer orientation set in the
  // application's printer settings.
  void CreatePagesForPrinter(BOOL bDesignMode);
  // Undoes the last step; the argument is not used.
  void Undo(void* pUnused);
  // The "Contents" stream: embedded items, header, pages. A file of a newer
  // format is refused after telling the user (the archive then throws a
  // CUserException). The version field is the current one again afterwards.
  // A sticker document's header also carries its label layout; reading one
  // sets the label-layout-set flag. A header that cannot be read whole changes
  // nothing of the document.
  void Serialize(CArchive& ar) override;

  // Sticker sheets: the page becomes the label layout's paper without margins
  // and the views are told the geometry changed; then a first layout fills
  // the cells (from pPicture when bFill, else from a new picture the user
  // chooses) and a later one lays the label pictures out again, taking
  // pPicture's caption style when given. pPicture stays the caller's. FALSE,
  // and nothing changed, for paper that is not a sane size.
  BOOL ApplyLabelLayout(BOOL bFill, CDtpObj* pPicture);

  // The label layout of a sticker document (m_bLabelLayoutSet tells whether
  // one was read or applied).
  CPageStyle m_labelLayout;

 protected:
  // Close: when SaveModified agrees, an empty document of no kind in the same frame.
  void ResetToNew();
  // TRUE inside a message sent by another thread or program (the system's
  // end-of-session queries among them).
  virtual BOOL InSendMessage() const { return ::InSendMessage(); }
  // The application mode, the Save As prompt and the palette, from the
  // editor's application (CDtpAppLink).
  virtual int GetAppMode();
  virtual BOOL PromptSaveFileName(LPSTR lpszPath);
  virtual HPALETTE GetFramePalette();
  // The first view that is an editing view, or NULL.
  CDtpViewBase* GetFirstEditingView();
  // The main frame's active view when it is one of this document's editing
  // views, else the first editing view, or NULL.
  CDtpViewBase* GetActiveEditingView();
  // A fresh temporary root storage, made when first needed, when the document has none.
  void EnsureRootStorage();
  void OnUpdateYearMonth(CCmdUI* pCmdUI);
  void OnGenerateCalendar();
  // Year/Month: the calendar of page 0 for the month the user picks.
  void RebuildCalendar();
  void ClearSelections() override;
  DECLARE_MESSAGE_MAP()
};

// Every drawing class a document file can name. Referencing them here links
// each class (and its registration by name) wherever the document is linked.
extern const CRuntimeClass* const g_dtpDrawingClasses[];
extern const int g_nDtpDrawingClasses;

// The application's printer settings as page creation asks for them.
class CAppPrinterSource : public CPrinterSettingsSource {
 public:
  BOOL FetchDefaults() override;
  void SetOrientation(short nOrientation) override;
};
