// Dialog data exchange and validation. A value the user typed that does not parse
// or lies outside its range is reported with the framework's standard message and
// the control gets the focus back with its text selected.
#include <float.h>
#include <stdlib.h>
#include <errno.h>

#include "wnd/fwapp.h"

// One CDataExchange carries a single pass between a dialog's controls and its variables, with
// m_bSaveAndValidate choosing the direction: TRUE reads the controls, FALSE fills them. The DDX
// functions look up their control through PrepareCtrl or PrepareEditCtrl, which also record it as
// the last control. DDV functions check values while saving, and a failure shows a message and
// ends in Fail, which uses that record and throws. A DDV call must therefore directly follow the
// DDX call for its control. A control that the dialog lacks is skipped and its variable keeps its
// value.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr), m_bEditLastControl(FALSE) {}

// The control is recorded even when it is not found, so a later Fail cannot put the focus on the
// control before it.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  m_hWndLastControl = hWndCtrl;
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWndCtrl = PrepareCtrl(nIDC);
  // Must come after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return hWndCtrl;
}

// Leaves by exception, so no later exchange in the same pass runs. Variables stored before the
// failure keep their new values.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
    ::SetFocus(m_hWndLastControl);
    // Start 0 and end -1 select the whole text, so the user's next key replaces it.
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

namespace {

CString ControlText(HWND hWndCtrl) {
  CString str;
  int nLen = ::GetWindowTextLengthA(hWndCtrl);
  ::GetWindowTextA(hWndCtrl, str.GetBuffer(nLen + 1), nLen + 1);
  // Without a length, ReleaseBuffer measures up to the terminator. The length reported beforehand
  // can be larger than the text really copied.
  str.ReleaseBuffer();
  return str;
}

// True for an empty string too, which is how the parsers accept a number that ends exactly at the
// end of the text.
bool IsBlank(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return *p == '\0';
}

// Whole-text numbers: leading and trailing blanks are allowed, nothing else.
bool ParseSigned(const char* psz, long long minVal, long long maxVal, long long* pValue) {
  while (*psz == ' ' || *psz == '\t') psz++;
  // An empty or blank field is an error, not zero.
  if (*psz == '\0') return false;
  char* pEnd = nullptr;
  errno = 0;
  long long value = strtoll(psz, &pEnd, 10);
  // Every way to fail is tested before *pValue is written: no digits, overflow of long long,
  // trailing characters such as the "x" in "12x", and the caller's limits.
  if (pEnd == psz || errno == ERANGE || !IsBlank(pEnd) || value < minVal || value > maxVal) return false;
  *pValue = value;
  return true;
}

bool ParseUnsigned(const char* psz, unsigned long long maxVal, unsigned long long* pValue) {
  while (*psz == ' ' || *psz == '\t') psz++;
  // strtoull would accept "-1" and wrap it to a huge value. Since a digit must come first, "+5" is
  // refused too, and the check for an empty conversion is not needed below.
  if (*psz < '0' || *psz > '9') return false;  // no sign: "-1" is not a positive integer
  char* pEnd = nullptr;
  errno = 0;
  unsigned long long value = strtoull(psz, &pEnd, 10);
  if (errno == ERANGE || !IsBlank(pEnd) || value > maxVal) return false;
  *pValue = value;
  return true;
}

bool ParseReal(const char* psz, double* pValue) {
  while (*psz == ' ' || *psz == '\t') psz++;
  if (*psz == '\0') return false;
  char* pEnd = nullptr;
  double value = strtod(psz, &pEnd);
  // value != value is true only for a NaN, which strtod accepts as text and no range check could
  // place.
  if (pEnd == psz || !IsBlank(pEnd) || value != value) return false;
  *pValue = value;
  return true;
}

// Marked noreturn because Fail always throws; the callers rely on it and go on as if the parse had
// succeeded. The message has to come first, as nothing after Fail would run.
[[noreturn]] void FailWith(CDataExchange* pDX, UINT nIDPrompt) {
  AfxMessageBox(nIDPrompt, MB_ICONEXCLAMATION, nIDPrompt);
  pDX->Fail();
}

// The value is parsed as long long and checked against the limits of T, so the cast back cannot
// lose anything. On a parse error the variable is left untouched.
template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal, UINT nIDPrompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    long long parsed = 0;
    if (!ParseSigned(ControlText(hWndCtrl), minVal, maxVal, &parsed)) FailWith(pDX, nIDPrompt);
    value = (T)parsed;
  } else {
    // Ample room: the longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char szBuf[32];
    wsprintfA(szBuf, "%ld", (long)value);
    ::SetWindowTextA(hWndCtrl, szBuf);
  }
}

