// The voice recorder's dialog. The wave devices run on their own and report by
// window messages (a recorded buffer back, a played buffer done), so every state
// change happens here, in the dialog's message handling.
#include "voicerecdlg.h"

#include <cstdio>
#include <cstring>

#include "resource.h"

using namespace sonvel;

namespace {

constexpr UINT_PTR kTimerId = 10;
constexpr UINT kTimerPeriod = 100;  // ms: the tick counter counts tenths of a second
constexpr int kLongestSeconds = 180;

}  // namespace

BEGIN_MESSAGE_MAP(CVoiceRecDlg, CDialog)
  ON_BN_CLICKED(IDC_PLAY, OnPlay)
  ON_BN_CLICKED(IDC_PAUSE, OnPause)
  ON_BN_CLICKED(IDC_STOP, OnStop)
  ON_BN_CLICKED(IDC_RECORD, OnRecord)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CVoiceRecDlg::CVoiceRecDlg()
    : CDialog(IDD_VOICEREC),
      m_hHeap(nullptr),
      m_pInputBuffer(nullptr),
      m_pRecordBuffer(nullptr),
      m_pPlayBuffer(nullptr),
      m_hWaveIn(nullptr),
      m_hWaveOut(nullptr),
      m_hPlayFile(nullptr),
      m_nState(kIdle),
      m_dwRecorded(0),
      m_nTimerId(kTimerId),
      m_nTicks(0),
      m_bTicksFrozen(TRUE),
      m_bInputQueued(FALSE) {
  m_szVoiceFile[0] = '\0';
  memset(&m_inputHeader, 0, sizeof m_inputHeader);
  memset(&m_outputHeader, 0, sizeof m_outputHeader);
  m_inputHeader.dwBufferLength = kRecordCapacity;
}

CVoiceRecDlg::~CVoiceRecDlg() {
  CloseInputDevice();
  CloseOutputDevice();
  DiscardVoiceFile(&m_writer);
  if (m_hPlayFile != nullptr) mmioClose(m_hPlayFile, 0);
  FreePlaybackBuffer();
  if (m_hHeap != nullptr) {
    if (m_pInputBuffer != nullptr) HeapFree(m_hHeap, 0, m_pInputBuffer);
    if (m_pRecordBuffer != nullptr) HeapFree(m_hHeap, 0, m_pRecordBuffer);
  }
}

BOOL CVoiceRecDlg::Prepare(LPCSTR lpszVoiceFile) {
  if (lpszVoiceFile == nullptr || *lpszVoiceFile == '\0' || strlen(lpszVoiceFile) >= sizeof m_szVoiceFile)
    return FALSE;
  strcpy(m_szVoiceFile, lpszVoiceFile);
  m_hHeap = GetProcessHeap();
  if (m_hHeap == nullptr) return FALSE;
  m_pInputBuffer = (BYTE*)HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, kRecordCapacity);
  m_pRecordBuffer = (BYTE*)HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, kRecordCapacity);
  return m_pInputBuffer != nullptr && m_pRecordBuffer != nullptr;
}

BOOL CVoiceRecDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_slider.SubclassDlgItem(IDC_SLIDER, this);
  m_slider.SetRange(0, kLongestSeconds, TRUE);
  m_slider.SetTicFreq(10);
  return TRUE;
}

