/*
 * Implements the dialogs that collect a send's choices. The send and source dialogs both inherit
 * CPackChoices: the caller fills it with SetJob before DoModal, the handlers keep its members in
 * step with the controls, and Job() gives the result back. The send dialog carries out the send
 * itself in OnSend, reporting through DialogFeedback, while the source dialog only writes the
 * settings and leaves the job for its caller. The folder chooser works through the process's
 * current folder, which it notes when constructed and puts back afterwards.
 */
#include "dialogs.h"

#include "app.h"
#include "handover.h"
#include "options.h"

namespace {

// A folder counts as existing here too; FolderExists is the narrower test.
BOOL PathExists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

BOOL FolderExists(const CString& path) {
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The framework's open or save dialog over `pOwner`; TRUE with the chosen path.
BOOL AskForFile(CWnd* pOwner, BOOL bOpen, UINT nIDFilter, LPCSTR lpszDefExt, const CString& strInitialFolder,
                const CString& strInitialName, DWORD dwFlags, CString& strChosen) {
  CString strFilter;
  strFilter.LoadString(nIDFilter);
  CFileDialog dialog(bOpen, lpszDefExt, strInitialName, dwFlags, strFilter, pOwner);
  // m_ofn keeps only a pointer, so the caller's string has to live until DoModal returns; a
  // temporary in the call does.
  if (!strInitialFolder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = strInitialFolder;
  if (dialog.DoModal() != IDOK) return FALSE;
  strChosen = dialog.GetPathName();
  return TRUE;
}

// Messages over the send dialog, and its note window while a step runs.
class DialogFeedback : public MessageBoxFeedback {
 public:
  explicit DialogFeedback(CWnd* pDialog) : m_pDialog(pDialog) {}
  // Takes down a note that is still showing when the send ends, whichever way it ends.
  ~DialogFeedback() override { HideNote(); }
  void ShowNote(UINT id) override {
    // One note at a time: a second ShowNote replaces the first. HideNote can be called with none
    // showing, since deleting a null pointer does nothing.
    HideNote();
    m_pNote = new CPackProgressDlg(id, m_pDialog);
  }
  void HideNote() override {
    delete m_pNote;
    m_pNote = nullptr;
  }

 private:
  CWnd* m_pDialog;
  CPackProgressDlg* m_pNote = nullptr;
};

}  // namespace

// "C:\data\a.txt" has its last backslash at index 7, so 8 characters are kept: "C:\data\". Without
// a backslash ReverseFind gives -1 and the result is empty.
CString FolderPart(const CString& path) { return path.Left(path.ReverseFind('\\') + 1); }

// ----- note ------------------------------------------------------------------------------

CPackProgressDlg::CPackProgressDlg(UINT nIDText, CWnd* pParentWnd) {
  // Loaded before Create, because OnInitDialog runs inside Create and puts this text into the
  // window.
  m_strText.LoadString(nIDText);
  m_pParentWnd = pParentWnd;
  if (Create(IDD_NOTE, pParentWnd)) {
    CenterWindow(pParentWnd);
    ShowWindow(SW_SHOW);
    // Asks for painting at once instead of waiting for the message queue, since the caller goes
    // straight on with its step on this thread.
    UpdateWindow();
  }
}

CPackProgressDlg::~CPackProgressDlg() {
  // There is no window if Create failed.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CPackProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_NOTE_TEXT, m_strText);
  return TRUE;
}

// ----- send dialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPackSendDlg, CPackSkinDlg)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_MSMAIL, IDC_SAVE_ONLY, OnMailType)
  ON_BN_CLICKED(IDC_PACKAGE_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDOK, OnSend)
END_MESSAGE_MAP()

CPackChoices::CPackChoices()
    : m_nMailType(kMailNone),
      m_strPackagePath(TempFolder() + "CLICKME.EXE"),
      m_bFolderMode(TRUE),
      m_bLaunch(FALSE),
      m_bPack(TRUE) {}

void CPackChoices::SetJob(const PackJob& job) {
  m_nMailType = job.mailType;
  // An empty path keeps the constructor's default, CLICKME.EXE in the temporary folder; the other
  // members are taken over as they come.
  if (!job.packagePath.IsEmpty()) m_strPackagePath = job.packagePath;
  m_bFolderMode = job.folderMode;
  m_strSourceFolder = job.sourceFolder;
  m_strSingleFile = job.singleFile;
  m_bLaunch = job.launch;
  m_strCommand = job.command;
  m_bPack = job.pack;
}

// The counterpart of SetJob. A field added to PackJob has to be carried in both, or it is lost on
// the way through the dialogs.
PackJob CPackChoices::Job() const {
  PackJob job;
  job.mailType = m_nMailType;
  job.packagePath = m_strPackagePath;
  job.folderMode = m_bFolderMode;
  job.sourceFolder = m_strSourceFolder;
  job.singleFile = m_strSingleFile;
  job.launch = m_bLaunch;
  job.command = m_strCommand;
  job.pack = m_bPack;
  return job;
}

CPackSendDlg::CPackSendDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : CPackSkinDlg(nIDTemplate, pParentWnd), m_nTemplate(nIDTemplate) {}

BOOL CPackSendDlg::OnInitDialog() {
  CPackSkinDlg::OnInitDialog();
  // The first present system in button order is preselected; absent ones are disabled.
  MailSystems systems = ProbeMailSystems();
  const int types[] = {kMailMicrosoft, kMailCcMail, kMailNetscape, kMailEudora};
  for (int type : types) {
    // The mail system buttons must be numbered in the order of the kMail constants: the type's
    // distance from kMailMicrosoft is the button's distance from IDC_MSMAIL. OnMailType does the
    // reverse sum.
    int nID = IDC_MSMAIL + type - kMailMicrosoft;
    if (!systems.Present(type)) {
      GetDlgItem(nID)->EnableWindow(FALSE);
      if (m_nMailType == type) m_nMailType = kMailNone;
    } else if (m_nMailType == kMailNone) {
      m_nMailType = type;
    }
  }
  if (HasSaveField()) SetDlgItemText(IDC_PACKAGE_PATH, m_strPackagePath);
  if (m_nMailType != kMailNone) {
    // Save-only has a button of its own outside that sum.
    int nID = m_nMailType == kMailSaveOnly ? IDC_SAVE_ONLY : IDC_MSMAIL + m_nMailType - kMailMicrosoft;
    CheckRadioButton(IDC_MSMAIL, IDC_SAVE_ONLY, nID);
    // CheckRadioButton sends no click, so the handler is called by hand to set the path field's
    // state.
    OnMailType(nID);
  } else {
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    if (HasSaveField()) {
      GetDlgItem(IDC_PACKAGE_PATH)->EnableWindow(FALSE);
      GetDlgItem(IDC_PACKAGE_BROWSE)->EnableWindow(FALSE);
    }
    AfxMessageBox(IDS_NO_MAIL_SYSTEM);
  }
  return TRUE;
}

void CPackSendDlg::OnMailType(UINT nID) {
  m_nMailType = nID == IDC_SAVE_ONLY ? kMailSaveOnly : kMailMicrosoft + (int)(nID - IDC_MSMAIL);
  // The template without the save field lacks the two controls touched below.
  if (!HasSaveField()) return;
  // A path is asked for only when a package is to be saved: in folder mode, or for a single file
  // with packing on.
  BOOL bSave = m_nMailType == kMailSaveOnly && (m_bPack || m_bFolderMode);
  GetDlgItem(IDC_PACKAGE_PATH)->EnableWindow(bSave);
  GetDlgItem(IDC_PACKAGE_BROWSE)->EnableWindow(bSave);
}

void CPackSendDlg::OnBrowse() {
  CString strChosen;
  if (!AskForFile(this, FALSE, IDS_FILTER_ALL, nullptr, FolderPart(m_strPackagePath),
                  FileNamePart(m_strPackagePath),
                  OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON, strChosen))
    return;
  // Reached only after OK; a cancelled browse leaves path and field alone.
  m_strPackagePath = strChosen;
  SetDlgItemText(IDC_PACKAGE_PATH, m_strPackagePath);
}

void CPackSendDlg::OnSend() {
  if (m_bBusy || m_nMailType == kMailNone) return;
  // The path may have been typed by hand, and no handler copies it while typing, so it is fetched
  // before Job() reads it.
  if (HasSaveField()) GetDlgItemText(IDC_PACKAGE_PATH, m_strPackagePath);
  PackJob job = Job();
  // Saving over a file the user already has needs the user's word.
  if (m_nMailType == kMailSaveOnly && PackingOn(job)) {
    CString strTarget = PackageFileName(job.packagePath);
    if (PathExists(strTarget)) {
      CString strQuestion;
      strQuestion.Format(IDS_REPLACE_FILE, (LPCSTR)strTarget);
      if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
  }
  // From here until the send is over a second click is turned away by the test at the top, and the
  // window takes no input.
  m_bBusy = TRUE;
  EnableWindow(FALSE);
  BOOL bBuilt;
  {
    // The inner block ends the feedback object, and with it any note, before the dialog is enabled
    // again and closed.
    DialogFeedback feedback(this);
    bBuilt = SendFromDialog(job, feedback);
  }
  EnableWindow(TRUE);
  m_bBusy = FALSE;
  EndDialog(bBuilt ? IDOK : IDCANCEL);
}

// ----- source dialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPackSourceDlg, CPackSkinDlg)
  ON_BN_CLICKED(IDC_WHOLE_FOLDER, OnMode)
  ON_BN_CLICKED(IDC_SINGLE_FILE, OnMode)
  ON_BN_CLICKED(IDC_LAUNCH, OnLaunch)
  ON_BN_CLICKED(IDC_PACK, OnPack)
  ON_EN_KILLFOCUS(IDC_FOLDER_EDIT, OnFolderKillFocus)
  ON_EN_KILLFOCUS(IDC_FILE_EDIT, OnFileKillFocus)
  ON_EN_KILLFOCUS(IDC_COMMAND_EDIT, OnCommandKillFocus)
  ON_BN_CLICKED(IDC_FOLDER_BROWSE, OnBrowseFolder)
  ON_BN_CLICKED(IDC_FILE_BROWSE, OnBrowseFile)
  ON_BN_CLICKED(IDC_COMMAND_BROWSE, OnBrowseCommand)
END_MESSAGE_MAP()

CPackSourceDlg::CPackSourceDlg(CWnd* pParentWnd) : CPackSkinDlg(IDD_SOURCE, pParentWnd) {}

BOOL CPackSourceDlg::OnInitDialog() {
  CPackSkinDlg::OnInitDialog();
  // The buttons are set before ApplyMode, which reads the mode and launch choices back from them;
  // called earlier, it would overwrite the members with unset buttons.
  CheckDlgButton(IDC_PACK, m_bPack ? BST_CHECKED : BST_UNCHECKED);
  if (m_bLaunch) {
    CheckDlgButton(IDC_LAUNCH, BST_CHECKED);
    SetDlgItemText(IDC_COMMAND_EDIT, m_strCommand);
  }
  CheckRadioButton(IDC_WHOLE_FOLDER, IDC_SINGLE_FILE, m_bFolderMode ? IDC_WHOLE_FOLDER : IDC_SINGLE_FILE);
  SetDlgItemText(IDC_FOLDER_EDIT, m_strSourceFolder);
  SetDlgItemText(IDC_FILE_EDIT, m_strSingleFile);
  ApplyMode();
  return TRUE;
}

void CPackSourceDlg::EnableOK() {
  // OK depends on the path of the current mode only: a file already chosen does not enable it in
  // folder mode.
  const CString& strPath = m_bFolderMode ? m_strSourceFolder : m_strSingleFile;
  GetDlgItem(IDOK)->EnableWindow(!strPath.IsEmpty());
}

void CPackSourceDlg::ApplyMode() {
  // Must come first: EnableOK and OnLaunch below both go by m_bFolderMode.
  m_bFolderMode = IsDlgButtonChecked(IDC_WHOLE_FOLDER) == BST_CHECKED;
  GetDlgItem(IDC_FOLDER_EDIT)->EnableWindow(m_bFolderMode);
  GetDlgItem(IDC_FOLDER_BROWSE)->EnableWindow(m_bFolderMode);
  GetDlgItem(IDC_FILE_EDIT)->EnableWindow(!m_bFolderMode);
  GetDlgItem(IDC_FILE_BROWSE)->EnableWindow(!m_bFolderMode);
  EnableOK();
  OnLaunch();
  // A folder is always packed.
  GetDlgItem(IDC_PACK)->EnableWindow(!m_bFolderMode);
  RepaintBehind(IDC_LAUNCH);
  RepaintBehind(IDC_PACK);
}

void CPackSourceDlg::OnMode() { ApplyMode(); }

void CPackSourceDlg::OnLaunch() {
  // The tick is kept while the box is disabled. With launch ticked, switching to a single file
  // greys the command field, and switching back to a packed folder makes it live again.
  m_bLaunch = IsDlgButtonChecked(IDC_LAUNCH) == BST_CHECKED;
  GetDlgItem(IDC_LAUNCH)->EnableWindow(m_bPack && m_bFolderMode);
  BOOL bCommand = m_bLaunch && m_bPack && m_bFolderMode;
  GetDlgItem(IDC_COMMAND_EDIT)->EnableWindow(bCommand);
  GetDlgItem(IDC_COMMAND_BROWSE)->EnableWindow(bCommand);
}

void CPackSourceDlg::OnPack() {
  m_bPack = IsDlgButtonChecked(IDC_PACK) == BST_CHECKED;
  // The launch controls depend on m_bPack, so they are brought up to date with it.
  OnLaunch();
}

void CPackSourceDlg::OnFolderKillFocus() {
  CString strText;
  GetDlgItemText(IDC_FOLDER_EDIT, strText);
  // Brought to the form with a trailing backslash that FolderPart also yields, so that the command
  // checks can compare the two as text.
  strText = WithBackslash(strText);
  if (strText == m_strSourceFolder) return;
  if (strText.IsEmpty() || FolderExists(strText)) {
    m_strSourceFolder = strText;
    SetDlgItemText(IDC_FOLDER_EDIT, m_strSourceFolder);
    EnableOK();
    return;
  }
  AfxMessageBox(IDS_PATH_MISSING);
  // A refused entry is replaced by the last accepted folder, so field and member agree again. The
  // file and command fields do the same.
  SetDlgItemText(IDC_FOLDER_EDIT, m_strSourceFolder);
}

void CPackSourceDlg::OnFileKillFocus() {
  CString strText;
  GetDlgItemText(IDC_FILE_EDIT, strText);
  // Leaving the field without a change costs no disk access and shows no message.
  if (strText == m_strSingleFile) return;
  if (strText.IsEmpty() || PathExists(strText)) {
    m_strSingleFile = strText;
    EnableOK();
    return;
  }
  AfxMessageBox(IDS_PATH_MISSING);
  SetDlgItemText(IDC_FILE_EDIT, m_strSingleFile);
}

void CPackSourceDlg::OnCommandKillFocus() {
  CString strText;
  GetDlgItemText(IDC_COMMAND_EDIT, strText);
  if (strText == m_strCommand) return;
  if (strText.IsEmpty()) {
    m_strCommand.Empty();
    return;
  }
  if (!PathExists(strText)) {
    AfxMessageBox(IDS_PATH_MISSING);
  } else if (FolderPart(strText).CompareNoCase(m_strSourceFolder) != 0) {
    AfxMessageBox(IDS_LAUNCH_OUTSIDE);
  } else {
    m_strCommand = strText;
    return;
  }
  SetDlgItemText(IDC_COMMAND_EDIT, m_strCommand);
}

void CPackSourceDlg::OnBrowseFolder() {
  CString strFilter;
  strFilter.LoadString(IDS_FILTER_ALL);
  PDlgChooseDir chooser(m_strSourceFolder, strFilter, this);
  if (chooser.DoModal() != IDOK) return;
  // The chooser already returns the folder with its trailing backslash.
  m_strSourceFolder = chooser.m_strFolder;
  SetDlgItemText(IDC_FOLDER_EDIT, m_strSourceFolder);
  EnableOK();
}

void CPackSourceDlg::OnBrowseFile() {
  CString strChosen;
  if (!AskForFile(this, TRUE, IDS_FILTER_ALL, nullptr, FolderPart(m_strSingleFile),
                  FileNamePart(m_strSingleFile),
                  OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON,
                  strChosen))
    return;
  m_strSingleFile = strChosen;
  SetDlgItemText(IDC_FILE_EDIT, m_strSingleFile);
  EnableOK();
}

void CPackSourceDlg::OnBrowseCommand() {
  CString strChosen;
  if (!AskForFile(this, TRUE, IDS_FILTER_PROGRAMS, "exe", m_strSourceFolder, CString(),
                  OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON,
                  strChosen))
    return;
  // The user can move to another folder while browsing, so the rule of OnCommandKillFocus is
  // applied here as well; a refused choice leaves the old command in place.
  if (FolderPart(strChosen).CompareNoCase(m_strSourceFolder) != 0) {
    AfxMessageBox(IDS_LAUNCH_OUTSIDE);
    return;
  }
  m_strCommand = strChosen;
  SetDlgItemText(IDC_COMMAND_EDIT, m_strCommand);
}

void CPackSourceDlg::OnOK() {
  m_bBusy = TRUE;
  // Written before the dialog closes; nothing is packed or sent here. The caller picks up the
  // choices through Job() after IDOK.
  WriteSourceSettings(Job());
  m_bBusy = FALSE;
  EndDialog(IDOK);
}

// ----- folder chooser --------------------------------------------------------------------

PDlgChooseDir::PDlgChooseDir(LPCSTR lpszStartFolder, LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(TRUE, nullptr, nullptr,
                  OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE, lpszFilter,
                  pParentWnd),
      m_strStartFolder(lpszStartFolder),
      m_bChosen(FALSE) {
  char szCurrent[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, szCurrent);
  // Browsing in the old layout moves the process's current folder, so the one in force now is
  // noted for DoModal and OnOK to restore.
  m_strNotedFolder = szCurrent;
  // The old layout, which template 1003 describes.
  m_ofn.Flags &= ~OFN_EXPLORER;
  m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_CHOOSE_DIR);
  // Points into the member, not the constructor's argument, because the pointer is used later, in
  // DoModal.
  if (!m_strStartFolder.IsEmpty()) m_ofn.lpstrInitialDir = m_strStartFolder;
}

INT_PTR PDlgChooseDir::DoModal() {
  m_bChosen = FALSE;
  CFileDialog::DoModal();
  ::SetCurrentDirectoryA(m_strNotedFolder);
  // The base dialog's result is not used: only OnOK sets m_bChosen. Clearing it at the start keeps
  // an earlier choice from counting when the dialog is run again.
  return m_bChosen ? IDOK : IDCANCEL;
}

// The caption of a dialog template of this program ("" when it has none).
static CString TemplateCaption(UINT nIDTemplate) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hResource = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDTemplate), (LPCSTR)RT_DIALOG);
  HGLOBAL hData = hResource != nullptr ? ::LoadResource(hInst, hResource) : nullptr;
  const WORD* pWords = hData != nullptr ? (const WORD*)::LockResource(hData) : nullptr;
  if (pWords == nullptr) return CString();
  size_t nWords = ::SizeofResource(hInst, hResource) / sizeof(WORD);
  // After the fixed part: the menu and the class, each an ordinal or a string.
  size_t i = sizeof(DLGTEMPLATE) / sizeof(WORD);
  // Steps over menu and class. 0xFFFF marks an ordinal of two words; anything else is a string
  // ending in a zero word, and an absent field is just that zero. With both absent, i goes from 9
  // (18 bytes of DLGTEMPLATE) to 10 and then 11, where the caption starts.
  for (int nField = 0; nField < 2 && i < nWords; ++nField) {
    if (pWords[i] == 0xFFFF) {
      i += 2;
    } else {
      while (i < nWords && pWords[i] != 0) ++i;
      ++i;
    }
  }
  size_t nEnd = i;
  while (nEnd < nWords && pWords[nEnd] != 0) ++nEnd;
  // Covers an empty caption and one that runs to the end of the resource without its terminator.
  if (nEnd >= nWords || nEnd == i) return CString();
  CString strCaption;
  // The first call only measures. As the length is passed explicitly, no terminator is written, so
  // ReleaseBuffer gets the length too.
  int nLength = ::WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)(pWords + i), (int)(nEnd - i), nullptr, 0, nullptr, nullptr);
  ::WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)(pWords + i), (int)(nEnd - i), strCaption.GetBuffer(nLength), nLength,
                        nullptr, nullptr);
  strCaption.ReleaseBuffer(nLength);
  return strCaption;
}

BOOL PDlgChooseDir::OnInitDialog() {
  BOOL bResult = CFileDialog::OnInitDialog();
  // The system names the dialog after its mode; the template's caption stands.
  CString strCaption = TemplateCaption(IDD_CHOOSE_DIR);
  // Set after the base call so that it is not overwritten; an empty caption leaves the system's
  // title.
  if (!strCaption.IsEmpty()) SetWindowText(strCaption);
  return bResult;
}

void PDlgChooseDir::OnOK() {
  // The folder the lists show is the dialog's current folder.
  char szFolder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, szFolder);
  // Has to be taken before the next call but one moves the current folder back. With the lists on
  // C:\data this gives "C:\data\".
  m_strFolder = WithBackslash(szFolder);
  m_bChosen = TRUE;
  ::SetCurrentDirectoryA(m_strNotedFolder);
  EndDialog(IDOK);
}
