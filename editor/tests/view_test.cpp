// The main frame and the editing view inside the test program: the frame of
// each application mode, the view's mapping and scroll sizes in a window of
// known size, its painting (white page, one-pixel frame, grey or tiled
// surroundings, with and without the off-screen bitmap), update hints, the
// page buttons, activation and the mouse handed to the tools.
#include <gtest/gtest.h>

#include <vector>

#include "appcore.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawrect.h"
#include "dtptool.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fontlist.h"
#include "imaging.h"
#include "mainfrm.h"
#include "screenshot.h"
#include "testkit.h"
#include "view_harness.h"
#include "viewmath.h"

namespace {

using viewharness::CViewTestApp;
using viewharness::Editor;
using viewharness::PumpIdle;
using viewharness::TheApp;

// A view whose off-screen bitmap can never be made, as when memory runs out.
class CNoMemoryView : public CDtpView {
  DECLARE_DYNCREATE(CNoMemoryView)
 protected:
  BOOL CreateOffscreenBitmap(CBitmap&, CDC*, int, int) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CNoMemoryView, CDtpView)

using shot::kBlack;
using shot::kGrey;
using shot::kWhite;
using shot::PageBox;
using shot::Shot;

// The view as painted once everything pending is done.
Shot Capture(CWnd* pWnd) {
  pWnd->UpdateWindow();
  PumpIdle(30);
  return shot::Capture(pWnd->m_hWnd);
}

using shot::FindPage;

TEST(MainFrame, EachModeKeepsItsOwnButtonsMenusAndPanes) {
  struct Case {
    int mode;
    const char* word;
    bool frameButton, calendarButton, yearMonthItem, coverItems, pagePanes;
    int kind;
  } cases[] = {
      {0, "Card", true, false, false, true, true, 2},
      {1, "Calendar", false, true, true, false, false, 5},
      {2, "Sticker", false, false, false, false, false, 7},
      {3, "Poster", false, false, false, false, false, 1},
      {-1, "Card", false, false, false, false, false, 2},  // no mode: a card without the card's extras
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    Editor editor(c.mode);
    ASSERT_NE(editor.frame, nullptr);
    ASSERT_NE(editor.view, nullptr);
    char klass[64] = "";
    GetClassNameA(editor.frame->m_hWnd, klass, sizeof klass);
    EXPECT_STREQ(klass, "Cardwright32");
    EXPECT_EQ(editor.doc->m_nKind, c.kind);
    EXPECT_EQ(editor.doc->GetPageCount() > 0, true);
    EXPECT_FALSE(editor.doc->IsModified());

    CString title;
    editor.frame->GetWindowText(title);
    EXPECT_STREQ(title, CString("Cardmain - ") + c.word);

    CToolBar& bar = editor.frame->m_wndToolBar;
    EXPECT_EQ(bar.GetCount(), 13);
    EXPECT_EQ(bar.GetItemID(0), (UINT)ID_FILE_OPEN_TEMPLATE);
    EXPECT_EQ(bar.GetItemID(10), (UINT)ID_INSERT_BACKDROP);
    EXPECT_EQ(bar.CommandToIndex(ID_INSERT_FRAME) == 9, c.frameButton);
    EXPECT_EQ(bar.CommandToIndex(ID_YEAR_MONTH) == 12, c.calendarButton);
    EXPECT_EQ(bar.GetItemID(9) == ID_SEPARATOR, !c.frameButton);
    CRect button;
    bar.GetItemRect(0, &button);
    EXPECT_EQ(button.Size(), CSize(48, 42));

    HMENU hMenu = ::GetMenu(editor.frame->m_hWnd);
    HMENU hEdit = ::GetSubMenu(hMenu, 1), hView = ::GetSubMenu(hMenu, 2);
    EXPECT_EQ(::GetMenuItemCount(hEdit) == 11, c.yearMonthItem);
    EXPECT_EQ(::GetMenuItemID(hEdit, ::GetMenuItemCount(hEdit) - 1) == ID_YEAR_MONTH, c.yearMonthItem);
    EXPECT_EQ(::GetMenuItemCount(hView), c.coverItems ? 11 : 7);
    EXPECT_EQ(::GetMenuItemID(hView, 10) == ID_BACK_COVER, c.coverItems);
    EXPECT_NE(::GetMenuItemID(hView, 6), 0u);  // the trimmed menu does not end in a separator

    CPageStatusBar& status = editor.frame->GetPageStatusBar();
    int parts = (int)status.SendMessage(SB_GETPARTS, 0, 0);
    EXPECT_EQ(parts, c.pagePanes ? 6 : 1);
    EXPECT_EQ(status.CommandToIndex(ID_INDICATOR_PAGE) == 1, c.pagePanes);
    if (c.pagePanes) {
      UINT nID, nStyle;
      int cx;
      const int widths[] = {0, 11, 23, 11};
      for (int i = 2; i < 6; i++) {
        status.GetPaneInfo(i, nID, nStyle, cx);
        EXPECT_EQ(cx, widths[i - 2]) << i;
        EXPECT_TRUE(nStyle & SBPS_NOBORDERS) << i;
      }
      // The page buttons lie on their panes.
      for (UINT id : {ID_PAGE_FRONT, ID_PAGE_INSIDE, ID_PAGE_BACK}) {
        CRect pane, rect;
        status.GetItemRect(status.CommandToIndex(id), &pane);
        CWnd* pButton = status.ButtonOf(id);
        pButton->GetWindowRect(&rect);
        status.ScreenToClient(&rect);
        EXPECT_EQ(rect, pane) << id;
        EXPECT_TRUE(pButton->IsWindowVisible()) << id;
      }
    } else {
      // Buttons without a pane stay empty.
      CRect rect;
      status.m_front.GetWindowRect(&rect);
      EXPECT_TRUE(rect.IsRectEmpty());
    }

    // The shared font family list lives with the frame, built when first asked for.
    EXPECT_EQ(g_pFontList, nullptr);
    ASSERT_NE(AppFontList(), nullptr);
    EXPECT_EQ(AppFontList(), g_pFontList);
    EXPECT_GT(g_pFontList->GetSize(), 0);
    EXPECT_NE(g_pFontList->FindFace("Liberation Sans"), nullptr);

    // The palette: the imaging library's fixed 256 colours, red-green-blue.
    ASSERT_NE(editor.frame->GetPalette(), nullptr);
    RGBQUAD fixed[256];
    ImgGetFixedPalette(fixed, 8);
    PALETTEENTRY entries[256];
    ASSERT_EQ(::GetPaletteEntries(*editor.frame->GetPalette(), 0, 256, entries), 256u);
    for (int i = 0; i < 256; i += 37) {
      EXPECT_EQ(entries[i].peRed, fixed[i].rgbRed) << i;
      EXPECT_EQ(entries[i].peBlue, fixed[i].rgbBlue) << i;
    }
  }
}

TEST(MainFrame, AnOpenedDocumentSetsTheKindAndKeepsItsNameInTheTitle) {
  Editor editor(kModeCalendar);
  ASSERT_NE(editor.doc, nullptr);
  std::string path = testkit::JoinPath(testkit::TestOut(), "Mum - 2027.etc");
  ASSERT_TRUE(editor.doc->OnSaveDocument(path.c_str()));
  g_nCurDocKind = 0;
  g_nCurDocSubKind = 3;
  CDocument* pDoc = TheApp().OpenDocumentFile(path.c_str());
  ASSERT_EQ(pDoc, editor.doc);  // the one document, reused
  EXPECT_EQ(g_nCurDocKind, 5);
  EXPECT_EQ(g_nCurDocSubKind, 0);
  CString title;
  editor.frame->GetWindowText(title);
  EXPECT_STREQ(title, "Mum - 2027.etc - Calendar");
  EXPECT_EQ(editor.view->m_nCurPage, 0);
  EXPECT_NE(editor.view->GetCurrentPage(), nullptr);
}

TEST(MainFrame, PageButtonsShowThePagesOfACard) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  ASSERT_GE(editor.doc->GetPageCount(), 3);
  PumpIdle(50);
  CPageStatusBar& status = editor.frame->GetPageStatusBar();
  EXPECT_TRUE(status.m_front.m_bDisabled);  // its page is on show
  EXPECT_FALSE(status.m_inside.m_bDisabled);
  EXPECT_FALSE(status.m_back.m_bDisabled);
  EXPECT_STREQ(status.GetPaneText(1), "Front Cover");
  // Each picture is read when it is first drawn: the page on show is drawn
  // pressed in, the others are not pressed yet.
  status.UpdateWindow();
  EXPECT_NE(status.m_front.m_hPressed, nullptr);
  EXPECT_NE(status.m_inside.m_hNormal, nullptr);
  EXPECT_EQ(status.m_inside.m_hPressed, nullptr);
  EXPECT_EQ(status.m_back.m_hPressed, nullptr);

