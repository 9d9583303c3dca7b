/*
 * Draws the cells of a picture list box and finds or makes the thumbnail each one shows. DrawItem
 * paints the card and caption, asks the parent window, as a CGalleryOwner, for the item's path and
 * category, and passes both to FindPreview. A bitmap block that comes back is painted directly;
 * without one, DrawItem opens the picture named by the path, which FindPreview may have changed.
 * MakeImportPreview writes a preview file when the Import category has none yet. The parent has to
 * implement CGalleryOwner, or the cells stay without pictures.
 */
#include "gallerylist.h"

#include <memory>

#include "appcore.h"
#include "dib.h"
#include "drawimage.h"
#include "imaging.h"
#include "skin.h"

namespace {

constexpr int kThumb = 80;
constexpr int kShadingPattern = 244;
constexpr COLORREF kCellGrey = RGB(192, 192, 192), kSelectedBlue = RGB(0, 0, 255), kShadow = RGB(128, 128, 128),
                   kSelectedCaption = RGB(255, 0, 0);

BOOL FileExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

CString ImportPreviewFolder() {
  CDtpAppCore* pCore = dynamic_cast<CDtpAppCore*>(AfxGetApp());
  return pCore != nullptr ? pCore->m_strImportPreviewDir : CString();
}

// Width and height of a packed DIB (0 for a block that is none).
SIZE DibSize(HGLOBAL hDib) {
  SIZE size = {0, 0};
  SkinPictureSize(hDib, &size);
  return size;
}

// The thumbnail of an item: a preview bitmap when one is found (the item's
// path then names it), else NULL with the path the picture is opened from.
HGLOBAL FindPreview(const CString& category, CString& path) {
  CString preview = GalleryPreviewName(path);
  if (category.CompareNoCase("Import") == 0) {
    // Folder and name are joined as they stand, so the folder must end in a backslash. With no
    // CDtpAppCore running the folder is empty and the preview is looked for in the current
    // directory.
    preview = ImportPreviewFolder() + FileNamePart(preview);
    if (!FileExists(preview)) MakeImportPreview(path, preview);
    HGLOBAL hDib = LoadDibFile(preview);
    // The path changes only on success, so a preview that cannot be made or read leaves the
    // original picture to be opened.
    if (hDib != nullptr) path = preview;
    return hDib;
  }
  HGLOBAL hDib = TryLoadPackBitmap(preview);
  if (hDib != nullptr) {
    path = preview;
    return hDib;
  }
  // The pack was tried first; now comes the preview name as given, then the same name with
  // g_strLibsDir in front. If a file is found but does not load, NULL is returned and path still
  // names that file.
  if (!FileExists(preview)) preview = g_strLibsDir + preview;
  if (FileExists(preview)) {
    hDib = LoadDibFile(preview);
    path = preview;
    return hDib;
  }
  if (!FileExists(path)) path = g_strLibsDir + FileNamePart(path);
  return nullptr;
}

}  // namespace

CString GalleryPreviewName(const CString& path) {
  CString upper = path;
  upper.MakeUpper();
  // The first dot of the file name: a dot in a folder name is no extension.
  int nameStart = upper.ReverseFind('\\') + 1;
  // Only the part after the last backslash is searched: C:\A.B\ROSE.V2.PCX gives C:\A.B\ROSE.BMP.
  // Without a backslash ReverseFind returns -1 and the name starts at 0.
  int dot = upper.Mid(nameStart).Find('.');
  if (dot >= 0) upper = upper.Left(nameStart + dot);
  return upper + ".BMP";
}