LRESULT CVoiceRecDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE) {
        CloseWithCancel();
        return 0;
      }
      break;
    case MM_WIM_DATA:
      OnInputData((HWAVEIN)wParam, (WAVEHDR*)lParam);
      return 0;
    case MM_WOM_DONE:
      OnOutputDone((HWAVEOUT)wParam, (WAVEHDR*)lParam);
      return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CVoiceRecDlg::SetButtons(int nState) {
  // Play, Pause, Stop, Record, OK.
  static const struct {
    int state;
    BOOL enable[5];
  } kButtons[] = {
      {kIdle, {FALSE, FALSE, FALSE, TRUE, TRUE}},
      {kRecording, {FALSE, TRUE, TRUE, FALSE, FALSE}},
      {kRecordingPaused, {FALSE, FALSE, TRUE, TRUE, FALSE}},
      {kRecorded, {TRUE, FALSE, FALSE, TRUE, TRUE}},
      {kPlaying, {FALSE, TRUE, TRUE, FALSE, TRUE}},
      {kPlaybackPaused, {TRUE, FALSE, TRUE, FALSE, TRUE}},
      {kPlayed, {TRUE, FALSE, FALSE, TRUE, TRUE}},
  };
  static const int kIds[5] = {IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_RECORD, IDOK};
  for (const auto& row : kButtons) {
    if (row.state != nState) continue;
    for (int i = 0; i < 5; ++i) ::EnableWindow(::GetDlgItem(m_hWnd, kIds[i]), row.enable[i]);
  }
}

void CVoiceRecDlg::ShowText(LPCSTR lpszText) {
  ::MessageBoxA(m_hWnd, lpszText, "", MB_OK | MB_ICONINFORMATION);
}

void CVoiceRecDlg::ShowString(UINT nIDText) {
  char szText[256];
  if (::LoadStringA(AfxGetInstanceHandle(), nIDText, szText, sizeof szText) == 0) szText[0] = '\0';
  ShowText(szText);
}

// ----- recording ---------------------------------------------------------------

// Hands the input buffer to the device for at most dwLength bytes.
MMRESULT CVoiceRecDlg::QueueInput(DWORD dwLength) {
  memset(&m_inputHeader, 0, sizeof m_inputHeader);
  m_inputHeader.lpData = (LPSTR)m_pInputBuffer;
  m_inputHeader.dwBufferLength = dwLength;
  MMRESULT mmr = waveInPrepareHeader(m_hWaveIn, &m_inputHeader, sizeof m_inputHeader);
  if (mmr == MMSYSERR_NOERROR) mmr = waveInAddBuffer(m_hWaveIn, &m_inputHeader, sizeof m_inputHeader);
  if (mmr == MMSYSERR_NOERROR) m_bInputQueued = TRUE;
  return mmr;
}

BOOL CVoiceRecDlg::StartInput(DWORD dwLength) {
  MMRESULT mmr = QueueInput(dwLength);
  if (mmr == MMSYSERR_NOERROR) {
    m_bTicksFrozen = FALSE;
    mmr = waveInStart(m_hWaveIn);
  }
  return mmr == MMSYSERR_NOERROR || FailInput(mmr);
}

// An input device call failed: the device's own text, and the recording is given up.
BOOL CVoiceRecDlg::FailInput(MMRESULT mmr) {
  char szText[MAXERRORLENGTH];
  if (waveInGetErrorTextA(mmr, szText, sizeof szText) != MMSYSERR_NOERROR) {
    ::LoadStringA(AfxGetInstanceHandle(), IDS_INPUT_ERROR, szText, sizeof szText);
  }
  ShowText(szText);
  CloseInputDevice();
  ReleaseEverything(TRUE);
  return FALSE;
}

