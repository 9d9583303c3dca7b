// Clone and CopyAttributes of the drawing classes whose whole state one
// CopyFieldsFrom copies (texts and captions). A clone keeps the source's
// centre of turning; attributes taken over are turned about the object's own
// centre. An object of another class, or the object itself, gives nothing.
#pragma once

#include "dtppage.h"
#include "geometry.h"

template <class T>
CDtpObj* CloneByFields(const T& source, T* pClone, CDtpPage* pPage) {
  pClone->CopyFieldsFrom(source);
  pClone->m_ptCentre = source.m_ptCentre;
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

template <class T>
void CopyAttributesByFields(T* pTarget, CDtpObj* pOther) {
  T* pSource = dynamic_cast<T*>(pOther);
  if (pSource == nullptr || pSource == pTarget) return;
  pTarget->CopyFieldsFrom(*pSource);
  pTarget->m_ptCentre = GetRectCenter(pTarget->m_rect);
}