  // The hand over a button that can be pressed; over the page on show, the bar's own cursor.
  HCURSOR hHand = TheApp().LoadCursor(IDC_HAND_CURSOR);
  ASSERT_NE(hHand, nullptr);
  HCURSOR hArrow = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(hArrow);
  EXPECT_TRUE(status.SendMessage(WM_SETCURSOR, (WPARAM)status.m_inside.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(::GetCursor(), hHand);
  ::SetCursor(hArrow);
  status.SendMessage(WM_SETCURSOR, (WPARAM)status.m_front.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(::GetCursor(), hHand);

  editor.view->Select(nullptr);
  status.m_inside.SendMessage(BM_CLICK);
  PumpIdle(50);
  EXPECT_EQ(editor.view->m_nCurPage, 1);
  EXPECT_TRUE(status.m_inside.m_bDisabled);
  EXPECT_FALSE(status.m_front.m_bDisabled);
  EXPECT_STREQ(status.GetPaneText(1), "Inner Page");
  status.UpdateWindow();
  EXPECT_NE(status.m_inside.m_hPressed, nullptr);
  EXPECT_NE(status.m_front.m_hNormal, nullptr);

  status.m_back.SendMessage(BM_CLICK);
  PumpIdle(50);
  EXPECT_EQ(editor.view->m_nCurPage, 2);
  EXPECT_STREQ(status.GetPaneText(1), "Back Cover");

  // A disabled button does nothing when pressed.
  editor.view->m_nCurPage = 2;
  status.m_back.SetDisabled(TRUE);
  editor.view->m_nCurPage = 1;
  status.m_back.SendMessage(BM_CLICK);
  EXPECT_EQ(editor.view->m_nCurPage, 1);

  // Deactivated while the frame is the active window: the buttons go; back again when active.
  ::SetActiveWindow(editor.frame->m_hWnd);
  editor.frame->SetActiveView(nullptr);
  EXPECT_FALSE(editor.view->m_bActive);
  if (::GetActiveWindow() == editor.frame->m_hWnd) {
    EXPECT_FALSE(status.m_front.IsWindowVisible());
  }
  editor.frame->SetActiveView(editor.view);
  EXPECT_TRUE(editor.view->m_bActive);
  EXPECT_TRUE(status.m_front.IsWindowVisible());
}

TEST(EditingView, MappingAndScrollSizesInAKnownWindow) {
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  CDtpView* view = editor.view;
  CDtpPage* page = view->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  page->SetSize(850, 1100);
  editor.SizeView(800, 600);
  CRect client;
  view->GetClientRect(&client);
  ASSERT_EQ(client.Size(), CSize(800, 600));
  HDC hScreen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(hScreen, LOGPIXELSX);
  ::ReleaseDC(nullptr, hScreen);

  // A page taller than the window at 100 % starts fitted into the inset area.
  view->OnInitialUpdate();
  EXPECT_TRUE(view->m_bFitAll);
  EXPECT_NEAR(view->m_fZoom, FitZoom(780, 580, 850, 1100, dpi, dpi), 1e-6);
  ScrollSizes fitted = PageScrollSizes(850, 1100, dpi, dpi, view->m_fZoom);
  EXPECT_EQ(view->GetTotalSize(), fitted.total);

  // The page's centre is the window's centre; client and page points convert both ways.
  CPoint centre(425, 550);
  view->DocToClientPoint(centre);
  EXPECT_NEAR(centre.x, 400, 2);
  EXPECT_NEAR(centre.y, 300, 2);
  CPoint back = centre;
  view->ClientToDocPoint(back);
  EXPECT_NEAR(back.x, 425, 3);
  EXPECT_NEAR(back.y, 550, 3);
  CRect rect(0, 0, 850, 1100);
  view->DocToClientRect(rect);
  EXPECT_NEAR(rect.Width(), fitted.total.cx, 2);
  EXPECT_NEAR(rect.left, (800 - fitted.total.cx) / 2, 2);

  // Fixed zooms: the page's size in pixels, a quarter per page step, a sixteenth per line.
  view->SetZoom(2.0f);
  EXPECT_FALSE(view->m_bFitAll);
  int nMapMode;
  SIZE total, pageStep, line;
  view->GetDeviceScrollSizes(nMapMode, total, pageStep, line);
  ScrollSizes twice = PageScrollSizes(850, 1100, dpi, dpi, 2.0f);
  EXPECT_EQ(nMapMode, MM_TEXT);
  EXPECT_EQ(CSize(total), twice.total);
  EXPECT_EQ(CSize(pageStep), twice.page);
  EXPECT_EQ(CSize(line), twice.line);
  if (dpi == 96) {
    EXPECT_EQ(CSize(total), CSize(1632, 2112));
    EXPECT_EQ(CSize(pageStep), CSize(408, 528));
    EXPECT_EQ(CSize(line), CSize(102, 132));
  }
  // A larger page starts at the scroll origin.
  CPoint origin(0, 0);
  view->DocToClientPoint(origin);
  EXPECT_EQ(origin, CPoint(0, 0));

  // Hint 4 on a page that fits at 100 % leaves fitting off...
  page->SetSize(300, 200);
  view->OnUpdate(nullptr, kHintGeometry, nullptr);
  EXPECT_FALSE(view->m_bFitAll);
  EXPECT_FLOAT_EQ(view->m_fZoom, 2.0f);
  // ...and on one that does not, turns it on.
  page->SetSize(850, 1100);
  view->OnUpdate(nullptr, kHintGeometry, nullptr);
  EXPECT_TRUE(view->m_bFitAll);

  // A page without size and a window without room: no division by zero, a zoom above 0.
  page->SetSize(0, 0);
  view->OnUpdate(nullptr, kHintGeometry, nullptr);
  view->SetFitAll();
  EXPECT_GT(view->m_fZoom, 0.0f);
  EXPECT_EQ(view->GetTotalSize(), CSize(0, 0));
  Capture(view);  // paints without failing
  page->SetSize(850, 1100);
  editor.SizeView(4, 4);
  view->SetFitAll();
  EXPECT_FLOAT_EQ(view->m_fZoom, kMinZoom);
  CPoint p(850, 1100);
  view->DocToClientPoint(p);  // a real mapping, however small
  EXPECT_GT(p.x, 0);
}

TEST(EditingView, PaintsTheWhitePageInItsFrameOnTheSurroundings) {
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  CDtpView* view = editor.view;
  CDtpPage* page = view->GetCurrentPage();
  page->SetSize(400, 300);  // smaller than the window at 100 %
  editor.SizeView(700, 500);
  view->SetZoom(1.0f);

  // Tiled with the frame's background picture, from the client's top-left corner.
  ASSERT_NE(editor.frame->GetBackground(), nullptr);
  Shot tiled = Capture(view);
  PageBox box = FindPage(tiled);
  EXPECT_EQ(tiled.At(box.left, tiled.cy / 2), kBlack);
  EXPECT_EQ(tiled.At(box.right, tiled.cy / 2), kBlack);
  EXPECT_EQ(tiled.At(tiled.cx / 2, box.top), kBlack);
  EXPECT_EQ(tiled.At(tiled.cx / 2, box.bottom), kBlack);
  // Centred: the same room on both sides (one pixel for odd halves).
  EXPECT_NEAR(box.left, tiled.cx - 1 - box.right, 2);
  EXPECT_NEAR(box.top, tiled.cy - 1 - box.bottom, 2);
  EXPECT_NEAR(box.right - box.left, 384, 2);  // 400 units at 96 dpi
  HGLOBAL hTile = LoadDibFile((testkit::InstallDir() + "\\backgrnd.bmp").c_str());
  ASSERT_NE(hTile, nullptr);
  auto* pInfo = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hTile));
  const BYTE* pBits = reinterpret_cast<const BYTE*>(pInfo) + pInfo->biSize;
  int tw = pInfo->biWidth, th = pInfo->biHeight, stride = (tw * 3 + 3) & ~3;
  // (The last column and row are squeezed into what is left, so only whole tiles are compared.)
  for (CPoint pt : {CPoint(0, 0), CPoint(5, 7), CPoint(70, 130), CPoint(tw * 9 + 3, th * 6 + 60)}) {
    int x = pt.x % tw, y = pt.y % th;
    const BYTE* px = pBits + (size_t)(th - 1 - y) * stride + x * 3;
    DWORD expected = (DWORD)px[2] << 16 | (DWORD)px[1] << 8 | px[0];
    EXPECT_EQ(tiled.At(pt.x, pt.y), expected) << pt.x << "," << pt.y;
  }
  GlobalUnlock(hTile);
  GlobalFree(hTile);

  // Repeating a hint leaves the same picture; so do two tracker hints for one object.
  view->OnUpdate(nullptr, kHintAll, nullptr);
  EXPECT_TRUE(Capture(view) == tiled);
  view->OnUpdate(nullptr, kHintGeometry, nullptr);
  view->OnUpdate(nullptr, kHintGeometry, nullptr);
  EXPECT_TRUE(Capture(view) == tiled);
  auto* pRect = new CDrawRect;
  pRect->m_rect = CRect(50, 50, 150, 120);
  page->AddObject(pRect);
  view->OnUpdate(nullptr, kHintObject, pRect);
  Shot withRect = Capture(view);
  EXPECT_FALSE(withRect == tiled);
  view->Select(pRect);
  Shot selected = Capture(view);
  EXPECT_FALSE(selected == withRect);  // the trackers are on
  view->OnUpdate(nullptr, kHintTrackers, pRect);
  view->OnUpdate(nullptr, kHintTrackers, pRect);
  EXPECT_TRUE(Capture(view) == selected);
  view->OnUpdate(nullptr, kHintAll, nullptr);
  EXPECT_TRUE(Capture(view) == selected);  // a repaint keeps the trackers as they were
  view->Select(nullptr);
  EXPECT_TRUE(Capture(view) == withRect);

  // Grey without a background picture.
  HGLOBAL hBackground = editor.frame->m_hBackground;
  editor.frame->m_hBackground = nullptr;
  view->OnUpdate(nullptr, kHintAll, nullptr);
  view->Invalidate(TRUE);
  Shot grey = Capture(view);
  editor.frame->m_hBackground = hBackground;
  EXPECT_EQ(grey.At(2, 2), kGrey);
  EXPECT_EQ(grey.At(grey.cx - 2, grey.cy - 2), kGrey);
  PageBox greyBox = FindPage(grey);
  EXPECT_EQ(greyBox.left, box.left);
  EXPECT_EQ(greyBox.bottom, box.bottom);
}

TEST(EditingView, TrackersOfAWholeSelectionStayInStepWithRepaints) {
  // The handles are inverted on the screen: every path that draws them (Select
  // All in one pass, one object at a time, a repaint of the whole view or of a
  // part, deselecting) must leave exactly the picture the others leave.
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  CDtpView* view = editor.view;
  CDtpPage* page = view->GetCurrentPage();
  page->SetSize(400, 300);
  editor.SizeView(700, 500);
  view->SetZoom(1.0f);
  std::vector<CDtpObj*> objects;
  for (int i = 0; i < 60; i++) {
    CRect cell(10 + (i % 10) * 38, 20 + (i / 10) * 45, 40 + (i % 10) * 38, 55 + (i / 10) * 45);
    CDtpObj* pObj;
    if (i % 3 == 1) {
      auto* pLine = new CDrawLine(&cell);
      pLine->m_lineStyle.nPenStyle = kPenSolid;
      pObj = pLine;
    } else {
      auto* pRect = new CDrawRect(&cell, kShapeRectangle, 20, 20, 0.25f);
      // Without a line a frame shows its outline with its handles.
      if (i % 3 == 2) pRect->m_lineStyle.nPenStyle = kPenNull;
      if (i % 4 == 0) pRect->Rotate(pRect->m_rect.CenterPoint(), 90);
      pObj = pRect;
    }
    objects.push_back(pObj);
  }
  // Handles beyond the page's edge, and a group (its outline drawn too).
  CRect across(380, 270, 430, 320);
  objects.push_back(new CDrawRect(&across, kShapeRectangle, 20, 20, 0.25f));
  CRect inGroup[2] = {CRect(150, 5, 190, 15), CRect(200, 5, 240, 15)};
  auto* pGroup = new CDrawGroup;
  for (CRect& r : inGroup) pGroup->m_children.AddTail(new CDrawRect(&r, kShapeRectangle, 20, 20, 0.25f));
  pGroup->m_rect = pGroup->m_rectSaved = CRect(150, 5, 240, 15);
  pGroup->m_ptCentre = pGroup->m_rect.CenterPoint();
  objects.push_back(pGroup);
  for (CDtpObj* pObj : objects) page->AddObject(pObj);
  view->OnUpdate(nullptr, kHintAll, nullptr);
  Shot plain = Capture(view);

  view->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  EXPECT_EQ(view->m_selection.GetCount(), (int)objects.size());
  Shot selected = Capture(view);
  EXPECT_FALSE(selected == plain);
  view->Invalidate(FALSE);
  EXPECT_TRUE(Capture(view) == selected) << "a whole repaint";
  // Parts cutting through handles, on the page and across its edge.
  for (CRect part : {CRect(0, 0, 120, 90), CRect(95, 40, 260, 130), CRect(370, 260, 700, 500)}) {
    view->InvalidateRect(&part, FALSE);
    EXPECT_TRUE(Capture(view) == selected) << "a repaint of " << part.left << "," << part.top;
  }
  view->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);  // all selected already: nothing changes
  EXPECT_TRUE(Capture(view) == selected);
  view->Select(nullptr);
  EXPECT_TRUE(Capture(view) == plain);

