// Property sheets over the system's property sheet control.
#include "doc/fwsheet.h"

// Runs the system's property sheet with C++ objects behind its windows. DoModal describes each
// page to the control with the page object's pointer in lParam, and AfxPropPageDlgProc uses it to
// attach the object when the page's window is made. The sheet's own window is attached through
// g_pSheetInit in the callback. From then on the control's notifications reach
// CPropertyPage::OnNotify, which turns them into virtual calls and their answers back into the
// control's codes.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

void AfxInitCommonControls();

namespace {
// The sheet whose window is being made; the system calls back before anything else.
CPropertySheet* g_pSheetInit = nullptr;
}  // namespace

// A page's messages reach AfxWndProc once the page is attached (on WM_INITDIALOG);
// what the object leaves to the default comes back here and goes on to the system.
INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // For a property page, lParam of WM_INITDIALOG points to the page's description, and the
  // object's pointer is in the lParam field of that.
  auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
  auto* pPage = reinterpret_cast<CPropertyPage*>(psp->lParam);
  if (pPage == nullptr || !pPage->SubclassWindow(hWnd)) return TRUE;
  return pPage->OnInitDialog();
}

int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED && g_pSheetInit != nullptr) {
    g_pSheetInit->SubclassWindow(hWnd);
    // Cleared as soon as it is used, so that a later callback cannot attach the object again.
    g_pSheetInit = nullptr;
  }
  return 0;
}

// ----- pages -----------------------------------------------------------------------

namespace {
void InitPage(CPropertyPage* pPage, LPCSTR lpszTemplateName, UINT nIDCaption) {
  memset(&pPage->m_psp, 0, sizeof(pPage->m_psp));
  pPage->m_psp.dwSize = sizeof(pPage->m_psp);
  // Only the pointer is kept, so a template name must stay valid until the sheet has made the
  // page.
  pPage->m_psp.pszTemplate = lpszTemplateName;
  // Without a caption ID the string stays empty, and DoModal then leaves the tab with the title of
  // the dialog template.
  if (nIDCaption != 0) pPage->m_strCaption.LoadString(nIDCaption);
}
}  // namespace

CPropertyPage::CPropertyPage() : m_pSheet(nullptr) { InitPage(this, nullptr, 0); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_pSheet(nullptr) {
  InitPage(this, MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption)
    : CDialog(lpszTemplateName), m_pSheet(nullptr) {
  InitPage(this, lpszTemplateName, nIDCaption);
}

void CPropertyPage::SetModified(BOOL bChanged) {
  HWND hSheet = ::GetParent(m_hWnd);
  if (hSheet != nullptr) ::SendMessageA(hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Takes the controls' values into the members; a value that fails validation returns FALSE and
// keeps the user on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  LRESULT lResult;
  switch (pNMHDR->code) {
    case PSN_SETACTIVE:
      // -1 refuses the activation, and the control moves on to a neighbouring page.
      lResult = OnSetActive() ? 0 : -1;
      break;
    case PSN_KILLACTIVE:
      lResult = OnKillActive() ? FALSE : TRUE;  // TRUE keeps the page current
      break;
    case PSN_APPLY:
      // A refusal keeps the sheet open on the page that was current when the button was pressed.
      lResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      break;
    case PSN_RESET:
      OnReset();
      lResult = 0;
      break;
    case PSN_QUERYCANCEL:
      lResult = OnQueryCancel() ? FALSE : TRUE;
      break;
    default:
      return CDialog::OnNotify(wParam, lParam, pResult);
  }
  // A dialog hands back a notification's result through its window, so the cases only fill
  // lResult.
  return AfxSetDialogResult(m_hWnd, lResult, pResult);
}

// ----- the sheet -------------------------------------------------------------------

namespace {
void InitSheet(CPropertySheet* pSheet, UINT iSelectPage) {
  memset(&pSheet->m_psh, 0, sizeof(pSheet->m_psh));
  pSheet->m_psh.dwSize = sizeof(pSheet->m_psh);
  pSheet->m_psh.nStartPage = iSelectPage;
}
}  // namespace

CPropertySheet::CPropertySheet() : m_pParentWnd(nullptr) { InitSheet(this, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : m_pParentWnd(pParentWnd) {
  InitSheet(this, iSelectPage);
  m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd) {
  InitSheet(this, iSelectPage);
}

// The sheet keeps the bare pointer and does not delete it; the page must outlive its use in the
// sheet.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  pPage->m_pSheet = this;
  m_pages.push_back(pPage);
  if (m_hWnd != nullptr) {
    // A sheet already up gets the page at once.
    PROPSHEETPAGEA psp = pPage->m_psp;
    psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG);
    psp.pfnDlgProc = AfxPropPageDlgProc;
    psp.lParam = reinterpret_cast<LPARAM>(pPage);
    HPROPSHEETPAGE hPage = ::CreatePropertySheetPageA(&psp);
    if (hPage != nullptr) SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hPage));
  }
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  // The control is told before the list shrinks, while nPage still means the same page in both.
  if (m_hWnd != nullptr) SendMessage(PSM_REMOVEPAGE, nPage);
  m_pages.erase(m_pages.begin() + nPage);
}

// A page that is not in the sheet gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  for (size_t i = 0; i < m_pages.size(); i++)
    if (m_pages[i] == pPage) return (int)i;
  return -1;
}

