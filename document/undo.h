// The undo history: actions that swap an object between its state before and
// after an editing step, so one operation (Do) both undoes and redoes. The
// history owns its actions; an add/delete action owns its object while the
// object is off its list, an attribute action its clone, a compound action its
// own history.
#pragma once

#include "docbase.h"
#include "dtpobj.h"
#include "fwcore.h"

// The seven fixed action names, loaded from the string table at start-up.
enum UndoName {
  kUndoNameChangePosition,
  kUndoNameResize,
  kUndoNameMoveResize,
  kUndoNameRotate,
  kUndoNameMirror,
  kUndoNamePatternLine,
  kUndoNameYearMonth,
  kUndoNameCount
};
extern CString g_strUndoNames[kUndoNameCount];
void LoadUndoNames();

class CUndoAction : public CObject {
 public:
  explicit CUndoAction(LPCSTR lpszName);
  virtual int CanRecord();
  // Swaps the stored state with the current one; TRUE when the swap was made.
  virtual BOOL Do();
  virtual BOOL Redo();
  virtual BOOL IsUndoable();
  virtual CString GetName();

  int m_bUndoable;
  CString m_strName;
};

// The depth a history is made with. The document then keeps one step of it
// (CDtpDocCore); a compound action's own history holds the parts of one step
// and so has no depth at all (CUndoStep).
constexpr int kUndoDepth = 120;

class CUndoManager : public CObject {
 public:
  explicit CUndoManager(int nMaxDepth);
  ~CUndoManager() override;

  // Records the action when its CanRecord and bRecord agree (the history then
  // owns it; otherwise the caller still does); the CanRecord result. What can
  // no longer be redone goes first, then the oldest actions beyond the depth:
  // each action is a whole step (a command over several objects is one
  // compound action), so no step is ever cut.
  virtual int AddAction(CUndoAction* pAction, BOOL bRecord);
  virtual BOOL Undo();
  virtual BOOL Redo();
  virtual BOOL CanUndo();
  virtual BOOL CanRedo();
  virtual void Reset();  // Clear, then UpdateMenu
  // The window whose menu holds the Undo and Redo items.
  virtual void SetMenuOwner(HWND hOwner, UINT nUndoId, UINT nRedoId);
  virtual HWND GetMenuOwner();
  virtual void UpdateMenu();
  virtual void SetMenuItem(UINT nId, LPCSTR lpszText, BOOL bEnabled);
  virtual void Clear();  // deletes every action

  int m_nMaxDepth;
  CObList m_actions;     // oldest first
  POSITION m_posCurrent; // the last action done, or NULL
  HWND m_hMenuOwner;
  UINT m_nUndoId;
  UINT m_nRedoId;
  BOOL m_bUndoEnabled;   // the last enable state written to each item
  BOOL m_bRedoEnabled;
};

class CReorderAction : public CUndoAction {
 public:
  CReorderAction(CObList* pList, CDtpObj* pObj, int nIndex);
  BOOL Do() override;

  CObList* m_pList;
  CDtpObj* m_pObj;
  int m_nIndex;
};

// Disposal of an object the action still owns when it is destroyed.
enum AddDeleteDisposal { kDisposeWithOnRemove = 0, kDisposeDelete = 1, kDisposeLeave = 2 };

class CAddDeleteAction : public CUndoAction {
 public:
  CAddDeleteAction(LPCSTR lpszName, CObList* pList, CDtpObj* pObj, int nIndex, BOOL bRemoved, int nDisposal);
  ~CAddDeleteAction() override;
  BOOL Do() override;

  CObList* m_pList;
  CDtpObj* m_pObj;
  int m_nIndex;
  BOOL m_bRemoved;
  int m_nDisposal;
};

class CResizeAction : public CUndoAction {
 public:
  CResizeAction(CDtpObj* pObj, int nHandle, int x, int y);
  BOOL Do() override;

  CDtpObj* m_pObj;
  int m_nHandle;
  CPoint m_point;
};

class CMoveResizeAction : public CUndoAction {
 public:
  CMoveResizeAction(CDtpObj* pObj, const CRect& rect, BOOL bUseSaved);
  BOOL Do() override;

  CDtpObj* m_pObj;
  CRect m_rect;
  BOOL m_bUseSaved;
};

class CRotateAction : public CUndoAction {
 public:
  CRotateAction(CDtpObj* pObj, int x, int y, int nDegrees);
  BOOL Do() override;

  CDtpObj* m_pObj;
  CPoint m_centre;
  int m_nDegrees;
};

class CMirrorAction : public CUndoAction {
 public:
  CMirrorAction(CDtpObj* pObj, int x, int y, BOOL bVertical);
  BOOL Do() override;

  CDtpObj* m_pObj;
  CPoint m_centre;
  BOOL m_bVertical;
};

class CAttributeAction : public CUndoAction {
 public:
  CAttributeAction(CDtpObj* pObj, LPCSTR lpszName);
  ~CAttributeAction() override;
  BOOL Do() override;

  CDtpObj* m_pObj;
  CDtpObj* m_pClone;  // owned
};

class CLineFillAction : public CUndoAction {
 public:
  CLineFillAction(CDtpObj* pObj, const FillStyle& fill, const LineStyle& line, int nValue1, int nValue2);
  BOOL Do() override;

  CDtpObj* m_pObj;
  FillStyle m_fill;
  LineStyle m_line;
  int m_nValue1;  // -1 unless the object is a line (its arrow ends and style)
  int m_nValue2;
};

class CCompoundAction : public CUndoAction {
 public:
  // Takes over the sub-history.
  CCompoundAction(LPCSTR lpszName, CUndoManager* pHistory);
  ~CCompoundAction() override;
  BOOL Do() override;

  CUndoManager* m_pHistory;
  int m_nDirection;  // 1: the next Do visits the sub-actions last to first
};

// Where one user command records its step. With one object changed, the
// action goes straight into the history under the command's name; with
// several, into one compound action of that name whose per-object actions
// carry no name, so that one Undo takes the whole command back. The compound's
// own history keeps every action of the command however many objects it
// touches: a history drops whole steps, never part of one.
class CUndoStep {
 public:
  // pHistory: the document's history (nullptr: nothing is recorded); nNameId:
  // the command's undo name (a string id); bCompound: several objects change.
  CUndoStep(CUndoManager* pHistory, UINT nNameId, BOOL bCompound);
  ~CUndoStep();  // a compound never committed goes with its actions
  CUndoStep(const CUndoStep&) = delete;
  CUndoStep& operator=(const CUndoStep&) = delete;

  // Whether anything is recorded (a history was given).
  BOOL IsRecording() const { return m_pHistory != nullptr; }
  // The name a per-object action takes: the command's, or none inside a compound.
  CString ItemName() const { return m_pSteps != nullptr ? CString() : m_strName; }
  // Records one per-object action; inside a compound its name is dropped. An
  // action nobody takes is deleted.
  void Add(CUndoAction* pAction);
  // Puts the compound into the history, when it holds any action.
  void Commit();

 private:
  CUndoManager* m_pHistory;
  CUndoManager* m_pSteps;  // the compound's own history, until committed
  CString m_strName;
};

class CYearMonthAction : public CUndoAction {
 public:
  CYearMonthAction(CDtpDocBase* pDoc, int nYear, int nMonth);
  BOOL Do() override;

  CDtpDocBase* m_pDocument;
  int m_nYear;
  int m_nMonth;
};
