#include "cmdundo.h"

#include "dtpdoc.h"

CCommandUndo::CCommandUndo(CDtpDocument* pDoc, UINT nNameId, BOOL bCompound)
    : m_pDoc(pDoc), m_pHistory(bCompound ? new CUndoManager(kCompoundDepth) : nullptr) {
  m_strName.LoadString(nNameId);
}

CCommandUndo::~CCommandUndo() { delete m_pHistory; }

CString CCommandUndo::ItemName() const { return m_pHistory != nullptr ? CString() : m_strName; }

void CCommandUndo::Add(CUndoAction* pAction) {
  if (m_pHistory != nullptr) {
    pAction->m_strName.Empty();
    if (!m_pHistory->AddAction(pAction, TRUE)) delete pAction;
    return;
  }
  if (m_pDoc == nullptr || !m_pDoc->m_undo.AddAction(pAction, TRUE)) delete pAction;
}

void CCommandUndo::Commit() {
  if (m_pHistory == nullptr || m_pHistory->m_actions.IsEmpty() || m_pDoc == nullptr) return;
  CUndoManager* pHistory = m_pHistory;
  m_pHistory = nullptr;
  auto* pCompound = new CCompoundAction(m_strName, pHistory);
  if (!m_pDoc->m_undo.AddAction(pCompound, TRUE)) delete pCompound;
}
