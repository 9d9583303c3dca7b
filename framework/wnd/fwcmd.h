// Command targets and message maps. A class with a message map lists, in a static
// table, which window messages, commands, control notifications and registered
// messages its members handle; the table ends with a pointer to the base class's.
#pragma once

// The window layer stands on the whole core.
#include "core/fwarchive.h"
#include "core/fwcoll.h"
#include "core/fwexcept.h"
#include "core/fwgeom.h"
#include "core/fwmodule.h"
#include "core/fwobject.h"
#include "core/fwresid.h"
#include "core/fwstring.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CDC;
class CScrollBar;

typedef void (CCmdTarget::*AFX_PMSG)();

// How a map entry's handler is called (its arguments and result).
enum AfxSig {
  AfxSig_end = 0,
  AfxSig_vv,        // void ()
  AfxSig_bv,        // BOOL ()
  AfxSig_vw,        // void (UINT)                      command ranges
  AfxSig_bw,        // BOOL (UINT)                      ON_COMMAND_EX
  AfxSig_cmdui,     // void (CCmdUI*)
  AfxSig_notify,    // void (NMHDR*, LRESULT*)
  AfxSig_notifyw,   // void (UINT, NMHDR*, LRESULT*)    notification ranges
  AfxSig_notifyex,  // BOOL (UINT, NMHDR*, LRESULT*)
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)         ON_MESSAGE, ON_REGISTERED_MESSAGE
  AfxSig_is,        // int (LPCREATESTRUCT)             WM_CREATE
  AfxSig_vwii,      // void (UINT, int, int)            WM_SIZE
  AfxSig_vii,       // void (int, int)                  WM_MOVE
  AfxSig_vwp,       // void (UINT, CPoint)              mouse buttons and moves
  AfxSig_vwww,      // void (UINT, UINT, UINT)          keys and characters
  AfxSig_vwwx,      // void (UINT, UINT, CScrollBar*)   WM_HSCROLL, WM_VSCROLL
  AfxSig_bD,        // BOOL (CDC*)                      WM_ERASEBKGND
  AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)       WM_CTLCOLOR*
  AfxSig_hDw,       // HBRUSH (CDC*, UINT)              reflected WM_CTLCOLOR*
  AfxSig_vOWNER,    // void (int, LPxxxSTRUCT)          WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM
  AfxSig_iis,       // int (int, LPCOMPAREITEMSTRUCT)   WM_COMPAREITEM
  AfxSig_vs,        // void (LPxxxSTRUCT)               reflected owner-draw messages
  AfxSig_is2,       // int (LPCOMPAREITEMSTRUCT)        reflected WM_COMPAREITEM
  AfxSig_vt,        // void (UINT_PTR)                  WM_TIMER
  AfxSig_vW,        // void (CWnd*)                     focus, palette and capture changes
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)         WM_SETCURSOR
  AfxSig_iWww,      // int (CWnd*, UINT, UINT)          WM_MOUSEACTIVATE
  AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)         WM_ACTIVATE
  AfxSig_vbw,       // void (BOOL, UINT)                WM_SHOWWINDOW
  AfxSig_vbh,       // void (BOOL, DWORD)               WM_ACTIVATEAPP
  AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)        WM_INITMENUPOPUP
  AfxSig_vwwh,      // void (UINT, UINT, HMENU)         WM_MENUSELECT
  AfxSig_vwl,       // void (UINT, LPARAM)              WM_SYSCOMMAND
  AfxSig_vWp,       // void (CWnd*, CPoint)             WM_CONTEXTMENU
  AfxSig_wp,        // LRESULT (CPoint)                 WM_NCHITTEST
  AfxSig_wv,        // UINT ()                          WM_GETDLGCODE
  AfxSig_vh,        // void (HDROP)                     WM_DROPFILES
  AfxSig_vpv,       // void (LPVOID)                    WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED
  AfxSig_bwsp,      // BOOL (UINT, short, CPoint)       WM_MOUSEWHEEL
  AfxSig_vww,       // void (UINT, UINT)                reflected scrolls
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;        // window message, WM_COMMAND, WM_NOTIFY, or a reflected message
  UINT nCode;           // control notification code, CN_UPDATE_COMMAND_UI or 0
  UINT nID;             // control or command id, 0 for window messages
  UINT nLastID;         // last id of a range (nID for a single id)
  UINT_PTR nSig;        // AfxSig; for registered messages the address of the message number
  AFX_PMSG pfn;         // NULL ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* pBaseMap;                  // NULL for CCmdTarget
  const AFX_MSGMAP_ENTRY* (*pfnGetEntries)();  // the class's own table
};

