// The voice recorder's dialog: records a spoken note of at most three minutes
// into a GSM 6.10 voice file and plays it back.
#pragma once

#include "framework.h"
#include "wavefile.h"

class CVoiceRecDlg : public CDialog {
 public:
  enum State {
    kIdle = 1,
    kRecording = 2,
    kRecordingPaused = 3,
    kRecorded = 4,
    kPlaying = 6,
    kPlaybackPaused = 7,
    kPlayed = 8,
  };

  CVoiceRecDlg();
  ~CVoiceRecDlg() override;

  // Copies the voice file path and takes the recording buffers from the process
  // heap; FALSE when the path is missing or too long or there is no memory.
  BOOL Prepare(LPCSTR lpszVoiceFile);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnPlay();
  void OnPause();
  void OnStop();
  void OnRecord();
  void OnTimer(UINT_PTR nIDEvent);
  void OnInputData(HWAVEIN hDevice, WAVEHDR* pHeader);
  void OnOutputDone(HWAVEOUT hDevice, WAVEHDR* pHeader);
  void CloseWithCancel();

  void SetButtons(int nState);
  MMRESULT QueueInput(DWORD dwLength);
  BOOL StartInput(DWORD dwLength);
  BOOL CollectPausedInput();
  void FinishRecording(int nStateBefore);
  BOOL FailInput(MMRESULT mmr);
  void FailPlayback(UINT nIDText, BOOL bDeleteFile);
  void FailOutput(MMRESULT mmr);
  void ShowText(LPCSTR lpszText);
  void ShowString(UINT nIDText);
  void ReleaseEverything(BOOL bDeleteFile);
  void CloseInputDevice();
  void CloseOutputDevice();
  void FreePlaybackBuffer();

  char m_szVoiceFile[MAX_PATH];
  HANDLE m_hHeap;
  BYTE* m_pInputBuffer;
  BYTE* m_pRecordBuffer;  // the accumulation buffer: every part of the recording
  BYTE* m_pPlayBuffer;
  WAVEHDR m_inputHeader;
  WAVEHDR m_outputHeader;
  HWAVEIN m_hWaveIn;
  HWAVEOUT m_hWaveOut;
  sonvel::VoiceFileWriter m_writer;
  HMMIO m_hPlayFile;
  int m_nState;
  DWORD m_dwRecorded;
  UINT_PTR m_nTimerId;
  int m_nTicks;
  BOOL m_bTicksFrozen;
  BOOL m_bInputQueued;  // the input header is with the device and not yet handled
  CSliderCtrl m_slider;

  DECLARE_MESSAGE_MAP()
};