  // One object at a time gives the same picture as all at once.
  for (CDtpObj* pObj : objects) view->Select(pObj, TRUE);
  EXPECT_TRUE(Capture(view) == selected);
  view->Select(nullptr);
  EXPECT_TRUE(Capture(view) == plain);
}

TEST(EditingView, WithoutAnOffscreenBitmapThePageIsPaintedDirectly) {
  Shot buffered, direct;
  for (bool bNoMemory : {false, true}) {
    Editor editor(kModePoster, bNoMemory ? RUNTIME_CLASS(CNoMemoryView) : RUNTIME_CLASS(CDtpView));
    ASSERT_NE(editor.view, nullptr);
    CDtpPage* page = editor.view->GetCurrentPage();
    page->SetSize(400, 300);
    auto* pRect = new CDrawRect;
    pRect->m_rect = CRect(20, 30, 220, 130);
    page->AddObject(pRect);
    editor.SizeView(700, 500);
    editor.view->SetZoom(1.0f);
    (bNoMemory ? direct : buffered) = Capture(editor.view);
  }
  ASSERT_GT(buffered.cx, 0);
  EXPECT_TRUE(direct == buffered);
}

// A tool that counts what the view hands it.
class CCountingTool : public CDtpTool {
 public:
  CCountingTool() : CDtpTool(7) {}
  void OnLButtonDown(CDtpView*, UINT, const CPoint& point) override {
    downs++;
    last = point;
  }
  void OnLButtonUp(CDtpView*, UINT, const CPoint&) override { ups++; }
  void OnMouseMove(CDtpView*, UINT, const CPoint&) override { moves++; }
  int downs = 0, ups = 0, moves = 0;
  CPoint last;
};

