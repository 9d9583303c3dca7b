/*
 * Shows the playlist's pictures one after another, driven by a window timer. Creating the window
 * loads the playlist, takes a DC kept for the window's life and starts the timer; destroying it
 * undoes all that. A tick either loads the next picture into a memory bitmap of the client area's
 * size or has StepTransition draw one more step of it, with the progress kept in m_state. The
 * full-screen window adds closing on input, and the command-line functions choose the program's
 * mode.
 */
#include "slidewnd.h"

#include <stdlib.h>

#include "dib.h"

namespace {

// The rectangle a blit may touch: the area on the target, the selected bitmap on
// the picture. The band formulas reach one pixel past the area's right and bottom
// edges (W and H are one more than its size) and past the picture's; such pixels
// are left alone rather than written from outside the picture.
struct BlitLimits {
  RECT target;
  int nPictureWidth;
  int nPictureHeight;
};

// Without a readable bitmap the picture size stays 0 by 0, and ClipSpan then rejects every blit.
BlitLimits LimitsOf(HDC hPicture, const RECT* pArea) {
  BlitLimits limits = {*pArea, 0, 0};
  BITMAP bitmap = {};
  HGDIOBJ hBitmap = ::GetCurrentObject(hPicture, OBJ_BITMAP);
  if (hBitmap != nullptr && ::GetObjectA(hBitmap, sizeof bitmap, &bitmap) == sizeof bitmap) {
    limits.nPictureWidth = bitmap.bmWidth;
    limits.nPictureHeight = abs(bitmap.bmHeight);
  }
  return limits;
}

// Cuts one axis of a blit to both ranges; FALSE when nothing is left.
BOOL ClipSpan(int& nDest, int& nSource, int& nLength, int nDestLow, int nDestHigh, int nSourceHigh) {
  int nCut = 0;
  if (nDest < nDestLow) nCut = nDestLow - nDest;
  // The larger cut wins, and target and source move together. Effect 2 on an area 100 high, at
  // step 40 and progress 80, asks for 40 rows at row 0 from picture row -20; the cut of 20 leaves
  // 20 rows at row 20 from picture row 0.
  if (nSource + nCut < 0) nCut = -nSource;
  nDest += nCut;
  nSource += nCut;
  nLength -= nCut;
  if (nDest + nLength > nDestHigh) nLength = nDestHigh - nDest;
  if (nSource + nLength > nSourceHigh) nLength = nSourceHigh - nSource;
  return nLength > 0;
}

void Blit(HDC hTarget, HDC hPicture, const BlitLimits& limits, int x, int y, int cx, int cy, int sx, int sy,
          DWORD dwRop) {
  if (!ClipSpan(x, sx, cx, limits.target.left, limits.target.right, limits.nPictureWidth)) return;
  if (!ClipSpan(y, sy, cy, limits.target.top, limits.target.bottom, limits.nPictureHeight)) return;
  ::BitBlt(hTarget, x, y, cx, cy, hPicture, sx, sy, dwRop);
}

void Scroll(HDC hTarget, const RECT* pArea, int dx, int dy) {
  ::ScrollDC(hTarget, dx, dy, pArea, pArea, nullptr, nullptr);
}

}  // namespace