// Works like TextSigned, but with no lower limit to pass, because ParseUnsigned already refuses a
// sign.
template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long maxVal, UINT nIDPrompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    unsigned long long parsed = 0;
    if (!ParseUnsigned(ControlText(hWndCtrl), maxVal, &parsed)) FailWith(pDX, nIDPrompt);
    value = (T)parsed;
  } else {
    char szBuf[32];
    wsprintfA(szBuf, "%lu", (unsigned long)value);
    ::SetWindowTextA(hWndCtrl, szBuf);
  }
}

void TextReal(CDataExchange* pDX, int nIDC, double& value, int nDigits) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    // ParseReal writes to value only on success, so a rejected entry leaves the caller's number
    // alone.
    if (!ParseReal(ControlText(hWndCtrl), &value)) FailWith(pDX, IDP_FW_PARSE_REAL);
  } else {
    CString str;
    // The %g form drops trailing zeros and turns to an exponent for very large or small numbers;
    // nDigits counts significant digits, not decimals.
    str.Format("%.*g", nDigits, value);
    ::SetWindowTextA(hWndCtrl, str);
  }
}

// The limits go into the prompt as text, so one function serves whole and real numbers alike.
void FailRange(CDataExchange* pDX, UINT nIDPrompt, LPCSTR lpszMin, LPCSTR lpszMax) {
  CString prompt;
  AfxFormatString2(prompt, nIDPrompt, lpszMin, lpszMax);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, nIDPrompt);
  pDX->Fail();
}

void CheckSignedRange(CDataExchange* pDX, long long value, long long minVal, long long maxVal) {
  // Both limits are included. While filling the controls nothing is checked, so a variable outside
  // its range is still shown without a message.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString strMin, strMax;
  strMin.Format("%lld", minVal);
  strMax.Format("%lld", maxVal);
  FailRange(pDX, IDP_FW_PARSE_INT_RANGE, strMin, strMax);
}

void CheckUnsignedRange(CDataExchange* pDX, unsigned long long value, unsigned long long minVal,
                        unsigned long long maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString strMin, strMax;
  strMin.Format("%llu", minVal);
  strMax.Format("%llu", maxVal);
  FailRange(pDX, IDP_FW_PARSE_INT_RANGE, strMin, strMax);
}

void CheckRealRange(CDataExchange* pDX, double value, double minVal, double maxVal, int nDigits) {
  // Written as a test for being inside the range, so that a NaN, for which both comparisons are
  // false, is reported as an error.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString strMin, strMax;
  strMin.Format("%.*g", nDigits, minVal);
  strMax.Format("%.*g", nDigits, maxVal);
  FailRange(pDX, IDP_FW_PARSE_REAL_RANGE, strMin, strMax);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  TextSigned(pDX, nIDC, value, INT_MIN, INT_MAX, IDP_FW_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  TextSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX, IDP_FW_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
  // Text such as "40000" parses but exceeds SHRT_MAX, 32767, so it gets the same message as text
  // that is no number.
  TextSigned(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, IDP_FW_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  TextUnsigned(pDX, nIDC, value, UINT_MAX, IDP_FW_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) {
  TextUnsigned(pDX, nIDC, value, 0xFFFFFFFFu, IDP_FW_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  // Read as a number from 0 to 255, not as a character.
  TextUnsigned(pDX, nIDC, value, 255, IDP_FW_PARSE_BYTE);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  // The double starts from value, so it can be displayed, and value stays the same if the control
  // is missing. FLT_DIG keeps the display to digits a float can hold: 0.1f shows as 0.1, not
  // 0.100000001490116.
  double d = value;
  TextReal(pDX, nIDC, d, FLT_DIG);
  if (pDX->m_bSaveAndValidate) {
    // A number beyond what a float holds is as wrong as one that does not parse.
    if (d > FLT_MAX || d < -FLT_MAX) FailWith(pDX, IDP_FW_PARSE_REAL);
    value = (float)d;
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

// Any text is accepted here; a limit on its length comes from DDV_MaxChars.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    value = ControlText(hWndCtrl);
  else
    ::SetWindowTextA(hWndCtrl, value);
}

// The values are 0 for unchecked, 1 for checked and 2 for the third state. Any other value in the
// variable is shown as unchecked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = (int)::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0);
  } else {
    ::SendMessageA(hWndCtrl, BM_SETCHECK, (value >= 0 && value <= 2) ? value : 0, 0);
  }
}

// The variable holds the zero-based position of the checked button within its group, and nIDC must
// name the group's first button. With three buttons, value 1 checks the second and clears the
// other two.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  // Stays -1 if no button is checked; filling the controls with -1 clears them all.
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from nIDC to the next control that starts a group.
  int iButton = 0;
  for (HWND hWnd = hWndCtrl; hWnd != nullptr; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
    // The first control normally has WS_GROUP itself, so it is exempt; otherwise the loop would
    // end before it began.
    if (hWnd != hWndCtrl && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_GROUP)) break;
    // Other controls between the buttons, such as labels, are passed over and do not use up an
    // index.
    if (::SendMessageA(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED) value = iButton;
      } else {
        ::SendMessageA(hWnd, BM_SETCHECK, iButton == value, 0);
      }
      iButton++;
    }
  }
}

