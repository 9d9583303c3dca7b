// The Table Setting dialog driven as a user drives it, and a table's cell
// texts read back: shared by the dialog's own tests and the program test that
// answers the dialog inside the editor.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "drawtable.h"
#include "tabledlg_res.h"

namespace tabletest {

// A click in the middle of cell (row, column) of the preview, as the dialog
// receives it (the preview lets clicks through to its dialog).
inline void ClickCell(HWND dialog, int row, int column, int rows, int columns) {
  HWND preview = GetDlgItem(dialog, IDC_TABLE_PREVIEW);
  RECT rect;
  GetClientRect(preview, &rect);
  POINT p = {(LONG)((column + 0.5) * rect.right / columns), (LONG)((row + 0.5) * rect.bottom / rows)};
  MapWindowPoints(preview, dialog, &p, 1);
  SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

inline std::vector<std::string> Texts(const CDrawTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.CellCount(); i++) out.push_back((LPCSTR)table.GetCellText(i));
  return out;
}

}  // namespace tabletest
