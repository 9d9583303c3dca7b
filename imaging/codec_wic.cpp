// JPEG and TIFF through the system's imaging component (windowscodecs).
#include <objbase.h>
#include <wincodec.h>

#include <cstring>

#include "internal.h"

namespace imaging {
namespace {

// COM for the length of one call; a thread already in another apartment is used as it is.
struct ComScope {
  HRESULT hr;
  ComScope() : hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

HRESULT Factory(Com<IWICImagingFactory>& factory) {
  return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(&factory));
}

int DepthOf(const WICPixelFormatGUID& f, IWICImagingFactory* factory) {
  if (f == GUID_WICPixelFormatBlackWhite || f == GUID_WICPixelFormat1bppIndexed) return 1;
  if (f == GUID_WICPixelFormat2bppIndexed || f == GUID_WICPixelFormat2bppGray ||
      f == GUID_WICPixelFormat4bppIndexed || f == GUID_WICPixelFormat4bppGray)
    return 4;
  if (f == GUID_WICPixelFormat8bppIndexed || f == GUID_WICPixelFormat8bppGray ||
      f == GUID_WICPixelFormat16bppGray)
    return 8;
  if (f == GUID_WICPixelFormat16bppBGR555 || f == GUID_WICPixelFormat16bppBGR565) return 16;
  if (f == GUID_WICPixelFormat32bppBGRA || f == GUID_WICPixelFormat32bppPBGRA ||
      f == GUID_WICPixelFormat32bppRGBA || f == GUID_WICPixelFormat64bppRGBA)
    return 32;
  (void)factory;
  return 24;
}

int OpenFrame(const std::vector<uint8_t>& file, Com<IWICImagingFactory>& factory, Com<IWICStream>& stream,
              Com<IWICBitmapDecoder>& decoder, Com<IWICBitmapFrameDecode>& frame, FileFacts& facts) {
  if (FAILED(Factory(factory))) return IMG_ERR_NOT_AVAILABLE;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()))))
    return IMG_ERR_NO_MEMORY;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)))
    return IMG_ERR_FORMAT;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format))) return IMG_ERR_FORMAT;
  if (width == 0 || height == 0 || width > UINT(kMaxSide) || height > UINT(kMaxSide) ||
      int64_t(width) * height > kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  facts.width = int(width);
  facts.height = int(height);
  facts.bitsPerPixel = DepthOf(format, factory.p);
  return IMG_SUCCESS;
}

}  // namespace

int WicInfo(const std::vector<uint8_t>& file, FileFacts& facts) {
  ComScope com;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  return OpenFrame(file, factory, stream, decoder, frame, facts);
}

namespace {

// Palette indexes as the frame stores them (1, 2, 4 or 8 bits a pixel, grey or
// indexed), unpacked to one byte a pixel. False when the frame is of another kind.
bool CopyIndexes(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, const FileFacts& facts,
                 Raster& out, int* rc) {
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetPixelFormat(&format))) return false;
  struct Kind {
    const GUID* guid;
    int bits;
    bool grey;
  } const kinds[] = {{&GUID_WICPixelFormatBlackWhite, 1, true},      {&GUID_WICPixelFormat1bppIndexed, 1, false},
                     {&GUID_WICPixelFormat2bppIndexed, 2, false},    {&GUID_WICPixelFormat2bppGray, 2, true},
                     {&GUID_WICPixelFormat4bppIndexed, 4, false},    {&GUID_WICPixelFormat4bppGray, 4, true},
                     {&GUID_WICPixelFormat8bppIndexed, 8, false},    {&GUID_WICPixelFormat8bppGray, 8, true}};
  const Kind* kind = nullptr;
  for (const Kind& k : kinds)
    if (format == *k.guid) kind = &k;
  if (!kind) return false;
  const int levels = 1 << kind->bits;
  std::vector<RGBQUAD> palette;
  if (!kind->grey) {
    Com<IWICPalette> wicPalette;
    UINT count = 0;
    WICColor colors[256];
    if (FAILED(factory->CreatePalette(&wicPalette)) || FAILED(frame->CopyPalette(wicPalette.p)) ||
        FAILED(wicPalette->GetColors(256, colors, &count)) || count == 0)
      return false;  // no usable table: taken as true colour
    for (UINT i = 0; i < count && i < UINT(levels); ++i)
      palette.push_back(RGBQUAD{B(colors[i]), G(colors[i]), R(colors[i]), 0});
  } else {
    for (int i = 0; i < levels; ++i) {
      uint8_t v = uint8_t(i * 255 / (levels - 1));
      palette.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  *rc = out.Allocate(facts.width, facts.height, true);
  if (*rc != IMG_SUCCESS) return true;
  const UINT stride = (UINT(facts.width) * kind->bits + 31) / 32 * 4;
  std::vector<uint8_t> packed;
  try {
    packed.resize(size_t(stride) * facts.height);
  } catch (const std::bad_alloc&) {
    *rc = IMG_ERR_NO_MEMORY;
    return true;
  }
  if (FAILED(frame->CopyPixels(nullptr, stride, UINT(packed.size()), packed.data()))) {
    *rc = IMG_ERR_READ;
    return true;
  }
  const int perByte = 8 / kind->bits;
  for (int y = 0; y < facts.height; ++y) {
    const uint8_t* row = &packed[size_t(stride) * y];
    uint8_t* target = &out.index[size_t(facts.width) * y];
    for (int x = 0; x < facts.width; ++x) {
      int shift = 8 - kind->bits * (x % perByte + 1);
      uint8_t v = uint8_t((row[x / perByte] >> shift) & (levels - 1));
      if (v >= palette.size()) {
        *rc = IMG_ERR_FORMAT;
        return true;
      }
      target[x] = v;
    }
  }
  out.palette = palette;
  out.storedBits = kind->bits;
  *rc = IMG_SUCCESS;
  return true;
}

}  // namespace