int CPropertySheet::GetActiveIndex() const {
  // Until the window exists, the start page stands for the active one. It may lie past the last
  // page, which is why GetActivePage checks the range.
  if (m_hWnd == nullptr) return (int)m_psh.nStartPage;
  HWND hPage = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  for (size_t i = 0; i < m_pages.size(); i++)
    if (m_pages[i]->m_hWnd == hPage) return (int)i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  int nIndex = GetActiveIndex();
  return nIndex >= 0 && nIndex < GetPageCount() ? m_pages[(size_t)nIndex] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (m_hWnd == nullptr) {
    m_psh.nStartPage = (UINT)nPage;
    return TRUE;
  }
  return (BOOL)SendMessage(PSM_SETCURSEL, nPage);
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle) {
  m_strCaption = lpszText;
  // Only the PSH_PROPTITLE bit is taken from nStyle; a later call without it clears the bit again.
  m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
  if (m_hWnd != nullptr) SendMessage(PSM_SETTITLEA, nStyle, reinterpret_cast<LPARAM>(lpszText));
}

// Any ID but IDOK counts as cancel. Ending by way of a button lets the pages have their say first.
void CPropertySheet::EndDialog(int nEndID) {
  PressButton(nEndID == IDOK ? PSBTN_OK : PSBTN_CANCEL);
}

INT_PTR CPropertySheet::DoModal() {
  if (m_pages.empty()) return -1;
  AfxInitCommonControls();
  std::vector<PROPSHEETPAGEA> pages;
  for (CPropertyPage* pPage : m_pages) {
    // A copy, so the fields filled in here are worked out afresh on each run and m_psp stays as it
    // was.
    PROPSHEETPAGEA psp = pPage->m_psp;
    psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG);
    psp.pfnDlgProc = AfxPropPageDlgProc;
    psp.lParam = reinterpret_cast<LPARAM>(pPage);
    if (!pPage->m_strCaption.IsEmpty()) {
      psp.dwFlags |= PSP_USETITLE;
      psp.pszTitle = pPage->m_strCaption;
    }
    pages.push_back(psp);
  }
  PROPSHEETHEADERA psh = m_psh;
  psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
  psh.pfnCallback = AfxPropSheetCallback;
  psh.hwndParent = SafeHwndOf(GetSafeOwner(m_pParentWnd));
  psh.hInstance = AfxGetResourceHandle();
  psh.pszCaption = m_strCaption;
  psh.nPages = (UINT)pages.size();
  // Taken only after the loop, since push_back may move the array; it must stay alive until
  // PropertySheetA returns.
  psh.ppsp = pages.data();
  // A start page of 5 in a sheet of 3 pages begins at page 0.
  if (psh.nStartPage >= psh.nPages) psh.nStartPage = 0;

  g_pSheetInit = this;
  INT_PTR nResult = ::PropertySheetA(&psh);
  // Still set if the sheet failed before its callback, and it must not be left for the next sheet.
  g_pSheetInit = nullptr;
  // The control gives a negative value on failure, 0 on cancel and a positive one otherwise.
  if (nResult < 0) return -1;
  return nResult > 0 ? IDOK : IDCANCEL;
}
