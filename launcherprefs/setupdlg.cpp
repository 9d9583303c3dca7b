/*
 * Runs a preference dialog that shows one page at a time inside a host control. A page reads its
 * stored settings while it is set up and writes them when the dialog sends UM_APPLY, which
 * therefore has to come before DropPage. Return and Escape pressed in a page travel up as
 * WM_COMMAND to the dialog, which applies or discards and then deletes the page. Wallpaper
 * settings go to the user's registry, the slide show to the playlist file, and the data source to
 * an ini file beside the running program.
 */
#include "setupdlg.h"

#include "playlist.h"
#include "resource.h"

CTalvoSetupApp theApp;

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

// A "Count" beyond this is taken as this many sources: no installation lists more,
// and a damaged file must not keep the page busy for billions of lookups.
const int kMaxListedSources = 1000;

// A page is created inside the host control of the dialog.
CDialog* CreatePage(int nPage, CWnd* pHost) {
  // The numbers are the rows of the page list, so this switch and kPages in OnInitDialog must keep
  // the same order. Any number but 0 and 1 gives the data source page.
  CDialog* pPage = nullptr;
  UINT nTemplate = 0;
  switch (nPage) {
    case 0: pPage = new CWpSetup; nTemplate = IDD_WALLPAPER_PAGE; break;
    case 1: pPage = new CScrsetup; nTemplate = IDD_SCREENSAVER_PAGE; break;
    default: pPage = new CScanner; nTemplate = IDD_DATASOURCE_PAGE; break;
  }
  if (!pPage->Create(nTemplate, pHost)) {
    delete pPage;
    return nullptr;
  }
  pPage->ShowWindow(SW_SHOW);
  return pPage;
}

// An empty path takes the wallpaper off the desktop. The stored size counts the terminating zero.
void SetDesktopWallpaper(HKEY hKey, LPCSTR lpszPath) {
  ::RegSetValueExA(hKey, "Wallpaper", 0, REG_SZ, (const BYTE*)lpszPath, (DWORD)strlen(lpszPath) + 1);
  ::SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, (PVOID)lpszPath, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
}

}  // namespace

// ---------------------------------------------------------------- pages

void SendToPreferenceDialog(CWnd* pPage, UINT nCommand) {
  // IDOK and IDCANCEL both make the dialog delete the page before SendMessage returns, so a
  // handler must not touch its page after this call.
  CWnd* pHost = pPage->GetParent();
  CWnd* pDialog = pHost != nullptr ? pHost->GetParent() : nullptr;
  if (pDialog != nullptr) pDialog->SendMessage(WM_COMMAND, nCommand);
}

void CPreferencePage::OnOK() { SendToPreferenceDialog(this, IDOK); }

void CPreferencePage::OnCancel() { SendToPreferenceDialog(this, IDCANCEL); }

BEGIN_MESSAGE_MAP(CWpSetup, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_WALLPAPER_LIST, OnItemChanged)
  ON_BN_CLICKED(IDC_TILE, OnTile)
  ON_BN_CLICKED(IDC_CENTER, OnCenter)
  ON_MESSAGE(UM_APPLY, OnApply)
END_MESSAGE_MAP()

