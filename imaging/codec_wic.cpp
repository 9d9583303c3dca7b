// JPEG and TIFF through the system's imaging component (windowscodecs).
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "internal.h"

namespace imaging {
namespace {

// Bytes of rows handed to an encoder at a time.
constexpr size_t kStripBytes = 1 << 20;

template <class T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() { Reset(); }
  void Reset() {
    if (p) p->Release();
    p = nullptr;
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

HRESULT Factory(Com<IWICImagingFactory>& factory) {
  return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(&factory));
}

// The factory made the first time it is needed: a JPEG or TIFF picture of
// true colour is read or written without it, and each object made by class
// costs the system a look-up of its registration.
IWICImagingFactory* FactoryOnce(Com<IWICImagingFactory>& factory) {
  if (!factory.p && FAILED(Factory(factory))) factory.Reset();
  return factory.p;
}

int DepthOf(const WICPixelFormatGUID& f) {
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
  return 24;
}

// Frames of palette indexes: their bits a pixel, and whether the table is grey levels.
struct IndexKind {
  const GUID* guid;
  int bits;
  bool grey;
};
const IndexKind kIndexKinds[] = {
    {&GUID_WICPixelFormatBlackWhite, 1, true},   {&GUID_WICPixelFormat1bppIndexed, 1, false},
    {&GUID_WICPixelFormat2bppIndexed, 2, false}, {&GUID_WICPixelFormat2bppGray, 2, true},
    {&GUID_WICPixelFormat4bppIndexed, 4, false}, {&GUID_WICPixelFormat4bppGray, 4, true},
    {&GUID_WICPixelFormat8bppIndexed, 8, false}, {&GUID_WICPixelFormat8bppGray, 8, true}};

}  // namespace

struct WicPicture::Parts {
  Com<IWICImagingFactory> factory;
  Com<IWICStream> memory;  // over a file held in memory
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICFormatConverter> converter;  // made at the first converted copy
  FileFacts facts;
  int dpiX = 0, dpiY = 0;
  int indexBits = 0;
  std::vector<RGBQUAD> palette;
  bool bgr = false;

  // A file that begins as a TIFF or JPEG file goes to that decoder straight
  // away, made by its class (asking the factory for a container's decoder
  // walks the whole list of decoders); any other is matched against every
  // decoder the component has.
  HRESULT OpenDecoder(IStream* stream) {
    static const struct {
      uint8_t signature[4];
      size_t length;
      const CLSID* decoder;
    } kKnown[] = {{{'I', 'I', 42, 0}, 4, &CLSID_WICTiffDecoder},
                  {{'M', 'M', 0, 42}, 4, &CLSID_WICTiffDecoder},
                  {{0xFF, 0xD8, 0xFF, 0}, 3, &CLSID_WICJpegDecoder}};
    uint8_t head[4] = {};
    ULONG got = 0;
    const LARGE_INTEGER start = {};
    if (SUCCEEDED(stream->Read(head, sizeof head, &got)) && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
      for (const auto& known : kKnown) {
        if (got < known.length || std::memcmp(head, known.signature, known.length) != 0) continue;
        if (SUCCEEDED(CoCreateInstance(*known.decoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                       reinterpret_cast<void**>(&decoder))) &&
            SUCCEEDED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)))
          return S_OK;
        decoder.Reset();
        if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return E_FAIL;
        break;
      }
    }
    if (!FactoryOnce(factory)) return REGDB_E_CLASSNOTREG;
    return factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
  }

  int OpenFrame(IStream* stream) {
    if (decoder.p) return IMG_ERR_FORMAT;
    const HRESULT opened = OpenDecoder(stream);
    if (opened == REGDB_E_CLASSNOTREG) return IMG_ERR_NOT_AVAILABLE;
    if (FAILED(opened) || FAILED(decoder->GetFrame(0, &frame))) return IMG_ERR_FORMAT;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format{};
    if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format))) return IMG_ERR_FORMAT;
    if (width == 0 || height == 0 || width > UINT(kMaxSide) || height > UINT(kMaxSide) ||
        int64_t(width) * height > kMaxPixels)
      return IMG_ERR_INVALID_SIZE;
    facts.width = int(width);
    facts.height = int(height);
    facts.bitsPerPixel = DepthOf(format);
    bgr = format == GUID_WICPixelFormat24bppBGR;
    double x = 0, y = 0;
    if (SUCCEEDED(frame->GetResolution(&x, &y)) && x > 0 && y > 0 && x < 65536 && y < 65536) {
      dpiX = int(x + 0.5);
      dpiY = int(y + 0.5);
    }
    ReadTable(format);
    return IMG_SUCCESS;
  }

  // The table of a frame of indexes; a frame without a usable one is taken as true colour.
  void ReadTable(const WICPixelFormatGUID& format) {
    const IndexKind* kind = nullptr;
    for (const IndexKind& k : kIndexKinds)
      if (format == *k.guid) kind = &k;
    if (!kind) return;
    const int levels = 1 << kind->bits;
    if (kind->grey) {
      for (int i = 0; i < levels; ++i) {
        uint8_t v = uint8_t(i * 255 / (levels - 1));
        palette.push_back(RGBQUAD{v, v, v, 0});
      }
    } else {
      Com<IWICPalette> table;
      UINT count = 0;
      WICColor colors[256];
      if (!FactoryOnce(factory) || FAILED(factory->CreatePalette(&table)) || FAILED(frame->CopyPalette(table.p)) ||
          FAILED(table->GetColors(256, colors, &count)) || count == 0)
        return;
      for (UINT i = 0; i < count && i < UINT(levels); ++i)
        palette.push_back(RGBQUAD{B(colors[i]), G(colors[i]), R(colors[i]), 0});
    }
    indexBits = kind->bits;
  }
};