// The band formulas count on an area that starts at 0, 0 and a picture of its size, as Tick passes
// them: several use r and b as picture coordinates.
BOOL StepTransition(HDC hTarget, HDC hPicture, const RECT* pArea, int nSourceX, int nSourceY,
                    TransitionState* pState) {
  const int l = pArea->left, t = pArea->top, r = pArea->right, b = pArea->bottom;
  const int W = r - l + 1, H = b - t + 1;
  const int p = pState->nProgress;
  // No writer stores a step below 1; such a step would never finish a transition.
  const int s = pState->nStep < 1 ? 1 : pState->nStep;
  const int nEffect = pState->nEffect;
  if (nEffect < 0 || nEffect > kLastEffect) return TRUE;
  const BlitLimits limits = LimitsOf(hPicture, pArea);
  auto CopyBand = [&](int x, int y, int cx, int cy, int sx, int sy) {
    Blit(hTarget, hPicture, limits, x, y, cx, cy, sx, sy, SRCCOPY);
  };

  if (nEffect == 0) {
    // Effect 0 draws once and then only waits. With 600 rows and step 1, H is 601: progress runs
    // 0, 2 and so on to 600, and the call that finds 602 returns TRUE.
    if (p >= H) return TRUE;
    if (p == 0) CopyBand(l, t, r - l, b - t, nSourceX, nSourceY);
    pState->nProgress += 2 * s;
    return FALSE;
  }

  const bool bVertical = nEffect == 1 || nEffect == 2 || nEffect == 5 || nEffect == 6 || nEffect == 9 ||
                         nEffect == 10;
  const int nEnd = nEffect >= 13 ? 16 : (bVertical ? H : W);
  if (p >= nEnd) {
    // Progress can jump past the end, so the bands may stop short; this copy leaves the picture
    // whole.
    CopyBand(l, t, r - l, b - t, nSourceX, nSourceY);
    return TRUE;
  }
  switch (nEffect) {
    // Effects 1 to 4 push the old image out: it scrolls by s, and the freed strip takes the next s
    // rows or columns of the picture.
    case 1: Scroll(hTarget, pArea, 0, -s); CopyBand(l, b - s, W, s, 0, p); break;
    case 2: Scroll(hTarget, pArea, 0, s); CopyBand(l, t, W, s, 0, b - s - p); break;
    case 3: Scroll(hTarget, pArea, -s, 0); CopyBand(r - s, t, s, H, p, 0); break;
    case 4: Scroll(hTarget, pArea, s, 0); CopyBand(l, t, s, H, r - s - p, 0); break;
    // Effects 5 to 8 slide the picture in over the old image, so the band's contents move with
    // each step; 9 to 12 uncover it in place. At progress 0 the band is empty and nothing is
    // drawn.
    case 5: CopyBand(l, b - p, W, p, 0, 0); break;
    case 6: CopyBand(l, t, W, p, 0, b - p - t + 1); break;
    case 7: CopyBand(r - p, t, p, H, 0, 0); break;
    case 8: CopyBand(l, t, p, H, r - p, 0); break;
    case 9: CopyBand(l, t, W, p, 0, 0); break;
    case 10: {
      int y = b - p - t + 1;
      CopyBand(l, y, W, p, 0, y);
      break;
    }
    case 11: CopyBand(l, t, p, H, 0, 0); break;
    case 12: CopyBand(r - p, t, p, H, r - p, 0); break;
    default: {  // 13, 14: the picture through a brightening grey
      // The grey goes from 0 at progress 0 through 127 at 8 to 239 at 15. In effect 13 MERGECOPY
      // ANDs it with the picture, which starts black and grows brighter.
      int nGrey = p * 255 / 16;
      HBRUSH hBrush = ::CreateSolidBrush(RGB(nGrey, nGrey, nGrey));
      HGDIOBJ hOld = ::SelectObject(hTarget, hBrush);
      Blit(hTarget, hPicture, limits, l, t, W, H, 0, 0, nEffect == 13 ? MERGECOPY : MERGEPAINT);
      ::SelectObject(hTarget, hOld);
      ::DeleteObject(hBrush);
      pState->nProgress += 1;
      return FALSE;
    }
  }
  pState->nProgress += s;
  return FALSE;
}

BOOL IsCommandSwitch(const char* pszArgument, char cLetter) {
  if (pszArgument == nullptr) return FALSE;
  if (*pszArgument == '-' || *pszArgument == '/') pszArgument++;
  return *pszArgument == cLetter;
}