// Window messages in this range carry a registered message's handler; the entry's
// nSig then points at the variable that holds the registered number.
#define AFX_REGISTERED_MESSAGE 0xC000u
// Messages reflected back to the control that caused them (owner draw, colours,
// notifications) are looked up in the control's map as this base plus the message.
#define WM_REFLECT_BASE 0xBC00u
// Every WM_CTLCOLORxxx message is looked up under this one number; the handler
// gets the kind of control (CTLCOLOR_EDIT, ...) as its last argument.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019u
#endif
// Sent to every window of the program after the message queue empties, so that
// command-update handlers refresh the tool bar buttons and status panes.
#define WM_IDLEUPDATECMDUI 0x0363u
// Sent to a modal dialog while its loop is idle; lParam counts the idle turns.
#define WM_KICKIDLE 0x036Au

// Notification codes in OnCmdMsg besides the controls' own.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)
#define CN_NOTIFY_BASE WM_NOTIFY  // nCode = MAKELONG(notification, WM_NOTIFY)

// What OnCmdMsg passes to a notification handler.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when the caller only asks who would handle a command.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  ~CCmdTarget() override;

  // Calls the handler of a command, command update or notification; FALSE when this
  // target has none. With pHandlerInfo only reports the handler, calls nothing.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP messageMap;
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                  UINT nCode, UINT nID);
  // Calls a command, update or notification handler by its signature.
  static BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn,
                             void* pExtra, UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);
  friend class CWnd;
  friend class CCmdUI;
};

// One menu item, button or pane while its command-update handler runs.
class CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  UINT m_nID;
  UINT m_nIndex;          // the item's position in m_pMenu
  CMenu* m_pMenu;         // the popup menu being updated, or NULL
  CMenu* m_pSubMenu;      // the popup an item opens (its id is then the popup's first id)
  CMenu* m_pParentMenu;
  CWnd* m_pOther;         // the control being updated when not a menu item
  BOOL m_bEnableChanged;  // a handler called Enable
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;       // number of menu items, for loops over a popup

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 check, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  // The handler leaves the item to the next target on the route.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget's route to update the item; with bDisableIfNoHndler an item whose
  // command nobody handles is disabled.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// ----- message map declarations ------------------------------------------------

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP messageMap;                \
  static const AFX_MSGMAP_ENTRY* GetThisEntries();   \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
  const AFX_MSGMAP theClass::messageMap = {&baseClass::messageMap, &theClass::GetThisEntries}; \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return &theClass::messageMap; }     \
  const AFX_MSGMAP_ENTRY* theClass::GetThisEntries() {                                     \
    typedef theClass ThisClass;                                                            \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()              \
  {0, 0, 0, 0, AfxSig_end, nullptr}    \
  };                                   \
  return entries;                      \
  }

// A handler checked against the signature its entry calls it with.
template <class F>
using FwMemberFn = F CCmdTarget::*;
#define FW_PMF(type, member) \
  reinterpret_cast<AFX_PMSG>(static_cast<FwMemberFn<type>>(&ThisClass::member))

