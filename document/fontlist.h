// The font families the dialogs offer: the TrueType faces installed for the
// display, in name order, each with the sizes it can be shown in. The main
// frame builds one list when it is created; every dialog that chooses a font
// fills its face and size combo boxes from it.
#pragma once

#include "framework.h"

static_assert(sizeof(LOGFONTA) == 60, "a size keeps the 60-byte ANSI LOGFONT");

// Where the families come from: the display's fonts in the program, a table in
// the tests. Both calls follow EnumFontFamilies: NULL enumerates one entry per
// family, a name enumerates that family's styles; the result is the last
// callback's (0 when the enumeration failed).
class CFontEnumerator {
 public:
  virtual ~CFontEnumerator() = default;
  virtual int EnumFamilies(LPCSTR lpszFamily, FONTENUMPROCA lpProc, LPARAM lParam) = 0;
  // Vertical pixels per inch, for turning a raster style's height into points.
  virtual int PixelsPerInch() = 0;
};

// The fonts of the "DISPLAY" information context.
class CDisplayFontEnumerator : public CFontEnumerator {
 public:
  CDisplayFontEnumerator();
  ~CDisplayFontEnumerator() override;
  CDisplayFontEnumerator(const CDisplayFontEnumerator&) = delete;
  CDisplayFontEnumerator& operator=(const CDisplayFontEnumerator&) = delete;

  BOOL IsOpen() const { return m_hIC != nullptr; }
  int EnumFamilies(LPCSTR lpszFamily, FONTENUMPROCA lpProc, LPARAM lParam) override;
  int PixelsPerInch() override;

 private:
  HDC m_hIC;
};

// One size of a face: the LOGFONT that shows it and the size in points.
class CFontSize : public CObject {
  DECLARE_DYNAMIC(CFontSize)
 public:
  CFontSize(const LOGFONTA& lf, int nSize) : m_lf(lf), m_nSize(nSize) {}

  LOGFONTA m_lf;
  int m_nSize;
};

// One face: its name, type (always TrueType), character set and sizes in
// ascending order.
class CFontFace : public CObject {
  DECLARE_DYNAMIC(CFontFace)
 public:
  CFontFace(LPCSTR lpszName, BYTE nCharSet);
  ~CFontFace() override;  // deletes the sizes

  int GetSizeCount() const { return m_sizes.GetSize(); }
  CFontSize* GetSize(int nIndex) const { return static_cast<CFontSize*>(m_sizes.GetAt(nIndex)); }
  // The size of that many points, or NULL.
  CFontSize* FindSize(int nSize) const;

  char m_szName[LF_FACESIZE];
  int m_nFontType;
  BYTE m_nCharSet;
  CObArray m_sizes;  // of CFontSize
};

// The faces in name order.
class CFontList : public CObArray {
  DECLARE_DYNAMIC(CFontList)
 public:
  // Built from the display's fonts.
  CFontList();
  // Built from the given fonts (the tests' tables).
  explicit CFontList(CFontEnumerator& fonts);
  ~CFontList() override;  // deletes every face and size
  CFontList(const CFontList&) = delete;
  CFontList& operator=(const CFontList&) = delete;

  CFontFace* GetFace(int nIndex) const { return static_cast<CFontFace*>(GetAt(nIndex)); }
  // The face of that name, or NULL.
  CFontFace* FindFace(LPCSTR lpszName) const;

  // Every face's name in list order; only Big5 faces when bBig5Only.
  void FillFaceCombo(CComboBox* pFaceCombo, BOOL bBig5Only);
  // The selected face's sizes, the entry selected that is the last size not
  // above the size combo's current number (else the first); the face name,
  // character set, output precision and pitch and family go into *pLogFont.
  // Nothing when no face is selected.
  void FillSizeCombo(CComboBox* pFaceCombo, CComboBox* pSizeCombo, LOGFONTA* pLogFont);
  // The LOGFONT height of the selected face at the size combo's number; *pHeight
  // is left alone when the face has no such size.
  void GetSelectedHeight(CComboBox* pFaceCombo, CComboBox* pSizeCombo, int* pHeight);

  // The sizes a scalable style offers, in points.
  static const int kStandardSizes[19];

 protected:
  void Build(CFontEnumerator& fonts);

 private:
  CFontFace* SelectedFace(CComboBox* pFaceCombo) const;
  static int CALLBACK AddFamily(const LOGFONTA* lpLogFont, const TEXTMETRICA* lpMetric, DWORD nFontType,
                                LPARAM lParam);
  static int CALLBACK AddStyle(const LOGFONTA* lpLogFont, const TEXTMETRICA* lpMetric, DWORD nFontType,
                               LPARAM lParam);
};

// The editor's shared font family list, which its dialogs list faces from. It
// is open for the main frame's life and built at the first AppFontList() call
// in that time, the first dialog that lists fonts: enumerating every font
// family at start-up held up the first paint. NULL before that and once closed.
extern CFontList* g_pFontList;
CFontList* AppFontList();
void OpenAppFontList();
// Deletes the list.
void CloseAppFontList();