void CVoiceRecDlg::OnRecord() {
  SetTimer(kTimerId, kTimerPeriod);
  if (m_nState == kIdle || m_nState == kRecorded || m_nState == kPlayed) {
    FreePlaybackBuffer();
    memset(&m_outputHeader, 0, sizeof m_outputHeader);
    m_nState = kRecording;
    MMRESULT mmr = OpenWaveIn(&m_hWaveIn, kFormatGsm610, m_hWnd, WAVE_MAPPER, 0, CALLBACK_WINDOW);
    if (mmr != MMSYSERR_NOERROR) {
      m_hWaveIn = nullptr;
      // Nothing was recorded: an earlier note in the file stays.
      ShowString(IDS_INPUT_ERROR);
      ReleaseEverything(FALSE);
      return;
    }
    char szLength[32];
    sprintf(szLength, "%d : 00", kLongestSeconds / 60);
    SetDlgItemText(IDC_LENGTH, szLength);
    m_slider.SetRange(0, kLongestSeconds, TRUE);
    m_slider.SetTicFreq(10);
    m_slider.SetPos(0);
    m_dwRecorded = 0;
    if (!StartInput(kRecordCapacity)) return;
    SetButtons(kRecording);
  } else if (m_nState == kRecordingPaused) {
    if (!CollectPausedInput()) return;
    m_nState = kRecording;
    // A resumed recording gets only what is left, so pauses do not extend the limit.
    DWORD dwLeft = kRecordCapacity - m_dwRecorded;
    if (dwLeft == 0) {
      FinishRecording(kRecording);
      return;
    }
    if (!StartInput(dwLeft)) return;
    SetButtons(kRecording);
  }
}

void CVoiceRecDlg::OnPause() {
  CWaitCursor wait;
  if (m_nState == kRecording) {
    m_nState = kRecordingPaused;
    // The device then returns the buffer with what it holds.
    MMRESULT mmr = waveInStop(m_hWaveIn);
    m_bTicksFrozen = TRUE;
    if (mmr != MMSYSERR_NOERROR) {
      FailInput(mmr);
      return;
    }
    SetButtons(kRecordingPaused);
  } else if (m_nState == kPlaying) {
    m_nState = kPlaybackPaused;
    MMRESULT mmr = waveOutPause(m_hWaveOut);
    m_bTicksFrozen = TRUE;
    if (mmr != MMSYSERR_NOERROR) {
      FailOutput(mmr);
      return;
    }
    SetButtons(kPlaybackPaused);
  }
}

void CVoiceRecDlg::OnStop() {
  CWaitCursor wait;
  if (m_nState == kRecording || m_nState == kRecordingPaused) {
    if (m_nState == kRecordingPaused) {
      if (!CollectPausedInput()) return;
      DWORD dwLeft = kRecordCapacity - m_dwRecorded;
      if (dwLeft == 0) {
        // Paused just as the buffer filled up: everything is in already.
        FinishRecording(kRecordingPaused);
        m_nTicks = 0;
        KillTimer(kTimerId);
        return;
      }
      // The device needs a buffer to hand back for the stop to be reported.
      MMRESULT mmr = QueueInput(dwLeft);
      if (mmr != MMSYSERR_NOERROR) {
        FailInput(mmr);
        return;
      }
    }
    m_nState = kRecorded;
    MMRESULT mmr = waveInReset(m_hWaveIn);
    if (mmr != MMSYSERR_NOERROR) {
      FailInput(mmr);
      return;
    }
    SetButtons(kRecorded);
  } else if (m_nState == kPlaying || m_nState == kPlaybackPaused) {
    m_nState = kPlayed;
    MMRESULT mmr = waveOutReset(m_hWaveOut);
    if (mmr != MMSYSERR_NOERROR) {
      FailOutput(mmr);
      return;
    }
    SetButtons(kPlayed);
    m_bTicksFrozen = TRUE;
  }
  m_nTicks = 0;
  KillTimer(kTimerId);
}