SaverMode ScreenSaverCommandLine(int nArgs, char* const* ppszArgs, HWND* phHost) {
  *phHost = nullptr;
  if (nArgs < 1) return kSaverSettings;
  const char* pszFirst = ppszArgs[0];
  if (IsCommandSwitch(pszFirst, 'c') || IsCommandSwitch(pszFirst, 'C')) return kSaverSettings;
  if (IsCommandSwitch(pszFirst, 's') || IsCommandSwitch(pszFirst, 'S')) return kSaverFullScreen;
  if (IsCommandSwitch(pszFirst, 'p') || IsCommandSwitch(pszFirst, 'P')) {
    if (nArgs < 2) return kSaverNone;
    char* pszEnd = nullptr;
    unsigned long long nHandle = _strtoui64(ppszArgs[1], &pszEnd, 10);
    // Text without digits, or with anything after them, is refused. A plain 0 passes as a null
    // host, which the caller has to check.
    if (pszEnd == ppszArgs[1] || *pszEnd != '\0') return kSaverNone;
    *phHost = reinterpret_cast<HWND>(static_cast<UINT_PTR>(nHandle));
    return kSaverPreview;
  }
  return kSaverNone;
}

// ---------------------------------------------------------------- the show

CSlideWnd::CSlideWnd()
    : m_hWindowDC(nullptr),
      m_rcClient{0, 0, 0, 0},
      m_bInTransition(FALSE),
      m_hPicture(nullptr),
      m_hPictureDC(nullptr),
      m_nPosition(0),
      m_bAutoDelete(TRUE) {}

CSlideWnd::~CSlideWnd() { ReleasePicture(); }

BOOL CSlideWnd::CreateSlideWindow(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParent) {
  static LPCSTR s_lpszClass = nullptr;
  if (s_lpszClass == nullptr) {
    HCURSOR hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_SLIDE_CURSOR));
    s_lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, hCursor, nullptr, nullptr);
  }
  return CreateEx(dwExStyle, s_lpszClass, "", dwStyle, rect, pParent, 0);
}

// Only stores the speed; SetSpeed must follow once the window exists.
void CSlideWnd::LoadPlaylist(TransitionState* pState) {
  m_strFolder = ReadPictureFolder();
  m_strPlaylistPath = PlaylistFilePath();
  PlaylistSettings settings = ReadPlaylist(m_strPlaylistPath, kSaverNameChars);
  m_playlist = settings.items;
  m_nPosition = 0;
  pState->nSpeed = settings.nSpeed;
  pState->nStep = settings.nStep;
  pState->nProgress = 0;
}

// Speed 5 gives a 50 ms interval and speed 9 gives 10; speed 10 comes to 0 and is raised to the
// minimum.
void CSlideWnd::SetSpeed(int nSpeed) {
  // Speeds above 10 would give a negative interval, which the system takes as
  // weeks: the fastest pace is as fast as timers go.
  int nInterval = 100 - 10 * nSpeed;
  if (nInterval < (int)USER_TIMER_MINIMUM) nInterval = USER_TIMER_MINIMUM;
  ::KillTimer(m_hWnd, 1);
  ::SetTimer(m_hWnd, 1, (UINT)nInterval, nullptr);
}

void CSlideWnd::ReleasePicture() {
  // The DC goes first, since a bitmap still selected into a DC cannot be deleted. Clearing the
  // handles lets the destructor call this again after WM_DESTROY without effect.
  if (m_hPictureDC != nullptr) ::DeleteDC(m_hPictureDC);
  if (m_hPicture != nullptr) ::DeleteObject(m_hPicture);
  m_hPictureDC = nullptr;
  m_hPicture = nullptr;
}