TEST(EditingView, MouseGoesToTheToolOnlyWhileActiveAndOnAPage) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  CCountingTool tool;
  CDtpTool::c_nMode = 7;
  CDtpView* view = editor.view;
  ASSERT_TRUE(view->m_bActive);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(31, 41));
  view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(31, 41));  // the right button acts like the left
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(32, 42));
  EXPECT_EQ(tool.downs, 2);
  EXPECT_EQ(tool.ups, 2);
  EXPECT_EQ(tool.moves, 1);
  EXPECT_EQ(tool.last, CPoint(31, 41));

  view->m_bActive = FALSE;
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(32, 42));
  EXPECT_EQ(tool.downs, 2);
  EXPECT_EQ(tool.moves, 1);

  view->m_bActive = TRUE;
  view->m_nCurPage = 99;  // no such page: clicks are not handed on, moves are
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(32, 42));
  EXPECT_EQ(tool.downs, 2);
  EXPECT_EQ(tool.moves, 2);
  view->m_nCurPage = 0;

  // Cancel: back to select mode.
  view->SendMessage(WM_COMMAND, ID_CANCEL_EDIT);
  EXPECT_EQ(CDtpTool::c_nMode, 0);
  ::ReleaseCapture();
}

TEST(EditingView, SelectionOperations) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  CDtpView* view = editor.view;
  CDtpPage* page = view->GetCurrentPage();
  auto* a = new CDrawRect;
  a->m_rect = CRect(10, 10, 100, 100);
  auto* b = new CDrawRect;
  b->m_rect = CRect(300, 300, 400, 400);
  page->AddObject(a);
  page->AddObject(b);

  view->Select(a);
  view->Select(b, TRUE);
  view->Select(a, TRUE);  // already selected: no second entry
  EXPECT_EQ(view->m_selection.GetCount(), 2);
  EXPECT_TRUE(view->HasMovableSelection(1));
  EXPECT_FALSE(view->HasMovableSelection(2));
  view->Select(b);
  EXPECT_EQ(view->m_selection.GetCount(), 1);
  EXPECT_FALSE(view->IsSelected(a));
  view->Deselect(b);
  EXPECT_EQ(view->m_selection.GetCount(), 0);

  // A rubber band over the first object only (client coordinates).
  CRect band(5, 5, 120, 120);
  view->DocToClientRect(band);
  view->SelectWithinRect(band);
  EXPECT_TRUE(view->IsSelected(a));
  EXPECT_FALSE(view->IsSelected(b));
  EXPECT_EQ(a->m_rectSaved, a->m_rect);
  EXPECT_EQ(view->GetObjectIndex(b), 1);
  EXPECT_EQ(view->GetObjectIndex(nullptr), 2);
  EXPECT_TRUE(view->CanEditImages(nullptr));

  // Taking an object off the page drops it from the selection.
  page->RemoveObject(a);
  EXPECT_FALSE(view->IsSelected(a));
  delete a;
}

}  // namespace
