/*
 * Ties a command's undo step to its document's history, or to null without a document.
 */
#include "cmdundo.h"

#include "dtpdoc.h"

CCommandUndo::CCommandUndo(CDtpDocument* pDoc, UINT nNameId, BOOL bCompound)
    : CUndoStep(pDoc != nullptr ? &pDoc->m_undo : nullptr, nNameId, bCompound) {}
