// The editor rows: the editor's own start-up, frame, view and document classes
// (its shell library, as cardmain.exe links them) open a card of many objects
// and carry out the view's commands as the menus send them, each timed inside
// the process from the command until its window has painted what it made
// invalid and the idle update of the bars is done.
//
//   bench_editor.exe --write <objects> <card>   writes a card of that many objects
//   bench_editor.exe <card>                     opens it and prints "<command> <ms>" lines
//
// It runs from a folder laid out as the installed suite, so that the editor
// finds its pictures and settings where it always does.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <functional>
#include <string>

#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "mainfrm.h"

#include "../benchkit.h"

using benchkit::Now;

namespace {

// A card whose front holds `count` objects in a grid: rectangles, ellipses,
// stars, lines and five-sided polygons in turn, each with a fill of its own.
bool WriteCard(int count, const char* path) {
  CDtpDocument doc;
  if (!doc.OnNewDocument()) return false;
  doc.m_nKind = kDocCard;
  doc.m_nPageWidth = 827;
  doc.m_nPageHeight = 1169;
  doc.m_strDescription = "Many objects";
  for (int n = 0; n < 3; n++) {
    auto* page = new CDtpPage(400, 560, CPoint(n * 413, 0), n != 1);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
  }
  CDtpPage* front = doc.GetPage(0);
  int columns = static_cast<int>(std::ceil(std::sqrt(count * 400.0 / 560.0)));
  int rows = (count + columns - 1) / columns;
  double cx = 380.0 / columns, cy = 540.0 / rows;
  for (int i = 0; i < count; i++) {
    int left = 10 + static_cast<int>((i % columns) * cx), top = 10 + static_cast<int>((i / columns) * cy);
    CRect cell(left, top, left + std::max(2, static_cast<int>(cx) - 1), top + std::max(2, static_cast<int>(cy) - 1));
    FillStyle fill{kBrushSolid, RGB(i * 37 % 256, i * 91 % 256, 200), RGB(0, 0, 0), 0, kDrawModeNormal};
    CDtpObj* pObj;
    switch (i % 5) {
      case 3: {
        auto* line = new CDrawLine(&cell);
        line->m_lineStyle.nPenStyle = kPenSolid;
        pObj = line;
        break;
      }
      case 4: {
        auto* poly = new CDrawPoly;
        const POINT points[] = {{cell.left, cell.top},
                                {cell.right, cell.top + cell.Height() / 3},
                                {cell.right, cell.bottom},
                                {cell.left + cell.Width() / 2, cell.bottom},
                                {cell.left, cell.top + cell.Height() / 2}};
        poly->SetPoints(points, 5);
        poly->RecalcBounds();
        poly->m_ptCentre = poly->m_rect.CenterPoint();
        poly->m_fillStyle = fill;
        pObj = poly;
        break;
      }
      default: {
        const int shapes[] = {kShapeRectangle, kShapeEllipse, kShapeStar};
        auto* shape = new CDrawRect(&cell, shapes[i % 5], 20, 20, 0.25f);
        shape->m_fillStyle = fill;
        pObj = shape;
        break;
      }
    }
    front->AddObject(pObj);
  }
  return doc.OnSaveDocument(path) != FALSE;
}

class CBenchApp : public CDtpApp {
 public:
  BOOL InitInstance() override {
    if (!CDtpApp::InitInstance()) return FALSE;
    RunCommands();
    if (CDtpView* pView = View()) pView->GetDocument()->SetModifiedFlag(FALSE);
    m_pMainWnd->PostMessage(WM_CLOSE);
    return TRUE;
  }

 private:
  CDtpView* View() {
    auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    return pFrame != nullptr ? pFrame->GetDtpView() : nullptr;
  }

  // What the message loop does before the next input: every message waiting
  // (the paints of what was made invalid among them) and the idle update of
  // the tool bar and status bar, until nothing is left.
  void Drain() {
    for (int round = 0; round < 20; round++) {
      bool handled = false;
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        handled = true;
        if (!PreTranslateMessage(&msg)) {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      }
      LONG lCount = 0;
      while (OnIdle(lCount++)) {
      }
      if (!handled) return;
    }
  }

  void Time(const char* name, const std::function<void()>& act) {
    Drain();
    double start = Now();
    act();
    Drain();
    printf("%s %.3f\n", name, Now() - start);
    fflush(stdout);
  }

  void Command(UINT nId) { m_pMainWnd->SendMessage(WM_COMMAND, nId); }

  void RunCommands() {
    CDtpView* pView = View();
    if (pView == nullptr) return;
    CDtpPage* pPage = pView->GetCurrentPage();
    if (pPage == nullptr) return;
    auto command = [this](UINT nId) { return [this, nId] { Command(nId); }; };
    Time("repaint", [&] { pView->Invalidate(FALSE); });
    Time("select-all", command(ID_EDIT_SELECT_ALL));
    Time("rotate-left", command(ID_ROTATE_LEFT));
    Time("undo-rotate", command(ID_EDIT_UNDO));
    Time("redo-rotate", command(ID_EDIT_REDO));
    Command(ID_EDIT_SELECT_ALL);
    Time("mirror", command(ID_MIRROR_HORIZONTAL));
    Time("delete", command(ID_EDIT_CLEAR));
    Time("undo-delete", command(ID_EDIT_UNDO));
    // Stacking moves one object: the bottom one to the top and back.
    pView->Select(static_cast<CDtpObj*>(pPage->m_objects.GetHead()));
    Time("to-front", command(ID_BRING_TO_FRONT));
    Time("to-back", command(ID_SEND_TO_BACK));
    Time("save", command(ID_FILE_SAVE));
    Command(ID_EDIT_SELECT_ALL);
    Time("group", command(ID_GROUP));
    Time("ungroup", command(ID_UNGROUP));
    Time("undo-ungroup", command(ID_EDIT_UNDO));
  }
};

CBenchApp theApp;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--write") == 0) {
    if (WriteCard(atoi(argv[2]), argv[3])) return 0;
    fprintf(stderr, "bench_editor: cannot write %s\n", argv[3]);
    return 1;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: bench_editor.exe [--write <objects>] <card>\n");
    return 2;
  }
  std::string line = "\"" + std::string(argv[1]) + "\"";
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, &line[0], SW_SHOWMAXIMIZED);
}