void CSlideWnd::Tick() {
  if (m_playlist.empty()) return;
  if (m_bInTransition) {
    if (StepTransition(m_hWindowDC, m_hPictureDC, &m_rcClient, 0, 0, &m_state)) m_bInTransition = FALSE;
    return;
  }
  if (m_nPosition >= m_playlist.size()) m_nPosition = 0;
  ReleasePicture();
  const PlaylistItem& entry = m_playlist[m_nPosition];
  CFile file;
  if (!entry.strFileName.IsEmpty() &&
      file.Open(m_strFolder + entry.strFileName, CFile::modeRead | CFile::shareDenyNone)) {
    // A file that is no readable picture is passed over like a missing one, in
    // silence: a message box here would run its own loop inside the tick and take
    // the activation, and a full-screen saver that loses it closes and deletes
    // itself under the running tick.
    CDib dib;
    if (dib.LoadBmpQuietly(file)) {
      int cx = m_rcClient.right - m_rcClient.left, cy = m_rcClient.bottom - m_rcClient.top;
      m_hPictureDC = ::CreateCompatibleDC(m_hWindowDC);
      // Made from the window's DC, because a new memory DC holds a 1-bit bitmap and would give a
      // monochrome one.
      m_hPicture = ::CreateCompatibleBitmap(m_hWindowDC, cx, cy);
      if (m_hPictureDC != nullptr && m_hPicture != nullptr) {
        ::SelectObject(m_hPictureDC, m_hPicture);
        dib.ApplyPalette(m_hPictureDC, FALSE);
        dib.Paint(m_hPictureDC, 0, 0, cx, cy);
        m_state.nProgress = 0;
        m_state.nEffect = entry.nEffect;
        m_bInTransition = TRUE;
      } else {
        ReleasePicture();
      }
    }
  }
  // Moves on even when the file failed, so a bad entry costs one tick and does not hold up the
  // show.
  m_nPosition++;
}

LRESULT CSlideWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      if (lResult == -1) return lResult;
      LoadPlaylist(&m_state);
      // Held until WM_DESTROY because ticks draw outside WM_PAINT. The DC and the client area must
      // be set before SetSpeed starts the ticks.
      m_hWindowDC = ::GetDC(m_hWnd);
      ::GetClientRect(m_hWnd, &m_rcClient);
      m_bInTransition = FALSE;
      SetSpeed(m_state.nSpeed);
      return lResult;
    }
    case WM_TIMER:
      Tick();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hDC = ::BeginPaint(m_hWnd, &ps);
      ::FillRect(hDC, &m_rcClient, (HBRUSH)::GetStockObject(BLACK_BRUSH));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painting fills the window black itself
    case WM_DESTROY:
      ::KillTimer(m_hWnd, 1);
      ReleasePicture();
      if (m_hWindowDC != nullptr) ::ReleaseDC(m_hWnd, m_hWindowDC);
      m_hWindowDC = nullptr;
      // A Tick after this returns at once and does not touch the released DCs.
      m_playlist.clear();
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSlideWnd::PostNcDestroy() {
  // The object must therefore come from new and not be used once its window is gone, unless
  // m_bAutoDelete was cleared.
  if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------- full screen

CSlideFullScreenWnd::CSlideFullScreenWnd() : m_nFirstMouseX(-1), m_nFirstMouseY(-1) {}

BOOL CSlideFullScreenWnd::CreateFullScreen() {
  RECT rect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return CreateSlideWindow(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, rect, nullptr);
}

LRESULT CSlideFullScreenWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Posted, not sent: closing at once would delete this object while the base WindowProc below
      // still has to run on it.
      PostMessage(WM_CLOSE);
      break;
    case WM_MOUSEMOVE: {
      int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
      // -1, -1 stands for no position yet. Windows can report the pointer when the window appears,
      // so the first position is only remembered: after 300, 200 a repeat does nothing and 301,
      // 200 closes.
      if (m_nFirstMouseX == -1 && m_nFirstMouseY == -1) {
        m_nFirstMouseX = x;
        m_nFirstMouseY = y;
      } else if (x != m_nFirstMouseX || y != m_nFirstMouseY) {
        PostMessage(WM_CLOSE);
      }
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) PostMessage(WM_CLOSE);
      break;
    case WM_ACTIVATEAPP:
      if (!wParam) PostMessage(WM_CLOSE);
      break;
    case WM_NCACTIVATE:
      if (!wParam) return FALSE;
      break;
    case WM_SYSCOMMAND:
      // No second saver, and no closing other than by input.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_SETCURSOR:
      ::SetCursor(nullptr);
      return TRUE;
    // Ends the message loop; the base class still runs afterwards to release the show's resources.
    case WM_DESTROY:
      ::PostQuitMessage(0);
      break;
  }
  return CSlideWnd::WindowProc(message, wParam, lParam);
}
