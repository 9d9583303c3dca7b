// The playlist of the screen saver's settings: one row per picture with its
// transition effect, an effect chooser dropping down over the effect cell, rows
// reordered by dragging and removed with the Delete key.
#pragma once

#include "lists.h"
#include "playlist.h"

// Names of the effects the chooser offers; the position is the effect number.
extern const char* const kEffectNames[9];
const int kEffectNameCount = 9;
// What the effect column shows for an effect number ("Still" for any without a name).
LPCSTR EffectDisplayName(int nEffect);

const UINT kEffectChooserId = 3001;

class CInPlaceList;

class CChanneList : public CListCtrlEx {
  DECLARE_DYNAMIC(CChanneList)
 public:
  CChanneList();
  ~CChanneList() override;

  // Inserts a row whose texts come from the record; the list owns the record from
  // now on (and frees it at once when no row could be inserted). The new row's
  // index, or -1.
  int AddEntry(int nIndex, PlaylistItem* pItem);
  PlaylistItem* GetEntry(int nRow) const { return reinterpret_cast<PlaylistItem*>(GetItemData(nRow)); }
  void RemoveSelected();
  // Frees every row's record; the rows stay (callers delete them).
  void FreeAllEntries();
  CInPlaceList* OpenEffectChooser(int nRow, int nColumn, CStringList* pChoices, int nSelection);
  void MoveDraggedItem();
  BOOL IsDragging() const { return m_bDragging; }

 protected:
  CImageList* m_pDragImage;
  BOOL m_bDragging;
  int m_nDragIndex;
  int m_nDropIndex;
  CWnd* m_pDropWnd;  // only compared, never used: it may be a passing temporary object
  CPoint m_ptDropPoint;

  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnDestroy();
  LRESULT OnFileDeleted(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileRenamed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A drop-down list over one cell of a list that reports the choice to the list's
// parent as the end of a label edit, then closes and deletes itself.
class CInPlaceList : public CComboBox {
  DECLARE_DYNAMIC(CInPlaceList)
 public:
  CInPlaceList(int nItem, int nSubItem, CStringList* pChoices, int nSelection);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL IsCancelled() const { return m_bCancelled; }

 protected:
  int m_nItem;
  int m_nSubItem;
  CStringList m_choices;
  int m_nSelection;
  BOOL m_bCancelled;
  BOOL m_bEnded;  // the edit has been reported; later focus changes say nothing

  void PostNcDestroy() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnKillFocus(CWnd* pNewWnd);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnCloseUp();
  DECLARE_MESSAGE_MAP()
};