// Commands, updates and control notifications.
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv, FW_PMF(void(), memberFxn)},
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_bw, FW_PMF(BOOL(UINT), memberFxn)},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_bw, FW_PMF(BOOL(UINT), memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw, FW_PMF(void(UINT), memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                  \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, \
   FW_PMF(void(CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                        \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui, \
   FW_PMF(void(CCmdUI*), memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv, FW_PMF(void(), memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                        \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vw, \
   FW_PMF(void(UINT), memberFxn)},
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                 \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, \
   FW_PMF(void(NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                        \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notifyw, \
   FW_PMF(void(UINT, NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notifyex, \
   FW_PMF(BOOL(UINT, NMHDR*, LRESULT*), memberFxn)},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Any message, by number or by registered number.
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, AfxSig_lwl, FW_PMF(LRESULT(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                   \
  {AFX_REGISTERED_MESSAGE, 0, 0, 0, (UINT_PTR)(const UINT*)(&nMessageVariable), \
   FW_PMF(LRESULT(WPARAM, LPARAM), memberFxn)},

// Window messages to the conventional handler names.
#define FW_ON_WM(msg, sig, type, memberFxn) {msg, 0, 0, 0, sig, FW_PMF(type, memberFxn)},
#define ON_WM_CREATE() FW_ON_WM(WM_CREATE, AfxSig_is, int(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() FW_ON_WM(WM_DESTROY, AfxSig_vv, void(), OnDestroy)
#define ON_WM_NCDESTROY() FW_ON_WM(WM_NCDESTROY, AfxSig_vv, void(), OnNcDestroy)
#define ON_WM_CLOSE() FW_ON_WM(WM_CLOSE, AfxSig_vv, void(), OnClose)
#define ON_WM_PAINT() FW_ON_WM(WM_PAINT, AfxSig_vv, void(), OnPaint)
#define ON_WM_ERASEBKGND() FW_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() FW_ON_WM(WM_SIZE, AfxSig_vwii, void(UINT, int, int), OnSize)
#define ON_WM_MOVE() FW_ON_WM(WM_MOVE, AfxSig_vii, void(int, int), OnMove)
#define ON_WM_TIMER() FW_ON_WM(WM_TIMER, AfxSig_vt, void(UINT_PTR), OnTimer)
#define ON_WM_SETFOCUS() FW_ON_WM(WM_SETFOCUS, AfxSig_vW, void(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() FW_ON_WM(WM_KILLFOCUS, AfxSig_vW, void(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() FW_ON_WM(WM_CAPTURECHANGED, AfxSig_vW, void(CWnd*), OnCaptureChanged)
#define ON_WM_PALETTECHANGED() FW_ON_WM(WM_PALETTECHANGED, AfxSig_vW, void(CWnd*), OnPaletteChanged)
#define ON_WM_QUERYNEWPALETTE() FW_ON_WM(WM_QUERYNEWPALETTE, AfxSig_bv, BOOL(), OnQueryNewPalette)
#define ON_WM_SYSCOLORCHANGE() FW_ON_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void(), OnSysColorChange)
#define ON_WM_CANCELMODE() FW_ON_WM(WM_CANCELMODE, AfxSig_vv, void(), OnCancelMode)
#define ON_WM_LBUTTONDOWN() FW_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() FW_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() FW_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() FW_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MOUSEMOVE() FW_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL() FW_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_KEYDOWN() FW_ON_WM(WM_KEYDOWN, AfxSig_vwww, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() FW_ON_WM(WM_KEYUP, AfxSig_vwww, void(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() FW_ON_WM(WM_CHAR, AfxSig_vwww, void(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() FW_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_HSCROLL() FW_ON_WM(WM_HSCROLL, AfxSig_vwwx, void(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() FW_ON_WM(WM_VSCROLL, AfxSig_vwwx, void(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_CTLCOLOR() FW_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() FW_ON_WM(WM_DRAWITEM, AfxSig_vOWNER, void(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() \
  FW_ON_WM(WM_MEASUREITEM, AfxSig_vOWNER, void(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_DELETEITEM() FW_ON_WM(WM_DELETEITEM, AfxSig_vOWNER, void(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_COMPAREITEM() FW_ON_WM(WM_COMPAREITEM, AfxSig_iis, int(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_SETCURSOR() FW_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() FW_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_ACTIVATE() FW_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() FW_ON_WM(WM_ACTIVATEAPP, AfxSig_vbh, void(BOOL, DWORD), OnActivateApp)
#define ON_WM_SHOWWINDOW() FW_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void(BOOL, UINT), OnShowWindow)
#define ON_WM_INITMENUPOPUP() FW_ON_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_MENUSELECT() FW_ON_WM(WM_MENUSELECT, AfxSig_vwwh, void(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_SYSCOMMAND() FW_ON_WM(WM_SYSCOMMAND, AfxSig_vwl, void(UINT, LPARAM), OnSysCommand)
#define ON_WM_CONTEXTMENU() FW_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void(CWnd*, CPoint), OnContextMenu)
#define ON_WM_NCHITTEST() FW_ON_WM(WM_NCHITTEST, AfxSig_wp, LRESULT(CPoint), OnNcHitTest)
#define ON_WM_GETDLGCODE() FW_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT(), OnGetDlgCode)
#define ON_WM_DROPFILES() FW_ON_WM(WM_DROPFILES, AfxSig_vh, void(HDROP), OnDropFiles)
#define ON_WM_GETMINMAXINFO() FW_ON_WM(WM_GETMINMAXINFO, AfxSig_vpv, void(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGED() \
  FW_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vpv, void(WINDOWPOS*), OnWindowPosChanged)

// Messages reflected from the parent to the control's own object.
#define ON_WM_CTLCOLOR_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AfxSig_hDw, HBRUSH(CDC*, UINT), CtlColor)
#define ON_WM_DRAWITEM_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_DRAWITEM, AfxSig_vs, void(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_MEASUREITEM, AfxSig_vs, void(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_DELETEITEM_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_DELETEITEM, AfxSig_vs, void(LPDELETEITEMSTRUCT), DeleteItem)
#define ON_WM_COMPAREITEM_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_COMPAREITEM, AfxSig_is2, int(LPCOMPAREITEMSTRUCT), CompareItem)
#define ON_WM_HSCROLL_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_vww, void(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() \
  FW_ON_WM(WM_REFLECT_BASE + WM_VSCROLL, AfxSig_vww, void(UINT, UINT), VScroll)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                  \
  {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, AfxSig_vv, \
   FW_PMF(void(), memberFxn)},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                  \
  {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, AfxSig_notify, \
   FW_PMF(void(NMHDR*, LRESULT*), memberFxn)},