CWpSetup::CWpSetup() : CPreferencePage(IDD_WALLPAPER_PAGE), m_bChanged(false), m_nTile(0), m_nChosen(-1) {
  m_szWallpaper[0] = '\0';
  HKEY hKey = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
    // One byte is held back for the zero added below: a value of up to 255 bytes fits, and a
    // longer one fails to read and counts as no wallpaper.
    DWORD cbValue = sizeof m_szWallpaper - 1;
    DWORD dwType = 0;
    if (::RegQueryValueExA(hKey, "Wallpaper", nullptr, &dwType, (BYTE*)m_szWallpaper, &cbValue) != ERROR_SUCCESS ||
        (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
      cbValue = 0;
    m_szWallpaper[cbValue] = '\0';  // a stored value need not end with its zero
    char szTile[16] = "";
    DWORD cbTile = sizeof szTile - 1;
    if (::RegQueryValueExA(hKey, "TileWallpaper", nullptr, &dwType, (BYTE*)szTile, &cbTile) != ERROR_SUCCESS ||
        dwType != REG_SZ)
      cbTile = 0;
    szTile[cbTile] = '\0';
    m_nTile = lstrcmpiA(szTile, "1") == 0 ? 1 : 0;
    ::RegCloseKey(hKey);
  }
  // Kept apart because choosing a row overwrites m_szWallpaper, while a change of layout alone
  // still needs the path found at the start.
  m_strStartWallpaper = m_szWallpaper;
  m_strFolder = ReadPictureFolder();
}

BOOL CWpSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  m_preview.SubclassDlgItem(IDC_WALLPAPER_PREVIEW, this);
  CheckRadioButton(IDC_TILE, IDC_CENTER, m_nTile == 1 ? IDC_TILE : IDC_CENTER);
  // The desktop's wallpaper need not be a picture this preview reads (it may be a
  // JPEG): as long as the file is there it stays the wallpaper, so that a change
  // of layout alone keeps it.
  BOOL bPicture = FALSE;
  // With no file to open, row 0 counts as chosen, and applying a new layout then clears the
  // wallpaper.
  if (!LoadPreview(m_szWallpaper, &bPicture)) m_nChosen = 0;
  CListCtrl* pList = (CListCtrl*)GetDlgItem(IDC_WALLPAPER_LIST);
  pList->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  // This row has to go in before the pictures, since m_nChosen takes 0 for no wallpaper and higher
  // numbers for files.
  pList->InsertItem(0, "(None)");
  AddFolderPictures(*pList, m_strFolder);
  return TRUE;
}

BOOL CWpSetup::LoadPreview(LPCSTR lpszPath, BOOL* pbPicture) {
  *pbPicture = FALSE;
  if (lpszPath[0] == '\0' || !m_file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone)) {
    m_preview.ClearPicture();
    return FALSE;
  }
  m_preview.LoadPicture(m_file, m_nTile);
  m_file.Close();
  *pbPicture = m_preview.m_dib.GetInfoHeader() != nullptr;
  return TRUE;
}

void CWpSetup::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const NMLISTVIEW* pView = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // Only a row becoming selected is a choice; losing the selection is not.
  if (!(pView->uChanged & LVIF_STATE) || !(pView->uNewState & LVIS_SELECTED)) return;
  int nRow = pView->iItem;
  if (nRow < 0 || nRow == m_nChosen) return;
  m_bChanged = true;
  m_nChosen = nRow;
  if (nRow == 0) {
    m_preview.ClearPicture();
  } else {
    CListCtrl* pList = (CListCtrl*)GetDlgItem(IDC_WALLPAPER_LIST);
    // m_szWallpaper changes here from a full path to a bare file name, to which OnApply adds the
    // folder.
    pList->GetItemText(nRow, 0, m_szWallpaper, 256);
    // A listed file that is no readable picture (the reader has said so) is not
    // made the wallpaper.
    BOOL bPicture = FALSE;
    // Falling back to 0 makes OnApply clear the wallpaper, and lets the same row be tried again
    // when it is next selected.
    if (!LoadPreview(m_strFolder + m_szWallpaper, &bPicture) || !bPicture) m_nChosen = 0;
  }
  m_preview.Redraw();
}

void CWpSetup::OnTile() {
  m_bChanged = true;
  if (IsDlgButtonChecked(IDC_TILE) && m_nTile == 0) {
    m_nTile = 1;
    m_preview.SetDisplayMode(DIBSTATIC_TILE);
    m_preview.Redraw();
  }
}

