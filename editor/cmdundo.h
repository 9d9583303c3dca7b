// Where one of the view's commands records its step: the document's history,
// through one CUndoStep (one object: the action itself; several: one compound
// action of the command's name).
#pragma once

#include "undo.h"

class CDtpDocument;

class CCommandUndo : public CUndoStep {
 public:
  // nNameId: the command's undo name (a string id); bCompound: several objects change.
  CCommandUndo(CDtpDocument* pDoc, UINT nNameId, BOOL bCompound);
};
