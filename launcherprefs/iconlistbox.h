// The owner-drawn list of pages (icon and name) at the left of the preference dialog.
#pragma once

#include "framework.h"

struct IconListItem {
  HICON hIcon = nullptr;  // from the library's resources; not destroyed with the row
  char szName[512] = "";
};

class CIconListBox : public CListBox {
  DECLARE_DYNAMIC(CIconListBox)
 public:
  // Adds a row owning the record; the new row's index, or a negative value when
  // adding failed (the record then stays the caller's).
  int AddItem(IconListItem* pItem);

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

  static const int kRowHeight = 32;
};