int WicDecode(const std::vector<uint8_t>& file, Raster& out, const DecodeOptions& options) {
  ComScope com;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  FileFacts facts;
  int rc = OpenFrame(file, factory, stream, decoder, frame, facts);
  if (rc != IMG_SUCCESS) return rc;
  double dpiX = 0, dpiY = 0;
  if (SUCCEEDED(frame->GetResolution(&dpiX, &dpiY)) && dpiX > 0 && dpiY > 0 && dpiX < 65536 && dpiY < 65536) {
    out.dpiX = int(dpiX + 0.5);
    out.dpiY = int(dpiY + 0.5);
  }
  if (options.keepIndexes && CopyIndexes(factory.p, frame.p, facts, out, &rc)) return rc;
  Com<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.p, &converted)))
    return IMG_ERR_SUBTYPE;
  rc = out.Allocate(facts.width, facts.height, false);
  if (rc != IMG_SUCCESS) return rc;
  const UINT stride = UINT(facts.width) * 4;
  if (FAILED(converted->CopyPixels(nullptr, stride, stride * UINT(facts.height),
                                   reinterpret_cast<BYTE*>(out.argb.data()))))
    return IMG_ERR_READ;
  if (facts.bitsPerPixel == 32 && !options.keepAlpha)
    KeyClearAlpha(out);
  else if (facts.bitsPerPixel != 32)
    for (uint32_t& c : out.argb) c |= 0xFF000000u;
  return IMG_SUCCESS;
}