// With no selection the index is LB_ERR, -1, and writing -1 back clears the selection, so the two
// directions match.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0);
  else
    ::SendMessageA(hWndCtrl, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessageA(hWndCtrl, CB_GETCURSEL, 0, 0);
  else
    ::SendMessageA(hWndCtrl, CB_SETCURSEL, (WPARAM)index, 0);
}

// When filling, LB_SELECTSTRING matches the start of an item regardless of case, so "Red" may
// select "Redwood"; DDX_LBStringExact avoids that.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    int nIndex = (int)::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0);
    // Emptied first, so that a list with no selection yields an empty string instead of the old
    // value.
    value.Empty();
    if (nIndex != LB_ERR) {
      int nLen = (int)::SendMessageA(hWndCtrl, LB_GETTEXTLEN, nIndex, 0);
      ::SendMessageA(hWndCtrl, LB_GETTEXT, nIndex, (LPARAM)value.GetBuffer(nLen + 1));
      value.ReleaseBuffer();
    }
  } else {
    ::SendMessageA(hWndCtrl, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value);
  }
}

void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
    return;
  }
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  // If no item matches, the result is LB_ERR, -1, and passing it to LB_SETCURSEL removes the
  // selection.
  int nIndex = (int)::SendMessageA(hWndCtrl, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)value);
  ::SendMessageA(hWndCtrl, LB_SETCURSEL, (WPARAM)nIndex, 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    // Reads the combo's own text, so something typed that is not in the list is saved as well.
    value = ControlText(hWndCtrl);
  } else if (::SendMessageA(hWndCtrl, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == CB_ERR) {
    ::SetWindowTextA(hWndCtrl, value);  // an editable combo shows a text that is not in its list
  }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
    return;
  }
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  // The whole item must match, though case does not matter. Without a match the text itself is
  // set, as in DDX_CBString.
  int nIndex = (int)::SendMessageA(hWndCtrl, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)value);
  if (nIndex != CB_ERR)
    ::SendMessageA(hWndCtrl, CB_SETCURSEL, (WPARAM)nIndex, 0);
  else
    ::SetWindowTextA(hWndCtrl, value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    value = ::GetScrollPos(hWndCtrl, SB_CTL);
  else
    ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    value = (int)::SendMessageA(hWndCtrl, TBM_GETPOS, 0, 0);
  else
    ::SendMessageA(hWndCtrl, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Connects the object only once. Later passes find a window already attached and return without
  // changing the recorded last control.
  if (rControl.m_hWnd != nullptr) return;
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl != nullptr) rControl.SubclassWindow(hWndCtrl);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  CheckSignedRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  CheckSignedRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  CheckUnsignedRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckUnsignedRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  CheckUnsignedRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  // The floats widen to double without loss, and FLT_DIG keeps the limits in the message short.
  CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}

// Works in both directions: while filling, it limits what can be typed in the edit control
// prepared last; while saving, it checks the length. It must follow the DDX_Text call for the same
// control, or the limit lands on another one.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_hWndLastControl != nullptr && pDX->m_bEditLastControl)
      ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, nChars, 0);
    return;
  }
  // A text of exactly nChars characters is still accepted.
  if (value.GetLength() <= nChars) return;
  CString strCount, prompt;
  strCount.Format("%d", nChars);
  AfxFormatString1(prompt, IDP_FW_PARSE_STRING_SIZE, strCount);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, IDP_FW_PARSE_STRING_SIZE);
  pDX->Fail();
}