void CVoiceRecDlg::OnInputData(HWAVEIN hDevice, WAVEHDR* pHeader) {
  // Buffers of a device already given up (reset on OK or Cancel) are ignored.
  // A message that comes late, after its buffer was taken back by the timer or a
  // resume, finds the header queued again but not done, and is ignored.
  if (!m_bInputQueued || hDevice != m_hWaveIn || pHeader != &m_inputHeader ||
      !(m_inputHeader.dwFlags & WHDR_DONE))
    return;
  m_bInputQueued = FALSE;
  waveInUnprepareHeader(m_hWaveIn, &m_inputHeader, sizeof m_inputHeader);
  DWORD dwBytes = m_inputHeader.dwBytesRecorded;
  if (dwBytes > m_inputHeader.dwBufferLength) dwBytes = m_inputHeader.dwBufferLength;
  if (dwBytes > kRecordCapacity - m_dwRecorded) dwBytes = kRecordCapacity - m_dwRecorded;
  // Whole GSM 6.10 blocks only: a part of a block cannot be decoded.
  dwBytes -= dwBytes % kGsmBlockAlign;
  memcpy(m_pRecordBuffer + m_dwRecorded, m_pInputBuffer, dwBytes);
  m_bTicksFrozen = TRUE;
  m_dwRecorded += dwBytes;
  if (m_nState == kRecordingPaused) return;
  FinishRecording(m_nState);
}

// Takes back the buffer a pause left with the device before the input header is
// used again; the device has normally returned it already.
BOOL CVoiceRecDlg::CollectPausedInput() {
  if (!m_bInputQueued) return TRUE;
  if (!(m_inputHeader.dwFlags & WHDR_DONE)) {
    MMRESULT mmr = waveInReset(m_hWaveIn);
    if (mmr != MMSYSERR_NOERROR) return FailInput(mmr);
  }
  OnInputData(m_hWaveIn, &m_inputHeader);
  return TRUE;
}

// A stop, or the buffer full after three minutes: the recording goes to the voice file.
void CVoiceRecDlg::FinishRecording(int nStateBefore) {
  UINT result = CreateVoiceFile(m_szVoiceFile, kFormatGsm610, &m_writer);
  if (result != kVoiceOk) {
    ShowString(IDS_CANNOT_CREATE);
    ReleaseEverything(TRUE);
    return;
  }
  result = WriteVoiceData(&m_writer, m_pRecordBuffer, m_dwRecorded, kFormatGsm610);
  if (result == kVoiceOk) result = CommitVoiceFile(&m_writer);
  if (result != kVoiceOk) {
    DiscardVoiceFile(&m_writer);
    ShowString(IDS_WRITE_FAULT);
    ReleaseEverything(TRUE);
    return;
  }
  CloseInputDevice();
  if (nStateBefore == kRecording) ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  m_nState = kRecorded;
  SetButtons(kRecorded);
  m_nTicks = 0;
  int nSeconds = (int)(m_dwRecorded / kGsmBytesPerSecond);
  char szLength[32];
  sprintf(szLength, "%d : %02d", nSeconds / 60, nSeconds % 60);
  SetDlgItemText(IDC_LENGTH, szLength);
  m_slider.SetRange(0, nSeconds, TRUE);
  m_slider.SetTicFreq(10);
  m_slider.SetPos(nSeconds);
  KillTimer(kTimerId);
}

// ----- playback ----------------------------------------------------------------

// A playback failure. The file is deleted only when it is the file that failed;
// a busy or missing output device costs the user no recording.
void CVoiceRecDlg::FailPlayback(UINT nIDText, BOOL bDeleteFile) {
  ShowString(nIDText);
  ReleaseEverything(bDeleteFile);
}

void CVoiceRecDlg::FailOutput(MMRESULT mmr) {
  char szText[MAXERRORLENGTH];
  if (waveOutGetErrorTextA(mmr, szText, sizeof szText) != MMSYSERR_NOERROR) {
    ::LoadStringA(AfxGetInstanceHandle(), IDS_OUTPUT_ERROR, szText, sizeof szText);
  }
  ShowText(szText);
  ReleaseEverything(FALSE);
}

