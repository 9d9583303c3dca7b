// The slide show: a window that loads the pictures of the playlist one by one and
// brings each in with its transition effect, one step per timer tick.
#pragma once

#include <vector>

#include "framework.h"
#include "resource.h"
#include "playlist.h"


struct TransitionState {
  int nProgress = 0;  // how far the current transition has come
  int nSpeed = 5;
  int nStep = 1;      // pixels per tick of the sliding effects
  int nEffect = 0;
};

// Effects 0 to 14 are known; any other number completes at once without drawing.
const int kLastEffect = 14;

// One step of the state's effect from the picture onto the target over the area;
// TRUE when the transition is complete (the step that finds it complete draws the
// whole picture, except for effect 0, which shows the picture on its first step).
BOOL StepTransition(HDC hTarget, HDC hPicture, const RECT* pArea, int nSourceX, int nSourceY,
                    TransitionState* pState);

// TRUE when the character after an optional leading "-" or "/" is the letter
// (exactly: callers test both cases).
BOOL IsCommandSwitch(const char* pszArgument, char cLetter);

enum SaverMode { kSaverSettings, kSaverPreview, kSaverFullScreen, kSaverNone };
// The mode the arguments (without the program name) ask for; for the preview the
// host window comes from the second argument (kSaverNone without one).
SaverMode ScreenSaverCommandLine(int nArgs, char* const* ppszArgs, HWND* phHost);

class CSlideWnd : public CWnd {
 public:
  CSlideWnd();
  ~CSlideWnd() override;

  BOOL CreateSlideWindow(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParent);
  void SetSpeed(int nSpeed);
  void LoadPlaylist(TransitionState* pState);

  HDC m_hWindowDC;
  RECT m_rcClient;
  BOOL m_bInTransition;
  TransitionState m_state;
  HBITMAP m_hPicture;
  HDC m_hPictureDC;
  CString m_strPlaylistPath;
  CString m_strFolder;
  std::vector<PlaylistItem> m_playlist;
  size_t m_nPosition;
  BOOL m_bAutoDelete;

  // One tick of the show (what the window timer does).
  void Tick();

 protected:
  void ReleasePicture();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
};

class CSlideFullScreenWnd : public CSlideWnd {
 public:
  CSlideFullScreenWnd();
  BOOL CreateFullScreen();

  int m_nFirstMouseX;
  int m_nFirstMouseY;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