int WicEncode(const ImgBitmap& bitmap, int format, int qFactor, Writer& out, const EncodeOptions& settings) {
  ComScope com;
  Com<IWICImagingFactory> factory;
  if (FAILED(Factory(factory))) return IMG_ERR_NOT_AVAILABLE;
  Com<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return IMG_ERR_NO_MEMORY;
  Com<IWICBitmapEncoder> encoder;
  const GUID& container = format == IMG_FORMAT_JPEG ? GUID_ContainerFormatJpeg : GUID_ContainerFormatTiff;
  if (FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)))
    return IMG_ERR_NOT_AVAILABLE;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(&frame, &options))) return IMG_ERR_WRITE;
  if (format == IMG_FORMAT_JPEG && options.p) {
    // The quality factor runs from 2 (best) to 255; 0 asks for the usual 90 %.
    PROPBAG2 name{};
    name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = qFactor ? float(255 - qFactor) / 253.0f : 0.9f;
    options->Write(1, &name, &value);  // an encoder without the option keeps its default
  }
  if (format == IMG_FORMAT_TIFF && options.p && settings.tiffCompression) {
    PROPBAG2 name{};
    name.pstrName = const_cast<LPOLESTR>(L"TiffCompressionMethod");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI1;
    value.bVal = BYTE(settings.tiffCompression);
    options->Write(1, &name, &value);
  }
  if (FAILED(frame->Initialize(options.p)) || FAILED(frame->SetSize(UINT(bitmap.Width), UINT(bitmap.Height))))
    return IMG_ERR_WRITE;
  if (settings.dpiX > 0 && settings.dpiY > 0) frame->SetResolution(settings.dpiX, settings.dpiY);
  const int depth = bitmap.BitsPerPixel;
  WICPixelFormatGUID wanted = depth == 1   ? GUID_WICPixelFormat1bppIndexed
                              : depth == 4 ? GUID_WICPixelFormat4bppIndexed
                              : depth == 8 ? GUID_WICPixelFormat8bppIndexed
                              : depth == 32 ? GUID_WICPixelFormat32bppBGRA
                                            : GUID_WICPixelFormat24bppBGR;
  // A black-and-white picture may go out as a bilevel one, without a colour
  // table (its bits turned round when white comes first).
  bool bilevel = false, invertBits = false;
  if (depth == 1 && settings.bilevel) {
    std::vector<RGBQUAD> two = PaletteOf(bitmap);
    auto is = [](const RGBQUAD& q, uint8_t v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
    if (two.size() == 2 && ((is(two[0], 0) && is(two[1], 255)) || (is(two[0], 255) && is(two[1], 0)))) {
      bilevel = true;
      invertBits = is(two[0], 255);
      wanted = GUID_WICPixelFormatBlackWhite;
    }
  }
  WICPixelFormatGUID accepted = wanted;
  if (FAILED(frame->SetPixelFormat(&accepted))) return IMG_ERR_WRITE;
  // An encoder that cannot take our layout is fed 24-bit rows.
  ImgBitmap wide{};
  const ImgBitmap* source = &bitmap;
  if (accepted != wanted) {
    accepted = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&accepted)) || accepted != GUID_WICPixelFormat24bppBGR)
      return IMG_ERR_NOT_AVAILABLE;
    Raster raster;
    int rc = RasterFromBitmap(bitmap, raster);
    if (rc == IMG_SUCCESS) rc = BitmapFromRaster(raster, 24, &wide);
    if (rc != IMG_SUCCESS) return rc;
    source = &wide;
  }
  int rc = IMG_SUCCESS;
  if (source->BitsPerPixel <= 8 && !(bilevel && source == &bitmap)) {
    std::vector<RGBQUAD> palette = PaletteOf(*source);
    std::vector<WICColor> colors;
    for (const RGBQUAD& q : palette)
      colors.push_back(0xFF000000u | (UINT(q.rgbRed) << 16) | (UINT(q.rgbGreen) << 8) | q.rgbBlue);
    Com<IWICPalette> wicPalette;
    if (FAILED(factory->CreatePalette(&wicPalette)) ||
        FAILED(wicPalette->InitializeCustom(colors.data(), UINT(colors.size()))) ||
        FAILED(frame->SetPalette(wicPalette.p)))
      rc = IMG_ERR_WRITE;
  }
  // All rows in one call, top row first: some encoders take nothing else.
  const bool anyAlpha = AnyAlpha(*source);
  const size_t stride = size_t(source->BytesPerLine);
  std::vector<uint8_t> rows(stride * size_t(source->Height));
  for (int y = 0; y < source->Height; ++y) {
    int stored = source->Height - 1 - y;
    if (source->BitsPerPixel == 32)
      AlphaRowForSave(*source, stored, anyAlpha, &rows[stride * y]);
    else
      std::memcpy(&rows[stride * y], RowOf(*source, stored), stride);
    if (bilevel && invertBits && source == &bitmap)
      for (size_t i = 0; i < stride; ++i) rows[stride * y + i] = uint8_t(~rows[stride * y + i]);
  }
  if (rc == IMG_SUCCESS &&
      FAILED(frame->WritePixels(UINT(source->Height), UINT(stride), UINT(rows.size()), rows.data())))
    rc = IMG_ERR_WRITE;
  if (wide.Pixels) ImgFreeBitmap(&wide);
  if (rc != IMG_SUCCESS) return rc;
  if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return IMG_ERR_WRITE;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.p, &memory))) return IMG_ERR_WRITE;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return IMG_ERR_WRITE;
  const void* bytes = GlobalLock(memory);
  if (!bytes) return IMG_ERR_NO_MEMORY;
  out.Put(bytes, size_t(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return IMG_SUCCESS;
}

}  // namespace imaging
