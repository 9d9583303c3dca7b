// The card picture composed for the screen from the card model's separate
// layers: background canvas, stamp with its mask, frame with its mask, photo.
#pragma once
#include <windows.h>

#include "card.h"

// Compose the card and draw it at the top left of dc; one member per photo depth.
void ComposeScreen24(HWND window, HDC dc, CardRecord* card);
void ComposeScreen8(HWND window, HDC dc, CardRecord* card);
void ComposeScreen1(HWND window, HDC dc, CardRecord* card);
// The card as a packed 24-bit DIB (header, then rows bottom first), without
// text fields or placeholder; 0 when a layer is missing or damaged.
HGLOBAL ComposePrint24(CardRecord* card);
HGLOBAL ComposePrint8(CardRecord* card);
HGLOBAL ComposePrint1(CardRecord* card);
// The card's bare 24-bit rows, bottom first, with the text fields burnt in,
// each in its own solid colour; 0 when a layer is missing or damaged.
HGLOBAL ComposeMail24(CardRecord* card);
HGLOBAL ComposeMail8(CardRecord* card);
HGLOBAL ComposeMail1(CardRecord* card);

// A BITMAPINFOHEADER, followed for 1 and 8 bits by a black-white or grey table;
// the header block must have room for 40 + 1024 bytes when the depth may be 8.
void FillDibHeader(BITMAPINFOHEADER* header, int width, int height, int bitsPerPixel, HPALETTE unused);
// The pixel bytes of an 8-bit bitmap resource in a new block the caller owns.
HGLOBAL LoadResourceMask(int resourceId, ImageDesc* desc);
// The stamp mask resource for a stamp's rectangle: 200 wider than high, else 201.
int StampMaskResourceFor(const RECT& stampRect);
void InvertCornerHandles(HDC dc, const RECT* rect);
