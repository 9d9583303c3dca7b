// What texts and captions share: Clone and CopyAttributes through the one
// CopyFieldsFrom that copies their whole state, and the marker an empty one
// shows in its place.
#pragma once

#include "dtppage.h"
#include "geometry.h"

// A clone keeps the source's centre of turning; attributes taken over are
// turned about the object's own centre. An object of another class, or the
// object itself, gives nothing.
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

// The marker bitmap `nBitmapID` of the program, cx by cy pixels unscaled,
// centred on `centre` (logical units of the DC).
inline void DrawEmptyMarker(HDC hDC, UINT nBitmapID, POINT centre, int cx, int cy) {
  HBITMAP marker = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(nBitmapID));
  if (marker == nullptr) return;
  LPtoDP(hDC, &centre, 1);
  int saved = SaveDC(hDC);
  SetMapMode(hDC, MM_TEXT);
  SetWindowOrgEx(hDC, 0, 0, nullptr);
  SetViewportOrgEx(hDC, 0, 0, nullptr);
  HDC memDC = CreateCompatibleDC(hDC);
  if (memDC != nullptr) {
    HGDIOBJ old = SelectObject(memDC, marker);
    BitBlt(hDC, centre.x - cx / 2, centre.y - cy / 2, cx, cy, memDC, 0, 0, SRCCOPY);
    SelectObject(memDC, old);
    DeleteDC(memDC);
  }
  RestoreDC(hDC, saved);
  DeleteObject(marker);
}