WicPicture::WicPicture() : parts_(new Parts) {}
WicPicture::~WicPicture() = default;

int WicPicture::Open(IStream* stream) { return parts_->OpenFrame(stream); }

int WicPicture::Open(const std::vector<uint8_t>& file) {
  Parts& p = *parts_;
  if (FAILED(Factory(p.factory))) return IMG_ERR_NOT_AVAILABLE;
  if (FAILED(p.factory->CreateStream(&p.memory)) ||
      FAILED(p.memory->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()))))
    return IMG_ERR_NO_MEMORY;
  return p.OpenFrame(p.memory.p);
}

const FileFacts& WicPicture::facts() const { return parts_->facts; }
int WicPicture::dpiX() const { return parts_->dpiX; }
int WicPicture::dpiY() const { return parts_->dpiY; }
int WicPicture::indexBits() const { return parts_->indexBits; }
const std::vector<RGBQUAD>& WicPicture::palette() const { return parts_->palette; }
bool WicPicture::bgr() const { return parts_->bgr; }

int WicPicture::CopyRows(int first, int count, UINT stride, uint8_t* out) {
  const WICRect rect = {0, first, parts_->facts.width, count};
  return SUCCEEDED(parts_->frame->CopyPixels(&rect, stride, stride * UINT(count), out)) ? IMG_SUCCESS
                                                                                          : IMG_ERR_READ;
}

int WicPicture::CopyBgra(int first, int count, uint8_t* out) {
  Parts& p = *parts_;
  if (!p.converter.p &&
      (!FactoryOnce(p.factory) || FAILED(p.factory->CreateFormatConverter(&p.converter)) ||
       FAILED(p.converter->Initialize(p.frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                      0.0, WICBitmapPaletteTypeCustom)))) {
    p.converter.Reset();
    return IMG_ERR_SUBTYPE;
  }
  const UINT stride = UINT(p.facts.width) * 4;
  const WICRect rect = {0, first, p.facts.width, count};
  return SUCCEEDED(p.converter->CopyPixels(&rect, stride, stride * UINT(count), out)) ? IMG_SUCCESS : IMG_ERR_READ;
}

