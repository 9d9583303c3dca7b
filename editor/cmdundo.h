// Where one command records its steps. With one object changed, the step goes
// straight into the document's history under the command's name; with
// several, into one compound action of that name whose per-object actions
// carry no name, so that one Undo takes the whole command back.
#pragma once

#include "fwcore.h"
#include "undo.h"

class CDtpDocument;

class CCommandUndo {
 public:
  // nNameId: the command's undo name (a string id); bCompound: several objects change.
  CCommandUndo(CDtpDocument* pDoc, UINT nNameId, BOOL bCompound);
  ~CCommandUndo();  // a compound never committed goes with its actions
  CCommandUndo(const CCommandUndo&) = delete;
  CCommandUndo& operator=(const CCommandUndo&) = delete;

  // The name a per-object action takes: the command's, or none inside a compound.
  CString ItemName() const;
  // Records one per-object action; inside a compound its name is dropped. An
  // action nobody takes is deleted.
  void Add(CUndoAction* pAction);
  // Puts the compound into the document's history, when it holds any step.
  void Commit();

 private:
  CDtpDocument* m_pDoc;
  CString m_strName;
  CUndoManager* m_pHistory;  // the compound's own history, until committed
};

// The depth of a compound action's own history.
constexpr int kCompoundDepth = 120;
