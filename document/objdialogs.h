// The dialogs through which texts and captions are edited. They belong to the
// dialogs library, which builds on this one, so the objects reach them through
// this interface; the editor registers the real dialogs at start-up and tests
// may register stand-ins.
#pragma once

#include "framework.h"

// The values the Text dialog edits. Colour indices are rows of StandardColors
// (16 the custom slot; anything outside 0..16 is no colour and changes nothing).
struct TextDialogData {
  CString strText;
  int nHAlign = -1;
  int nVAlign = -1;
  int nColorIndex = -1;
  BOOL bAdjustFontSize = FALSE;
  LOGFONTA font = {};
  int nKind = 0;
  int nCalFlags = 0;
  WORD wYear = 0;
  WORD wMonth = 0;
};

// The values the Caption dialog edits.
struct CaptionDialogData {
  CString strText;
  LOGFONTA font = {};
  int nFontColor = 0;
  int nBlendColor = 0;   // blend colour 2
  int nLastColor = 0;    // blend colour 3
  int nShadowColor = 0;  // the effect colour
  int nOutlineColor = 0;
  BOOL bOutline = FALSE;
  BOOL bLastColor = FALSE;  // three colours
  int nShadowKind = 0;      // effect 0..3
  int nBlendKind = 0;       // 0..3
  int nShadowPosition = 0;  // direction 0..3
  int nEffect = 0;          // 0..16 preset, 17 custom
  int nShape = 0;           // 0..20
  int nDatePart = 0;
  WORD wYear = 0;
  WORD wMonth = 0;
};

// What the clip-art gallery starts from and gives back.
struct ClipArtDialogData {
  CString strName;           // in: the frame's picture; out: the key of the chosen one
  CString strCategory;       // in: the frame's category; out: the category shown at OK
  int nFrameKind = 0;        // 2: a page frame (the gallery shows its one category)
  BOOL bShading = FALSE;     // in and out: the load option
  BOOL bKeepProportions = FALSE;
};

class CDrawTable;

// What the Table Setting dialog starts from and gives back. The dialog edits
// the cell arrays of pCells (a working copy of the table) in place.
struct TableDialogData {
  LOGFONTA tableFont = {};   // the table's defaults, for the preview
  COLORREF crTable = 0;
  int nRows = 9;
  int nColumns = 8;
  int nLineStyle = 1;
  int nReservedOption = 0;
  RECT rcTable = {};         // the table's rectangle, for the preview's proportions
  int nCurrentCell = 0;
  CString strCurrentText;
  // What the next stored cell receives.
  COLORREF crCurrent = 0;
  int nColorIndex = 0;
  int nHAlign = 1;
  int nVAlign = 1;
  LOGFONTA currentFont = {};
  CDrawTable* pCells = nullptr;
};

// What the picture import dialog starts from and gives back.
struct ImportDialogData {
  CString strFolder;      // the folder it opens in
  CString strFileName;    // the file name it proposes
  int nFilterIndex = 0;   // in and out: the file-type filter (1 the first)
  int nLoadOption = 0;    // the preview's shading
  int nPictureKind = 0;   // handed back unchanged
  CString strPath;        // out: the chosen file's full path
  int nFileOffset = 0;    // out: where its file name starts in the path
};

// The backdrop gallery reads its starting choice from these and writes the
// user's choice back on OK: the picture key (empty for none), the category
// key and the shading option.
extern CString g_strBackdropName;
extern CString g_strBackdropCategory;
extern BOOL g_bBackdropShading;

// The file types the import dialog offers, as the common dialog takes them
// (pairs of NUL-terminated texts ending in a second NUL).
extern const char kImportFilter[];

class CObjectDialogs {
 public:
  virtual ~CObjectDialogs() = default;
  // Runs the Text dialog in its full layout from the values; TRUE for OK, the
  // values then holding the user's choice.
  virtual BOOL EditText(CWnd* pParent, TextDialogData& data) = 0;
  virtual BOOL EditCaption(CWnd* pParent, CaptionDialogData& data) = 0;
  // The picture galleries and the import dialog; TRUE for OK. Without them a
  // picture frame cannot be filled.
  virtual BOOL ChooseClipArt(CWnd* pParent, ClipArtDialogData& data) { return FALSE; }
  virtual BOOL ChooseBackdrop(CWnd* pParent) { return FALSE; }
  virtual BOOL ChooseImportFile(CWnd* pParent, ImportDialogData& data) { return FALSE; }
  // The Table Setting dialog; TRUE for OK.
  virtual BOOL EditTable(CWnd* pParent, TableDialogData& data) { return FALSE; }
  // The folder pictures were last imported from, which the application keeps.
  virtual CString GetImportFolder() { return CString(); }
  virtual void SetImportFolder(const CString& folder) {}
};

// The dialogs the objects open; without any, opening an object changes nothing.
void SetObjectDialogs(CObjectDialogs* pDialogs);
CObjectDialogs* GetObjectDialogs();

// A colour index of a dialog as a colour; FALSE for an index outside 0..16.
BOOL ColorOfIndex(int nIndex, COLORREF* pColor);