int WicInfo(const std::vector<uint8_t>& file, FileFacts& facts) {
  ComScope com;
  WicPicture picture;
  int rc = picture.Open(file);
  if (rc == IMG_SUCCESS) facts = picture.facts();
  return rc;
}

int WicDecode(const std::vector<uint8_t>& file, Raster& out, const DecodeOptions& options) {
  ComScope com;
  WicPicture picture;
  int rc = picture.Open(file);
  if (rc != IMG_SUCCESS) return rc;
  const FileFacts& facts = picture.facts();
  out.dpiX = picture.dpiX();
  out.dpiY = picture.dpiY();
  if (options.keepIndexes && picture.indexBits()) {
    // Palette indexes as the frame stores them, unpacked to one byte a pixel.
    const int bits = picture.indexBits();
    rc = out.Allocate(facts.width, facts.height, true);
    if (rc != IMG_SUCCESS) return rc;
    const UINT stride = (UINT(facts.width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> packed(size_t(stride) * facts.height);
    rc = picture.CopyRows(0, facts.height, stride, packed.data());
    if (rc != IMG_SUCCESS) return rc;
    const std::vector<RGBQUAD>& palette = picture.palette();
    const int perByte = 8 / bits, levels = 1 << bits;
    for (int y = 0; y < facts.height; ++y) {
      const uint8_t* row = &packed[size_t(stride) * y];
      uint8_t* target = &out.index[size_t(facts.width) * y];
      for (int x = 0; x < facts.width; ++x) {
        int shift = 8 - bits * (x % perByte + 1);
        uint8_t v = uint8_t((row[x / perByte] >> shift) & (levels - 1));
        if (v >= palette.size()) return IMG_ERR_FORMAT;
        target[x] = v;
      }
    }
    out.palette = palette;
    out.storedBits = bits;
    return IMG_SUCCESS;
  }
  rc = out.Allocate(facts.width, facts.height, false);
  if (rc != IMG_SUCCESS) return rc;
  rc = picture.CopyBgra(0, facts.height, reinterpret_cast<uint8_t*>(out.argb.data()));
  if (rc != IMG_SUCCESS) return rc;
  if (facts.bitsPerPixel == 32 && !options.keepAlpha)
    KeyClearAlpha(out);
  else if (facts.bitsPerPixel != 32)
    for (uint32_t& c : out.argb) c |= 0xFF000000u;
  return IMG_SUCCESS;
}

namespace {

// One option of an encoder's frame; an encoder without it keeps its default.
void SetOption(IPropertyBag2* options, const wchar_t* name, VARTYPE type, float number, BYTE small) {
  PROPBAG2 entry{};
  entry.pstrName = const_cast<LPOLESTR>(name);
  VARIANT value;
  VariantInit(&value);
  value.vt = type;
  if (type == VT_R4)
    value.fltVal = number;
  else
    value.bVal = small;
  options->Write(1, &entry, &value);
}

// The picture's rows, top row first, each handed to the encoder where it lies.
int WriteRowsInPlace(IWICBitmapFrameEncode* frame, const RowsView& picture) {
  const UINT rowBytes = UINT((size_t(picture.width) * picture.bits + 7) / 8);
  for (int y = 0; y < picture.height; ++y) {
    BYTE* row = const_cast<BYTE*>(picture.Row(picture.height - 1 - y));
    if (FAILED(frame->WritePixels(1, rowBytes, rowBytes, row)) || !picture.Taken()) return IMG_ERR_WRITE;
  }
  return IMG_SUCCESS;
}

// The picture's rows, top row first, copied a strip at a time into the layout
// the encoder took: widened to 24 bits, with their alpha made ready, or with
// their bits turned round.
int WriteRowsInStrips(IWICBitmapFrameEncode* frame, const RowsView& picture, bool widen, bool invertBits) {
  const int depth = picture.bits;
  const size_t rowBytes = widen ? size_t(picture.width) * 3 : (size_t(picture.width) * depth + 7) / 8;
  const bool anyAlpha = AnyAlpha(picture);
  const size_t stride = (rowBytes + 3) & ~size_t(3);
  const int stripRows = int(std::max<size_t>(1, std::min<size_t>(kStripBytes / stride, size_t(picture.height))));
  std::vector<uint8_t> strip(stride * size_t(stripRows));
  std::vector<RGBQUAD> lookup = picture.palette;
  if (lookup.empty()) lookup.push_back(RGBQUAD{0, 0, 0, 0});
  for (int first = 0; first < picture.height; first += stripRows) {
    const int count = std::min(stripRows, picture.height - first);
    for (int i = 0; i < count; ++i) {
      const int stored = picture.height - 1 - (first + i);
      const uint8_t* source = picture.Row(stored);
      uint8_t* row = &strip[stride * size_t(i)];
      if (widen) {
        for (int x = 0; x < picture.width; ++x) {
          uint32_t c;
          switch (depth) {
            case 1: c = (source[x >> 3] >> (7 - (x & 7))) & 1; break;
            case 4: c = (x & 1) ? source[x >> 1] & 15 : source[x >> 1] >> 4; break;
            case 8: c = source[x]; break;
            case 16: c = From555(source[2 * x] | (source[2 * x + 1] << 8)); break;
            case 32: c = Rgb(source[4 * x + 2], source[4 * x + 1], source[4 * x]); break;
            default: c = Rgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]); break;
          }
          if (depth <= 8) {
            const RGBQUAD& q = lookup[std::min<size_t>(c, lookup.size() - 1)];
            c = Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
          }
          row[3 * x] = B(c);
          row[3 * x + 1] = G(c);
          row[3 * x + 2] = R(c);
        }
      } else if (depth == 32) {
        AlphaRowForSave(picture, stored, anyAlpha, row);
      } else if (invertBits) {
        for (size_t k = 0; k < rowBytes; ++k) row[k] = uint8_t(~source[k]);
      } else {
        std::memcpy(row, source, rowBytes);
      }
    }
    if (FAILED(frame->WritePixels(UINT(count), UINT(stride), UINT(stride * size_t(count)), strip.data())))
      return IMG_ERR_WRITE;
    for (int i = 0; i < count; ++i)
      if (!picture.Taken()) return IMG_ERR_WRITE;
  }
  return IMG_SUCCESS;
}

}  // namespace