void CVoiceRecDlg::OnPlay() {
  if (m_nState == kRecorded || m_nState == kPlayed) {
    m_nState = kPlaying;
    SetTimer(kTimerId, kTimerPeriod);
    VoiceFormat format;
    if (OpenVoiceFile(m_szVoiceFile, MMIO_READ | MMIO_DENYWRITE, &m_hPlayFile, &format) != kVoiceOk) {
      FailPlayback(IDS_CANNOT_OPEN, TRUE);
      return;
    }
    UINT result;
    DWORD dwSize = GetVoiceDataSize(m_hPlayFile, &result);
    if (result != kVoiceOk) {
      FailPlayback(result == MMIOERR_CHUNKNOTFOUND ? IDS_FORMAT_ERROR
                   : result == MMIOERR_CANNOTREAD  ? IDS_CANNOT_READ
                                                   : IDS_CANNOT_OPEN,
                   TRUE);
      return;
    }
    FreePlaybackBuffer();
    // One read of the whole data into one buffer played by one header.
    m_pPlayBuffer = dwSize <= 0x7FFFFFFF ? (BYTE*)HeapAlloc(m_hHeap, 0, dwSize != 0 ? dwSize : 1) : nullptr;
    if (m_pPlayBuffer == nullptr) {
      FailPlayback(IDS_NO_MEMORY, FALSE);
      return;
    }
    if (OpenWaveOut(&m_hWaveOut, format, m_hWnd, WAVE_MAPPER, 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
      m_hWaveOut = nullptr;
      FailPlayback(IDS_CANNOT_OPEN_OUTPUT, FALSE);
      return;
    }
    if (SeekToVoiceData(m_hPlayFile) != kVoiceOk ||
        mmioRead(m_hPlayFile, (HPSTR)m_pPlayBuffer, (LONG)dwSize) != (LONG)dwSize) {
      FailPlayback(IDS_CANNOT_READ, TRUE);
      return;
    }
    mmioClose(m_hPlayFile, 0);
    m_hPlayFile = nullptr;
    if (dwSize == 0) {
      // An empty recording: nothing for the device to hand back, so it is over now.
      CloseOutputDevice();
      FreePlaybackBuffer();
      m_slider.SetPos(m_slider.GetRangeMax());
      m_nState = kPlayed;
      SetButtons(kPlayed);
      m_nTicks = 0;
      KillTimer(kTimerId);
      return;
    }
    memset(&m_outputHeader, 0, sizeof m_outputHeader);
    m_outputHeader.lpData = (LPSTR)m_pPlayBuffer;
    m_outputHeader.dwBufferLength = dwSize;
    MMRESULT mmr = waveOutPrepareHeader(m_hWaveOut, &m_outputHeader, sizeof m_outputHeader);
    m_bTicksFrozen = FALSE;
    if (mmr == MMSYSERR_NOERROR) mmr = waveOutWrite(m_hWaveOut, &m_outputHeader, sizeof m_outputHeader);
    if (mmr != MMSYSERR_NOERROR) {
      FailPlayback(IDS_OUTPUT_ERROR, FALSE);
      return;
    }
  } else if (m_nState == kPlaybackPaused) {
    m_nState = kPlaying;
    m_bTicksFrozen = FALSE;
    if (waveOutRestart(m_hWaveOut) != MMSYSERR_NOERROR) {
      FailPlayback(IDS_OUTPUT_ERROR, FALSE);
      return;
    }
  } else {
    return;
  }
  SetButtons(kPlaying);
}

void CVoiceRecDlg::OnOutputDone(HWAVEOUT hDevice, WAVEHDR* pHeader) {
  if (m_hWaveOut == nullptr || hDevice != m_hWaveOut || pHeader != &m_outputHeader ||
      !(m_outputHeader.dwFlags & WHDR_DONE))
    return;
  m_bTicksFrozen = TRUE;
  CloseOutputDevice();
  FreePlaybackBuffer();
  // Played to the end (not stopped): the thumb shows the whole length.
  if (m_nState == kPlaying) m_slider.SetPos(m_slider.GetRangeMax());
  m_nState = kPlayed;
  SetButtons(kPlayed);
  m_nTicks = 0;
}

// ----- timer, OK and Cancel ----------------------------------------------------

void CVoiceRecDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimerId) return;
  // Some wave mappers mark a filled input buffer done without posting its
  // message; the recording must still end when the three minutes are up.
  if (m_bInputQueued && (m_inputHeader.dwFlags & WHDR_DONE)) OnInputData(m_hWaveIn, &m_inputHeader);
  if (m_hWaveOut != nullptr && (m_outputHeader.dwFlags & WHDR_DONE)) OnOutputDone(m_hWaveOut, &m_outputHeader);
  if (m_bTicksFrozen) return;
  ++m_nTicks;
  m_slider.SetPos(m_nTicks / 10);
}