void CWpSetup::OnCenter() {
  if (IsDlgButtonChecked(IDC_CENTER) && m_nTile == 1) {
    m_bChanged = true;
    m_nTile = 0;
    m_preview.SetDisplayMode(DIBSTATIC_CENTRE);
    m_preview.Redraw();
  }
}

LRESULT CWpSetup::OnApply(WPARAM, LPARAM) {
  if (!m_bChanged) return 0;
  m_bChanged = false;
  HKEY hKey = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  ::RegSetValueExA(hKey, "TileWallpaper", 0, REG_SZ, (const BYTE*)(m_nTile == 1 ? "1" : "0"), 2);
  // The layout is in the registry by now, as it must be when the picture is set, because that is
  // when the desktop takes it.
  if (m_nChosen > 0) {
    CString strPath = m_strFolder + m_szWallpaper;
    SetDesktopWallpaper(hKey, strPath);
  } else if (m_nChosen == 0) {
    SetDesktopWallpaper(hKey, "");
  } else {
    // Only the layout changed: setting the same picture again makes the desktop
    // take the new layout.
    SetDesktopWallpaper(hKey, m_strStartWallpaper);
  }
  ::RegCloseKey(hKey);
  return 0;
}

BEGIN_MESSAGE_MAP(CScrsetup, CSlideListsDialog)
  ON_MESSAGE(UM_APPLY, OnApply)
END_MESSAGE_MAP()

CScrsetup::CScrsetup() : CSlideListsDialog(IDD_SCREENSAVER_PAGE) {}

// CSlideListsDialog does not derive from CPreferencePage, so the forwarding is repeated here;
// CDialog's own OnOK would end just the page.
void CScrsetup::OnOK() { SendToPreferenceDialog(this, IDOK); }

void CScrsetup::OnCancel() { SendToPreferenceDialog(this, IDCANCEL); }

LRESULT CScrsetup::OnApply(WPARAM, LPARAM) {
  SaveSettings();
  return 0;
}

// Swaps the last three characters for "ini", so C:\Apps\Start.exe gives C:\Apps\Start.ini. The
// result lives in a static buffer that each call fills again; it is empty when the path cannot be
// read or does not fit.
LPCSTR ScannerSettingsPath() {
  static char szPath[256];
  DWORD nLength = ::GetModuleFileNameA(nullptr, szPath, sizeof szPath);
  if (nLength >= sizeof szPath) nLength = 0;  // cut off: no file of ours
  szPath[nLength] = '\0';
  if (nLength >= 3) lstrcpyA(szPath + nLength - 3, "ini");
  return szPath;
}

BEGIN_MESSAGE_MAP(CScanner, CDialog)
  ON_MESSAGE(UM_APPLY, SaveSelection)
END_MESSAGE_MAP()

CScanner::CScanner() : CPreferencePage(IDD_DATASOURCE_PAGE) {}

void CScanner::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SOURCE_LIST, m_sources);
}

BOOL CScanner::OnInitDialog() {
  CDialog::OnInitDialog();
  LPCSTR lpszPath = ScannerSettingsPath();
  char szSelected[256] = "";
  ::GetPrivateProfileStringA("Twain", "SelDataSource", "", szSelected, sizeof szSelected, lpszPath);
  int nCount = (int)::GetPrivateProfileIntA("Twain", "Count", 0, lpszPath);
  // When no listed source matches the stored name, the first row is selected, and applying then
  // stores that one.
  int nSelection = 0;
  // Keys count from 1: a Count of 2 reads DataSource1 and DataSource2. A missing key still adds a
  // row, with an empty text.
  for (int i = 1; i <= nCount && i <= kMaxListedSources; i++) {
    char szKey[32];
    wsprintfA(szKey, "DataSource%d", i);
    char szSource[256] = "";
    ::GetPrivateProfileStringA("Twain", szKey, "", szSource, sizeof szSource, lpszPath);
    int nRow = m_sources.AddString(szSource);
    if (nRow >= 0 && lstrcmpiA(szSource, szSelected) == 0) nSelection = nRow;
  }
  m_sources.SetCurSel(nSelection);
  return TRUE;
}