BOOL MakeImportPreview(LPCSTR lpszPicture, LPCSTR lpszPreview) {
  ImgFileInfo info = {};
  if (ImgGetFileInfo(lpszPicture, &info, 0, nullptr) != IMG_SUCCESS) return FALSE;
  if (info.Format == IMG_FORMAT_GIF || info.Width <= 0 || info.Height <= 0) return FALSE;
  const int bits = info.BitsPerPixel < 8 ? info.BitsPerPixel : 8;
  ImgSetDisplayMode(130, 130);
  ImgBitmap bitmap = {};
  if (ImgInitBitmap(&bitmap, info.Width, info.Height, bits) != IMG_SUCCESS) return FALSE;
  HCURSOR oldCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  BOOL made = FALSE;
  if (ImgLoadFile(lpszPicture, &bitmap, bits, IMG_ORDER_BGR, nullptr) == IMG_SUCCESS) {
    int width, height;
    // The longer side becomes 80 and the other follows: 400 x 300 gives 80 x 60. For 1000 x 5
    // MulDiv rounds 0.4 down to 0, which the checks below raise to 1.
    if (info.Width > info.Height) {
      width = kThumb;
      height = MulDiv(kThumb, info.Height, info.Width);
    } else {
      width = MulDiv(kThumb, info.Width, info.Height);
      height = kThumb;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    made = ImgResize(&bitmap, width, height, IMG_RESIZE_SMOOTH) == IMG_SUCCESS &&
           ImgSaveFile(lpszPreview, &bitmap, IMG_FORMAT_BMP, 8, 0, 0) == IMG_SUCCESS;
  }
  SetCursor(oldCursor);
  ImgFreeBitmap(&bitmap);
  return made;
}

CGalleryList::~CGalleryList() {
  if (m_hWnd != nullptr) DestroyWindow();
}

void CGalleryList::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  // An empty list box sends itemID -1 for its focus; there is no cell to paint.
  if (lpDis->itemID == (UINT)-1) return;
  HDC hDC = lpDis->hDC;
  const BOOL selected = (lpDis->itemState & ODS_SELECTED) != 0;
  RECT r = lpDis->rcItem;

  // The cell: grey ground, a white card, and the picture's square, blue when
  // chosen, with a shadow on its right and lower edges.
  HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(LTGRAY_BRUSH));
  Rectangle(hDC, r.left, r.top, r.right + 1, r.bottom + 1);
  InflateRect(&r, -2, -2);
  SelectObject(hDC, GetStockObject(WHITE_BRUSH));
  SelectObject(hDC, GetStockObject(BLACK_PEN));
  Rectangle(hDC, r.left, r.top, r.right, r.bottom);
  RECT q = r;
  InflateRect(&q, -3, -3);
  HBRUSH square = CreateSolidBrush(selected ? kSelectedBlue : kCellGrey);
  SelectObject(hDC, GetStockObject(NULL_PEN));
  SelectObject(hDC, square);
  Rectangle(hDC, q.left, q.top, q.right + 1, q.bottom + 1);
  HPEN shadow = CreatePen(PS_SOLID, 0, kShadow);
  SelectObject(hDC, shadow);
  for (int grow = 0; grow <= 1; grow++) {
    MoveToEx(hDC, q.right + grow, q.top - grow, nullptr);
    LineTo(hDC, q.right + grow, q.bottom + grow);
    LineTo(hDC, q.left - grow - 1, q.bottom + grow);
  }
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  DeleteObject(shadow);
  DeleteObject(square);

  InflateRect(&r, -3, -3);
  RECT t;
  // In a cell 100 wide starting at 0, r now runs from 5 to 95, so the thumbnail takes 10 to 90.
  t.left = r.left + (r.right - r.left - kThumb) / 2;
  t.top = r.top + 2;
  t.right = t.left + kThumb;
  t.bottom = t.top + kThumb;

  CString caption;
  GetText((int)lpDis->itemID, caption);
  UINT oldAlign = SetTextAlign(hDC, TA_CENTER);
  int oldMode = SetBkMode(hDC, TRANSPARENT);
  COLORREF oldColour = selected ? SetTextColor(hDC, kSelectedCaption) : GetTextColor(hDC);
  TextOutA(hDC, (t.left + t.right) / 2, t.bottom, caption, caption.GetLength());
  SetTextAlign(hDC, oldAlign);
  SetBkMode(hDC, oldMode);
  SetTextColor(hDC, oldColour);

  // Two saved states: inner is restored once the thumbnail is painted, which takes back the
  // mapping mode before the shading, and outer at the end or on the early return.
  const int outer = SaveDC(hDC);
  const int inner = SaveDC(hDC);
  InflateRect(&t, -1, -1);
  FillRect(hDC, &t, (HBRUSH)GetStockObject(WHITE_BRUSH));

  CGalleryOwner* pOwner = dynamic_cast<CGalleryOwner*>(GetParent());
  if (pOwner == nullptr) {
    RestoreDC(hDC, outer);
    return;
  }
  CString path;
  HGLOBAL hDib = nullptr;
  if (pOwner->GalleryItemPath((int)lpDis->itemID, path)) hDib = FindPreview(pOwner->GalleryCategory(), path);

  HPALETTE hPalette = SkinPalette();
  HPALETTE hOldPalette = nullptr;
  if (hPalette != nullptr) {
    hOldPalette = SelectPalette(hDC, hPalette, ::GetActiveWindow() != m_hWnd);
    RealizePalette(hDC);
  }
  std::unique_ptr<CDrawImage> picture;
  BOOL drawn = TRUE;
  if (hDib == nullptr) {
    if (!path.IsEmpty()) picture.reset(new CDrawImage(&t, path, 0, FALSE, 0, FALSE));
    if (picture == nullptr || picture->m_pImage == nullptr) {
      picture.reset();
      drawn = FALSE;
      RestoreDC(hDC, inner);
    }
  }
  if (drawn) {
    SetMapMode(hDC, MM_ANISOTROPIC);
    const BOOL fill = pOwner->GalleryFillsThumbnails();
    CDC dc;
    dc.Attach(hDC);
    if (picture != nullptr) {
      RECT target = t;
      picture->DrawPreview(&dc, &target, fill, kAlignCentre);
    } else {
      SIZE size = DibSize(hDib);
      RECT source = {0, 0, size.cx, size.cy};
      RECT target = t;
      // Own size, centred, then one pixel in on each side: in a 78 x 78 square at 0,0 a 60 x 40
      // bitmap is first placed at 9,19 to 69,59 and then painted into 10,20 to 68,58.
      if (!fill) {
        target.left = t.left + (t.right - t.left) / 2 - size.cx / 2;
        target.top = t.top + (t.bottom - t.top) / 2 - size.cy / 2;
        target.right = target.left + size.cx;
        target.bottom = target.top + size.cy;
        InflateRect(&target, -1, -1);
      }
      DibPaint(hDC, &target, hDib, &source, hPalette);
    }
    // Detached before dc goes out of scope, because the CDC destructor would delete a DC that
    // belongs to the list box.
    dc.Detach();
    RestoreDC(hDC, inner);
  }

  if (pOwner->GalleryShading()) {
    // White dots of the shading pattern lighten the thumbnail.
    HBITMAP pattern = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kShadingPattern));
    HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : nullptr;
    HDC memory = brush != nullptr ? CreateCompatibleDC(hDC) : nullptr;
    const int w = t.right - t.left, h = t.bottom - t.top;
    HBITMAP dots = memory != nullptr ? CreateCompatibleBitmap(hDC, w, h) : nullptr;
    if (dots != nullptr) {
      HGDIOBJ oldBitmap = SelectObject(memory, dots);
      RECT all = {0, 0, w, h};
      // A monochrome pattern brush takes the text colour for its 0 bits and the background colour
      // for its 1 bits. SRCPAINT then ORs: black leaves the thumbnail's pixel as it is, white
      // turns it white.
      SetTextColor(memory, RGB(0, 0, 0));
      SetBkColor(memory, RGB(255, 255, 255));
      FillRect(memory, &all, brush);
      BitBlt(hDC, t.left, t.top, w, h, memory, 0, 0, SRCPAINT);
      SelectObject(memory, oldBitmap);
      DeleteObject(dots);
    }
    if (memory != nullptr) DeleteDC(memory);
    if (brush != nullptr) DeleteObject(brush);
    if (pattern != nullptr) DeleteObject(pattern);
  }

  picture.reset();
  if (hPalette != nullptr) SelectPalette(hDC, hOldPalette, TRUE);
  if (hDib != nullptr) GlobalFree(hDib);
  RestoreDC(hDC, outer);
}