void CVoiceRecDlg::OnOK() {
  if (m_nState == kRecording || m_nState == kRecordingPaused) {
    if (m_hWaveIn != nullptr) waveInReset(m_hWaveIn);
  } else if (m_nState == kPlaying || m_nState == kPlaybackPaused) {
    if (m_hWaveOut != nullptr) waveOutReset(m_hWaveOut);
  }
  ReleaseEverything(FALSE);
  EndDialog(IDOK);
}

void CVoiceRecDlg::OnCancel() { CloseWithCancel(); }

// Cancel, Escape: a recording under way is thrown away with its file; a
// playback stops and the file stays.
void CVoiceRecDlg::CloseWithCancel() {
  if (m_nState == kRecording || m_nState == kRecordingPaused) {
    if (m_hWaveIn != nullptr) waveInReset(m_hWaveIn);
    ReleaseEverything(TRUE);
  } else if (m_nState == kPlaying || m_nState == kPlaybackPaused) {
    if (m_hWaveOut != nullptr) waveOutReset(m_hWaveOut);
    ReleaseEverything(FALSE);
  }
  EndDialog(IDCANCEL);
}

// ----- releasing ---------------------------------------------------------------

void CVoiceRecDlg::CloseInputDevice() {
  if (m_hWaveIn == nullptr) return;
  waveInReset(m_hWaveIn);
  if (m_inputHeader.dwFlags & WHDR_PREPARED)
    waveInUnprepareHeader(m_hWaveIn, &m_inputHeader, sizeof m_inputHeader);
  waveInClose(m_hWaveIn);
  m_hWaveIn = nullptr;
  m_bInputQueued = FALSE;
}

void CVoiceRecDlg::CloseOutputDevice() {
  if (m_hWaveOut == nullptr) return;
  waveOutReset(m_hWaveOut);
  if (m_outputHeader.dwFlags & WHDR_PREPARED)
    waveOutUnprepareHeader(m_hWaveOut, &m_outputHeader, sizeof m_outputHeader);
  waveOutClose(m_hWaveOut);
  m_hWaveOut = nullptr;
}

void CVoiceRecDlg::FreePlaybackBuffer() {
  if (m_pPlayBuffer != nullptr && m_hHeap != nullptr) HeapFree(m_hHeap, 0, m_pPlayBuffer);
  m_pPlayBuffer = nullptr;
}

// Back to the start. The path and the recording buffers stay while the dialog
// lives, so that a new recording can follow an error.
void CVoiceRecDlg::ReleaseEverything(BOOL bDeleteFile) {
  KillTimer(kTimerId);
  CloseInputDevice();
  CloseOutputDevice();
  FreePlaybackBuffer();
  DiscardVoiceFile(&m_writer);
  if (m_hPlayFile != nullptr) {
    mmioClose(m_hPlayFile, 0);
    m_hPlayFile = nullptr;
  }
  m_nTicks = 0;
  m_nState = kIdle;
  SetButtons(kIdle);
  m_bTicksFrozen = TRUE;
  memset(&m_inputHeader, 0, sizeof m_inputHeader);
  m_inputHeader.dwBufferLength = kRecordCapacity;
  memset(&m_outputHeader, 0, sizeof m_outputHeader);
  m_dwRecorded = 0;
  if (bDeleteFile) DeleteFileA(m_szVoiceFile);
}
