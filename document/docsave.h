// The rules of opening, saving and exporting a document as plain functions,
// and what the document needs of the editor application to apply them.
#pragma once

#include "framework.h"

// Which kinds open in which application mode: posters, cards, calendars and
// stickers in their own mode or when no mode is set (-1); every other kind
// (stationery, envelopes, business cards, tables, 0 and unknown values) never.
BOOL KindOpensInMode(int nKind, int nMode);

// The file extension of a kind ("ETS", "ETG", ...), NULL for kind 0 and above 8.
LPCSTR DefaultExtensionOfKind(int nKind);

enum SaveNameProposal {
  kProposeNothing = 0,      // kind 0: there is nothing to save
  kProposeInvalidKind = 1,  // a kind above 8: "Not a valid document."
  kProposeName = 2,
};
// The name Save As offers for a document that has none: the title cut before
// its first space, "#", "%", ";", "/" or "\", then "." and the kind's extension.
int ProposeSaveName(const CString& title, int nKind, CString& name);

// The picture formats a sheet is exported to, by upper-case extension, in
// search order, closed by an entry with an empty extension.
struct ImageFormatEntry {
  const char* ext;
  int code;  // the imaging library's format
};
extern const ImageFormatEntry ImageFormatTable[7];
// The index of the entry whose extension equals the text exactly; 6 (the end
// entry) when none does.
int FindImageFormat(LPCSTR text);
// The format a file name asks for: its last three characters, in any case,
// looked up in the table; 0 when they name no picture format. A dot is not
// needed: "MYBMP" asks for a BMP as "sheet.bmp" does.
int ExportFormatOfName(LPCSTR lpszName);

// What the document asks of the editor application: the application mode for
// the open rule, the Save As prompt, and the main frame's palette for the
// pictures it renders. The editor's application object implements it; without
// one the document opens any kind, cannot ask for a name and uses no palette.
class CDtpAppLink {
 public:
  virtual ~CDtpAppLink() = default;
  virtual int GetAppMode() const = 0;
  // lpszPath: MAX_PATH characters, in the proposed name, out the chosen full
  // path. FALSE when the user cancels.
  virtual BOOL PromptSaveFileName(LPSTR lpszPath) = 0;
  virtual HPALETTE GetFramePalette() = 0;

  // The running application's link, or NULL.
  static CDtpAppLink* Get();
};