int WicEncode(const RowsView& picture, int format, int qFactor, IStream* target, const EncodeOptions& settings) {
  ComScope com;
  Com<IWICImagingFactory> factory;
  // The encoder made by its class, as the decoders are; by its container when
  // the class is not registered.
  Com<IWICBitmapEncoder> encoder;
  const GUID& container = format == IMG_FORMAT_JPEG ? GUID_ContainerFormatJpeg : GUID_ContainerFormatTiff;
  const CLSID& encoderClass = format == IMG_FORMAT_JPEG ? CLSID_WICJpegEncoder : CLSID_WICTiffEncoder;
  if (FAILED(CoCreateInstance(encoderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapEncoder,
                              reinterpret_cast<void**>(&encoder))) &&
      (!FactoryOnce(factory) || FAILED(factory->CreateEncoder(container, nullptr, &encoder))))
    return IMG_ERR_NOT_AVAILABLE;
  if (FAILED(encoder->Initialize(target, WICBitmapEncoderNoCache))) return IMG_ERR_NOT_AVAILABLE;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(&frame, &options))) return IMG_ERR_WRITE;
  if (format == IMG_FORMAT_JPEG && options.p) {
    // The quality factor runs from 2 (best) to 255; 0 asks for the usual 90 %.
    float quality = settings.jpegQuality ? float(settings.jpegQuality) / 100.0f
                    : qFactor            ? float(255 - qFactor) / 253.0f
                                         : 0.9f;
    SetOption(options.p, L"ImageQuality", VT_R4, quality, 0);
  }
  if (format == IMG_FORMAT_TIFF && options.p && settings.tiffCompression)
    SetOption(options.p, L"TiffCompressionMethod", VT_UI1, 0, BYTE(settings.tiffCompression));
  if (FAILED(frame->Initialize(options.p)) || FAILED(frame->SetSize(UINT(picture.width), UINT(picture.height))))
    return IMG_ERR_WRITE;
  if (settings.dpiX > 0 && settings.dpiY > 0) frame->SetResolution(settings.dpiX, settings.dpiY);
  const int depth = picture.bits;
  WICPixelFormatGUID wanted = depth == 1   ? GUID_WICPixelFormat1bppIndexed
                              : depth == 4 ? GUID_WICPixelFormat4bppIndexed
                              : depth == 8 ? GUID_WICPixelFormat8bppIndexed
                              : depth == 32 ? GUID_WICPixelFormat32bppBGRA
                                            : GUID_WICPixelFormat24bppBGR;
  // A black-and-white picture may go out as a bilevel one, without a colour
  // table (its bits turned round when white comes first).
  bool bilevel = false, invertBits = false;
  const std::vector<RGBQUAD>& table = picture.palette;
  if (depth == 1 && settings.bilevel) {
    auto is = [](const RGBQUAD& q, uint8_t v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
    if (table.size() == 2 && ((is(table[0], 0) && is(table[1], 255)) || (is(table[0], 255) && is(table[1], 0)))) {
      bilevel = true;
      invertBits = is(table[0], 255);
      wanted = GUID_WICPixelFormatBlackWhite;
    }
  }
  WICPixelFormatGUID accepted = wanted;
  if (FAILED(frame->SetPixelFormat(&accepted))) return IMG_ERR_WRITE;
  // An encoder that cannot take our layout is fed 24-bit rows, the indexes
  // looked up in the table (an index past its end takes the last entry).
  const bool widen = accepted != wanted;
  if (widen) {
    accepted = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&accepted)) || accepted != GUID_WICPixelFormat24bppBGR)
      return IMG_ERR_NOT_AVAILABLE;
  }
  if (depth <= 8 && !widen && !bilevel) {
    std::vector<WICColor> colors;
    for (const RGBQUAD& q : table)
      colors.push_back(0xFF000000u | (UINT(q.rgbRed) << 16) | (UINT(q.rgbGreen) << 8) | q.rgbBlue);
    Com<IWICPalette> wicPalette;
    if (!FactoryOnce(factory) || FAILED(factory->CreatePalette(&wicPalette)) ||
        FAILED(wicPalette->InitializeCustom(colors.data(), UINT(colors.size()))) ||
        FAILED(frame->SetPalette(wicPalette.p)))
      return IMG_ERR_WRITE;
  }
  // The JPEG encoder takes rows as they lie one at a time from the picture's
  // own memory for what a strip of them costs: no copy, and no strip of fresh
  // memory for the system to map in. The TIFF encoder does work for every
  // call, and is given strips.
  const bool asTheyLie = !widen && (depth == 24 || depth <= 8) && !(bilevel && invertBits);
  const int rc = asTheyLie && format == IMG_FORMAT_JPEG ? WriteRowsInPlace(frame.p, picture)
                                                        : WriteRowsInStrips(frame.p, picture, widen, bilevel && invertBits);
  if (rc != IMG_SUCCESS) return rc;
  if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return IMG_ERR_WRITE;
  return IMG_SUCCESS;
}

int WicEncode(const ImgBitmap& bitmap, int format, int qFactor, Writer& out, const EncodeOptions& settings) {
  Com<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return IMG_ERR_NO_MEMORY;
  int rc = WicEncode(ViewOf(bitmap), format, qFactor, stream.p, settings);
  if (rc != IMG_SUCCESS) return rc;
  HGLOBAL memory = nullptr;
  STATSTG stat{};
  if (FAILED(GetHGlobalFromStream(stream.p, &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return IMG_ERR_WRITE;
  const void* bytes = GlobalLock(memory);
  if (!bytes) return IMG_ERR_NO_MEMORY;
  out.Put(bytes, size_t(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return IMG_SUCCESS;
}

}  // namespace imaging