void CScanner::OnOK() {
  SaveSelection();
  CPreferencePage::OnOK();
}

LRESULT CScanner::SaveSelection(WPARAM, LPARAM) {
  int nRow = m_sources.GetCurSel();
  // An empty list has no selection, and the stored name then stays as it is.
  if (nRow >= 0) {
    CString strSource;
    m_sources.GetText(nRow, strSource);
    ::WritePrivateProfileStringA("Twain", "SelDataSource", strSource, ScannerSettingsPath());
  }
  return 0;
}

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CTalvoSetupDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_PAGE_LIST, OnSelChangePages)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
END_MESSAGE_MAP()

CTalvoSetupDlg::CTalvoSetupDlg() : CDialog(IDD_PREFERENCES), m_pPage(nullptr), m_nPage(0) {}

// Covers a dialog that ends without OnOK or OnCancel; after those m_pPage is null and DropPage
// does nothing.
CTalvoSetupDlg::~CTalvoSetupDlg() { DropPage(); }

BOOL CTalvoSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pages.SubclassDlgItem(IDC_PAGE_LIST, this);
  static const struct {
    UINT nIcon;
    const char* pszName;
  } kPages[] = {{IDI_WALLPAPER, "Wallpaper"}, {IDI_SCREENSAVER, "Screen Saver"}, {IDI_DATASOURCE, "Data Source"}};
  for (const auto& page : kPages) {
    IconListItem* pItem = new IconListItem;
    pItem->hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(page.nIcon));
    lstrcpynA(pItem->szName, page.pszName, sizeof pItem->szName);
    if (m_pages.AddItem(pItem) < 0) delete pItem;
  }
  m_pPage = CreatePage(0, GetDlgItem(IDC_PAGE_HOST));
  return TRUE;
}

void CTalvoSetupDlg::DropPage() {
  if (m_pPage == nullptr) return;
  // The window can already be gone with the host control, and then just the object is left to
  // free.
  if (m_pPage->m_hWnd != nullptr) m_pPage->DestroyWindow();
  delete m_pPage;
  m_pPage = nullptr;
}

// Overwrites m_pPage without freeing it, so DropPage must run first.
void CTalvoSetupDlg::ShowPage(int nPage) {
  m_pPage = CreatePage(nPage, GetDlgItem(IDC_PAGE_HOST));
}

void CTalvoSetupDlg::OnSelChangePages() {
  int nPage = m_pages.GetCurSel();
  if (nPage < 0 || nPage == m_nPage) return;
  m_nPage = nPage;
  // Leaving for the Data Source page drops what the page being left did not apply.
  if (nPage != 2 && m_pPage != nullptr) m_pPage->SendMessage(UM_APPLY);
  DropPage();
  ShowPage(nPage);
}

void CTalvoSetupDlg::OnApply() {
  if (m_pPage != nullptr) m_pPage->SendMessage(UM_APPLY);
}

void CTalvoSetupDlg::OnOK() {
  // The page reads its controls while it handles the message, so it has to be applied before it is
  // dropped.
  if (m_pPage != nullptr) m_pPage->SendMessage(UM_APPLY);
  DropPage();
  EndDialog(IDOK);
}

void CTalvoSetupDlg::OnCancel() {
  DropPage();
  EndDialog(IDCANCEL);
}

extern "C" void ShowTalvoSetupDlg() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The pages' lists and trackbar, whatever the calling program set up.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The dialog's templates and icons are looked up in the library while the dialog lives. The
  // inner block ends that life before the caller's handle is put back.
  HINSTANCE hCaller = AfxGetResourceHandle();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  {
    CTalvoSetupDlg dlg;
    dlg.DoModal();
  }
  AfxSetResourceHandle(hCaller);
}
