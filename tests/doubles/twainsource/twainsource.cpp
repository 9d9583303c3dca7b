// A TWAIN data source for the tests, found by Wine's source manager as
// C:\windows\twain_64\sane.ds. It answers several identities, logs every triplet it
// receives and takes its answers from the settings file beside it (sane.ini):
//
//   [Source]
//   Log=<file>                      one line per triplet
//   Identities=<name>|<name>|...     product names, listed in this order
//   Open=<cc>                       refuse MSG_OPENDS with this condition code
//   Enable=<rc>[,<cc>]              answer of MSG_ENABLEDS (0, 2 check status, 1 failure)
//   Disable=<rc>[,<cc>]             answer of MSG_DISABLEDS
//   Close=<rc>[,<cc>]               answer of MSG_CLOSEDS
//   Announce=xferready,closedsreq   told to the application through the manager after an enable
//   Images=<n>                      pending images announced by MSG_XFERREADY (default 1)
//   CloseAfter=1                    asks to be closed (MSG_CLOSEDSREQ) after the last image
//   Reannounce=1                    announces MSG_XFERREADY again after an image that leaves more
//   MemSizes=<min>,<max>,<pref>     answer of DAT_SETUPMEMXFER (MemSizesRefuse=<cc> refuses it)
//
//   [Image]                         how the images are delivered
//   Width=, Height=                 pixels (default 40 x 30)
//   PixelType=0|1|2|3               black and white, grey, RGB, palette (default 2)
//   Bits=<n>                        bits per sample: grey 8 or 16, RGB 8 or 16, palette 4 or 8
//   Resolution=<dpi>                both axes (default 100)
//   Planar=1                        RGB in three planes, one pass of strips each
//   StripRows=<n>                   rows per memory strip (default: what the buffer holds)
//   LengthUnknown=1                 image information tells length -1
//   CancelAtStrip=<k>               the k-th memory strip (from 1) answers TWRC_CANCEL
//   Cancel=1                        native and file transfers answer TWRC_CANCEL
//   StripLie=<field>:<n>,...        memory strips claim these values (BytesPerRow, Columns, Rows,
//                                   XOffset, YOffset, BytesWritten) whatever they hold
//   DibLie=<field>:<n>,...          the native DIB's header claims these (Height, ClrUsed, Size)
//   PaletteColors=<n>               colours of DAT_PALETTE8 (PaletteRefuse=<cc> refuses it)
//   Layout=<rc>[,<cc>]              answer of DAT_IMAGELAYOUT MSG_SET (logged as FIX32 whole:frac)
//
// Pixels are a fixed function of (x, y) so that tests can rebuild the picture: the
// sample of channel c (0 red or grey, 1 green, 2 blue) is (7x + 13y + 50c) mod 256;
// a black-and-white pixel is 1 (white) where x / 8 + y / 8 is even; a 16-bit sample
// has that as its high byte and (x + 3y) mod 256 as its low byte, high byte first; a
// palette pixel is the grey sample (its low four bits at 4 bits). Memory strips carry
// rows of (width x bits + 7) / 8 bytes, top row first; native transfers a packed DIB;
// file transfers a BMP file. The mechanism is the last ICAP_XFERMECH set (memory at first).
//
//   [Cap 0x1101]                    one section per capability (hex id)
//   Get=<container>                 answer of MSG_GET; GetCurrent= of MSG_GETCURRENT
//   Set=<rc>[,<cc>]                 answer of MSG_SET (default success)
//   SetTypes=4,1                    item types MSG_SET accepts (default any)
//   RefuseValues=600:0,1200:0       one-value items MSG_SET refuses, as logged
//   ClaimItems=<n>                  an enumeration answer claims n items, whatever it holds
//
// A container is "one <type> <value>", "enum <type> <current> <default> : <items...>",
// "range <type> <min> <max> <step> <default> <current>", "array <type> <items...>"
// or "refuse <cc>"; a capability without an answer is refused with TWCC_CAPUNSUPPORTED.
// Types are INT8 INT16 INT32 UINT8 UINT16 UINT32 BOOL FIX32 STR32; FIX32 values are
// decimals, the others integers.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../common/double_log.h"
#include "twain/twain_types.h"

namespace {

std::string SettingsPath() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\twain_64\\sane.ini";
}

std::string Setting(const char* section, const char* key, const char* fallback = "") {
  char value[1024] = {};
  GetPrivateProfileStringA(section, key, fallback, value, sizeof value, SettingsPath().c_str());
  return value;
}

void Log(const std::string& line) { doubles::AppendLine(Setting("Source", "Log"), line); }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::vector<std::string> Identities() {
  auto names = Split(Setting("Source", "Identities", "Test Flatbed A|Quenlor ScanModule 2.1"), '|');
  if (names.empty()) names.push_back("Test Flatbed A");
  return names;
}

// An answer "<rc>[,<cc>]".
struct Answer {
  TW_UINT16 rc = TWRC_SUCCESS;
  TW_UINT16 cc = TWCC_SUCCESS;
};

Answer ReadAnswer(const char* section, const char* key) {
  Answer answer;
  std::string text = Setting(section, key);
  if (text.empty()) return answer;
  answer.rc = static_cast<TW_UINT16>(std::strtoul(text.c_str(), nullptr, 0));
  size_t comma = text.find(',');
  answer.cc = comma == std::string::npos ? (answer.rc == TWRC_FAILURE ? TWCC_BUMMER : 0)
                                         : static_cast<TW_UINT16>(std::strtoul(text.c_str() + comma + 1, nullptr, 0));
  return answer;
}

struct TypeName {
  const char* name;
  TW_UINT16 type;
  TW_UINT32 size;
};
const TypeName kTypes[] = {{"INT8", TWTY_INT8, 1},   {"INT16", TWTY_INT16, 2}, {"INT32", TWTY_INT32, 4},
                           {"UINT8", TWTY_UINT8, 1}, {"UINT16", TWTY_UINT16, 2}, {"UINT32", TWTY_UINT32, 4},
                           {"BOOL", TWTY_BOOL, 2},   {"FIX32", TWTY_FIX32, 4}, {"STR32", TWTY_STR32, 34}};

const TypeName* FindType(const std::string& name) {
  for (const TypeName& t : kTypes)
    if (name == t.name) return &t;
  return nullptr;
}
const TypeName* FindType(TW_UINT16 type) {
  for (const TypeName& t : kTypes)
    if (type == t.type) return &t;
  return nullptr;
}

TW_UINT32 EncodeItem(const TypeName& type, const std::string& text) {
  if (type.type == TWTY_FIX32) {
    double value = std::strtod(text.c_str(), nullptr);
    long n = std::lround(std::floor(value * 65536.0 + 0.5));
    return static_cast<TW_UINT32>(n);  // Whole in the upper half, Frac in the lower
  }
  return static_cast<TW_UINT32>(std::strtol(text.c_str(), nullptr, 0));
}

// Lays a FIX32 out as it lies in a container: Whole first, then Frac.
TW_UINT32 ContainerWord(const TypeName& type, TW_UINT32 value) {
  if (type.type != TWTY_FIX32) return value;
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(value >> 16);
  fix.Frac = static_cast<TW_UINT16>(value & 0xffff);
  TW_UINT32 word;
  std::memcpy(&word, &fix, 4);
  return word;
}

std::string DescribeItem(TW_UINT16 type, const TW_UINT8* item) {
  char text[64];
  switch (type) {
    case TWTY_INT8: std::snprintf(text, sizeof text, "%d", *reinterpret_cast<const TW_INT8*>(item)); break;
    case TWTY_UINT8: std::snprintf(text, sizeof text, "%u", *item); break;
    case TWTY_INT16: { TW_INT16 v; std::memcpy(&v, item, 2); std::snprintf(text, sizeof text, "%d", v); break; }
    case TWTY_UINT16:
    case TWTY_BOOL: { TW_UINT16 v; std::memcpy(&v, item, 2); std::snprintf(text, sizeof text, "%u", v); break; }
    case TWTY_INT32: { TW_INT32 v; std::memcpy(&v, item, 4); std::snprintf(text, sizeof text, "%ld", static_cast<long>(v)); break; }
    case TWTY_FIX32: {
      TW_FIX32 v; std::memcpy(&v, item, 4);
      std::snprintf(text, sizeof text, "%d:%u", v.Whole, v.Frac);
      break;
    }
    default: { TW_UINT32 v; std::memcpy(&v, item, 4); std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(v)); break; }
  }
  return text;
}

// The container a MSG_SET brought, as a log text.
std::string DescribeContainer(const TW_CAPABILITY& cap) {
  std::ostringstream out;
  out << " con=" << cap.ConType;
  if (!cap.hContainer) return out.str() + " (no container)";
  SIZE_T size = GlobalSize(cap.hContainer);
  auto* block = static_cast<const TW_UINT8*>(GlobalLock(cap.hContainer));
  if (!block) return out.str() + " (not lockable)";
  TW_UINT16 type;
  std::memcpy(&type, block, 2);
  out << " type=" << type << " size=" << size;
  const TypeName* known = FindType(type);
  if (cap.ConType == TWON_ONEVALUE && size >= 6) {
    out << " value=" << DescribeItem(type, block + 2);
  } else if (cap.ConType == TWON_ENUMERATION && size >= kTwEnumerationHeader) {
    TW_ENUMERATION header;
    std::memcpy(&header, block, kTwEnumerationHeader);
    out << " count=" << header.NumItems << " current=" << header.CurrentIndex
        << " default=" << header.DefaultIndex << " items=";
    TW_UINT32 itemSize = known ? known->size : 4;
    for (TW_UINT32 i = 0; i < header.NumItems && kTwEnumerationHeader + (i + 1) * itemSize <= size; ++i)
      out << (i ? "," : "") << DescribeItem(type, block + kTwEnumerationHeader + i * itemSize);
  }
  GlobalUnlock(cap.hContainer);
  return out.str();
}

// Builds the container of one scripted answer; false when the text refuses.
bool BuildAnswer(const std::string& text, TW_CAPABILITY* cap, TW_UINT16* cc) {
  std::vector<std::string> words = Split(text, ' ');
  if (words.size() < 2 || words[0] == "refuse") {
    *cc = words.size() >= 2 ? static_cast<TW_UINT16>(std::strtoul(words[1].c_str(), nullptr, 0))
                            : TWCC_CAPUNSUPPORTED;
    return false;
  }
  const TypeName* type = FindType(words[1]);
  if (!type) {
    *cc = TWCC_BUMMER;
    return false;
  }
  std::vector<std::string> values(words.begin() + 2, words.end());
  std::vector<TW_UINT8> block;
  auto put16 = [&](TW_UINT16 v) { block.insert(block.end(), reinterpret_cast<TW_UINT8*>(&v), reinterpret_cast<TW_UINT8*>(&v) + 2); };
  auto put32 = [&](TW_UINT32 v) { block.insert(block.end(), reinterpret_cast<TW_UINT8*>(&v), reinterpret_cast<TW_UINT8*>(&v) + 4); };
  auto putItem = [&](const std::string& value) {
    if (type->type == TWTY_STR32) {
      char str[34] = {};
      std::strncpy(str, value.c_str(), 33);
      block.insert(block.end(), str, str + 34);
      return;
    }
    TW_UINT32 word = ContainerWord(*type, EncodeItem(*type, value));
    block.insert(block.end(), reinterpret_cast<TW_UINT8*>(&word), reinterpret_cast<TW_UINT8*>(&word) + type->size);
  };
  auto word = [&](size_t i) { return i < values.size() ? ContainerWord(*type, EncodeItem(*type, values[i])) : 0u; };
  put16(type->type);
  if (words[0] == "one") {
    cap->ConType = TWON_ONEVALUE;
    if (type->type == TWTY_STR32)
      putItem(values.empty() ? "" : values[0]);
    else
      put32(word(0));
  } else if (words[0] == "range") {
    cap->ConType = TWON_RANGE;
    for (size_t i = 0; i < 5; ++i) put32(word(i));
  } else if (words[0] == "enum" || words[0] == "array") {
    bool isEnum = words[0] == "enum";
    cap->ConType = isEnum ? TWON_ENUMERATION : TWON_ARRAY;
    size_t first = 0;
    TW_UINT32 current = 0, fallback = 0;
    if (isEnum) {
      current = values.size() > 0 ? std::strtoul(values[0].c_str(), nullptr, 0) : 0;
      fallback = values.size() > 1 ? std::strtoul(values[1].c_str(), nullptr, 0) : 0;
      first = values.size() > 2 && values[2] == ":" ? 3 : 2;
    }
    TW_UINT32 count = values.size() > first ? static_cast<TW_UINT32>(values.size() - first) : 0;
    put32(count);
    if (isEnum) {
      put32(current);
      put32(fallback);
    }
    for (size_t i = first; i < values.size(); ++i) putItem(values[i]);
  } else {
    *cc = TWCC_BUMMER;
    return false;
  }
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (!handle) {
    *cc = TWCC_LOWMEMORY;
    return false;
  }
  std::memcpy(GlobalLock(handle), block.data(), block.size());
  GlobalUnlock(handle);
  cap->hContainer = handle;
  return true;
}

// The picture the source delivers.
struct Picture {
  int width = 40, height = 30;
  int pixelType = TWPT_RGB;
  int bits = 8;  // per sample
  int resolution = 100;
  bool planar = false;
  int stripRows = 0;
  bool lengthUnknown = false;
  int cancelAtStrip = 0;

  bool Planar() const { return pixelType == TWPT_RGB && planar; }
  int BitsPerPixel() const { return pixelType == TWPT_BW ? 1 : pixelType == TWPT_RGB ? 3 * bits : bits; }
  int Planes() const { return Planar() ? 3 : 1; }
  int RowBits() const { return Planar() ? bits : BitsPerPixel(); }
  // One row as the source sends it: top row first, samples R G B, no padding.
  std::vector<TW_UINT8> Row(int y, int plane) const {
    std::vector<TW_UINT8> row((width * RowBits() + 7) / 8, 0);
    int channels = pixelType == TWPT_RGB && !planar ? 3 : 1;
    for (int x = 0; x < width; ++x) {
      if (pixelType == TWPT_BW) {
        if (((x / 8 + y / 8) & 1) == 0) row[x / 8] |= static_cast<TW_UINT8>(0x80 >> (x % 8));
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        TW_UINT8 sample = static_cast<TW_UINT8>(7 * x + 13 * y + 50 * (c + plane));
        if (bits == 16) {
          row[(x * channels + c) * 2] = sample;
          row[(x * channels + c) * 2 + 1] = static_cast<TW_UINT8>(x + 3 * y);
        } else if (bits == 4) {
          row[x / 2] |= static_cast<TW_UINT8>((sample & 0x0f) << (x % 2 ? 0 : 4));
        } else {
          row[x * channels + c] = sample;
        }
      }
    }
    return row;
  }
};

Picture ReadPicture() {
  Picture picture;
  std::string ini = SettingsPath();
  picture.width = GetPrivateProfileIntA("Image", "Width", 40, ini.c_str());
  picture.height = GetPrivateProfileIntA("Image", "Height", 30, ini.c_str());
  picture.pixelType = GetPrivateProfileIntA("Image", "PixelType", TWPT_RGB, ini.c_str());
  picture.bits = picture.pixelType == TWPT_BW ? 1 : GetPrivateProfileIntA("Image", "Bits", 8, ini.c_str());
  picture.resolution = GetPrivateProfileIntA("Image", "Resolution", 100, ini.c_str());
  picture.planar = GetPrivateProfileIntA("Image", "Planar", 0, ini.c_str()) != 0;
  picture.stripRows = GetPrivateProfileIntA("Image", "StripRows", 0, ini.c_str());
  picture.lengthUnknown = GetPrivateProfileIntA("Image", "LengthUnknown", 0, ini.c_str()) != 0;
  picture.cancelAtStrip = GetPrivateProfileIntA("Image", "CancelAtStrip", 0, ini.c_str());
  return picture;
}

// The values a "<field>:<n>,..." setting gives, by field name.
bool Lie(const char* key, const char* field, TW_UINT32* value) {
  for (const std::string& item : Split(Setting("Image", key), ',')) {
    size_t colon = item.find(':');
    if (colon != std::string::npos && item.compare(0, colon, field) == 0) {
      *value = static_cast<TW_UINT32>(std::strtoll(item.c_str() + colon + 1, nullptr, 0));
      return true;
    }
  }
  return false;
}

// A packed DIB of the picture (bottom-up rows padded to four bytes, RGB as BGR;
// 16-bit samples give their high byte).
std::vector<TW_UINT8> PackedDib(const Picture& picture) {
  int bits = picture.pixelType == TWPT_RGB ? 24 : picture.pixelType == TWPT_BW ? 1 : picture.bits == 4 ? 4 : 8;
  int colors = bits == 24 ? 0 : 1 << bits;
  size_t stride = ((static_cast<size_t>(picture.width) * bits + 31) / 32) * 4;
  std::vector<TW_UINT8> dib(sizeof(BITMAPINFOHEADER) + colors * 4 + stride * picture.height, 0);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biSizeImage = static_cast<DWORD>(stride * picture.height);
  header.biXPelsPerMeter = header.biYPelsPerMeter = (picture.resolution * 10000 + 127) / 254;
  header.biClrUsed = colors;
  TW_UINT32 lie = 0;
  if (Lie("DibLie", "Height", &lie)) header.biHeight = static_cast<LONG>(lie);
  if (Lie("DibLie", "ClrUsed", &lie)) header.biClrUsed = lie;
  if (Lie("DibLie", "Size", &lie)) header.biSize = lie;
  std::memcpy(dib.data(), &header, sizeof header);
  TW_UINT8* palette = dib.data() + sizeof header;
  for (int i = 0; i < colors; ++i) {
    TW_UINT8 level = static_cast<TW_UINT8>(colors == 2 ? i * 255 : i);
    if (picture.pixelType == TWPT_PALETTE) {
      palette[i * 4] = static_cast<TW_UINT8>(i / 2);
      palette[i * 4 + 1] = static_cast<TW_UINT8>(255 - i);
      palette[i * 4 + 2] = static_cast<TW_UINT8>(i);
    } else {
      palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = level;
    }
  }
  TW_UINT8* pixels = palette + colors * 4;
  for (int y = 0; y < picture.height; ++y) {
    TW_UINT8* target = pixels + stride * (picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      TW_UINT8 grey = static_cast<TW_UINT8>(7 * x + 13 * y);
      if (bits == 24) {
        for (int c = 0; c < 3; ++c) target[x * 3 + 2 - c] = static_cast<TW_UINT8>(7 * x + 13 * y + 50 * c);
      } else if (bits == 8) {
        target[x] = grey;
      } else if (bits == 4) {
        target[x / 2] |= static_cast<TW_UINT8>((grey & 0x0f) << (x % 2 ? 0 : 4));
      } else if (((x / 8 + y / 8) & 1) == 0) {
        target[x / 8] |= static_cast<TW_UINT8>(0x80 >> (x % 8));
      }
    }
  }
  return dib;
}

struct SourceState {
  TW_IDENTITY self = {};  // the identity opened, with the id the manager gave it
  TW_IDENTITY app = {};   // the application that opened it
  bool open = false;
  bool enabled = false;
  TW_UINT16 condition = TWCC_SUCCESS;
  size_t nextIdentity = 0;
  TW_UINT16 pending = 0;
  TW_UINT16 mechanism = TWSX_MEMORY;
  std::string fileName;
  // The memory transfer under way: plane, next row and strips sent.
  int plane = 0, nextRow = 0, strips = 0;
  bool transferring = false;
};
SourceState g_source;

void FillIdentity(TW_IDENTITY* identity, const std::string& name) {
  TW_UINT32 id = identity->Id;
  std::memset(identity, 0, sizeof *identity);
  identity->Id = id;
  identity->Version.MajorNum = 1;
  identity->Version.MinorNum = 0;
  identity->Version.Language = TWLG_USA;
  identity->Version.Country = TWCY_USA;
  std::strncpy(identity->Version.Info, "test source", 33);
  identity->ProtocolMajor = 1;
  identity->ProtocolMinor = 9;
  identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strncpy(identity->Manufacturer, "Suite Test Doubles", 33);
  std::strncpy(identity->ProductFamily, "Test Sources", 33);
  std::strncpy(identity->ProductName, name.c_str(), 33);
}

// Tells the application something through the manager (the manager queues it and
// wakes the application's loop).
void Announce(TW_UINT16 msg) {
  HMODULE manager = GetModuleHandleA("TWAIN_32.DLL");
  auto entry = manager ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry")) : nullptr;
  if (!entry) {
    Log("announce failed: no manager");
    return;
  }
  TW_UINT16 rc = entry(&g_source.self, &g_source.app, DG_CONTROL, DAT_NULL, msg, nullptr);
  Log(std::string("announce ") + (msg == MSG_XFERREADY ? "XFERREADY" : msg == MSG_CLOSEDSREQ ? "CLOSEDSREQ" : "other") +
      " rc=" + std::to_string(rc));
}

TW_UINT16 Fail(TW_UINT16 cc) {
  g_source.condition = cc;
  return TWRC_FAILURE;
}

TW_UINT16 Reply(const Answer& answer) {
  g_source.condition = answer.cc;
  return answer.rc;
}

const char* MessageName(TW_UINT16 msg) {
  switch (msg) {
    case MSG_GET: return "GET";
    case MSG_GETCURRENT: return "GETCURRENT";
    case MSG_GETDEFAULT: return "GETDEFAULT";
    case MSG_GETFIRST: return "GETFIRST";
    case MSG_GETNEXT: return "GETNEXT";
    case MSG_SET: return "SET";
    case MSG_RESET: return "RESET";
    case MSG_OPENDS: return "OPENDS";
    case MSG_CLOSEDS: return "CLOSEDS";
    case MSG_ENABLEDS: return "ENABLEDS";
    case MSG_DISABLEDS: return "DISABLEDS";
    case MSG_PROCESSEVENT: return "PROCESSEVENT";
    case MSG_ENDXFER: return "ENDXFER";
    default: return "MSG";
  }
}

TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
  char section[32];
  std::snprintf(section, sizeof section, "Cap 0x%04X", cap->Cap);
  char head[96];
  std::snprintf(head, sizeof head, "CONTROL/CAPABILITY/%s cap=0x%04X", MessageName(msg), cap->Cap);
  if (msg == MSG_SET) {
    std::string description = DescribeContainer(*cap);
    Log(head + description);
    for (const std::string& refused : Split(Setting(section, "RefuseValues"), ','))
      if (description.find("value=" + refused) != std::string::npos &&
          description.size() == description.find("value=" + refused) + 6 + refused.size())
        return Fail(TWCC_BADVALUE);
    std::string types = Setting(section, "SetTypes");
    if (!types.empty() && cap->hContainer) {
      TW_UINT16 type = 0xffff;
      if (void* block = GlobalLock(cap->hContainer)) {
        std::memcpy(&type, block, 2);
        GlobalUnlock(cap->hContainer);
      }
      bool accepted = false;
      for (const std::string& t : Split(types, ','))
        if (std::strtoul(t.c_str(), nullptr, 0) == type) accepted = true;
      if (!accepted) return Fail(TWCC_BADVALUE);
    }
    Answer answer = ReadAnswer(section, "Set");
    if (answer.rc == TWRC_SUCCESS && cap->Cap == ICAP_XFERMECH && cap->ConType == TWON_ONEVALUE && cap->hContainer) {
      if (auto* block = static_cast<const TW_UINT8*>(GlobalLock(cap->hContainer))) {
        TW_UINT16 value;
        std::memcpy(&value, block + 2, 2);
        g_source.mechanism = value;
        GlobalUnlock(cap->hContainer);
      }
    }
    return Reply(answer);
  }
  Log(head);
  if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return Fail(TWCC_CAPBADOPERATION);
  std::string answer = Setting(section, msg == MSG_GET ? "Get" : msg == MSG_GETCURRENT ? "GetCurrent" : "GetDefault");
  if (answer.empty() && msg != MSG_GET) answer = Setting(section, "Get");
  if (answer.empty() && cap->Cap == ICAP_XFERMECH) answer = "one UINT16 " + std::to_string(g_source.mechanism);
  TW_UINT16 cc = TWCC_CAPUNSUPPORTED;
  if (answer.empty() || !BuildAnswer(answer, cap, &cc)) return Fail(cc);
  // A source that claims more items than its enumeration holds.
  std::string claim = Setting(section, "ClaimItems");
  if (!claim.empty() && cap->ConType == TWON_ENUMERATION) {
    TW_UINT32 claimed = std::strtoul(claim.c_str(), nullptr, 0);
    std::memcpy(static_cast<TW_UINT8*>(GlobalLock(cap->hContainer)) + 2, &claimed, 4);
    GlobalUnlock(cap->hContainer);
  }
  g_source.condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IDENTITY: {
      auto* identity = static_cast<TW_IDENTITY*>(data);
      if (msg == MSG_GET) {
        // The manager asks again and again and stops at the first name it has seen.
        auto names = Identities();
        FillIdentity(identity, names[g_source.nextIdentity % names.size()]);
        ++g_source.nextIdentity;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_OPENDS) {
        Log(std::string("CONTROL/IDENTITY/OPENDS name=") + identity->ProductName + " app=" +
            (origin ? origin->ProductName : ""));
        if (origin) {
          char line[256];
          std::snprintf(line, sizeof line, "application version=%u.%u language=%u country=%u info=%s protocol=%u.%u "
                        "groups=%lu maker=%s family=%s", origin->Version.MajorNum, origin->Version.MinorNum,
                        origin->Version.Language, origin->Version.Country, origin->Version.Info,
                        origin->ProtocolMajor, origin->ProtocolMinor,
                        static_cast<unsigned long>(origin->SupportedGroups), origin->Manufacturer,
                        origin->ProductFamily);
          Log(line);
        }
        std::string open = Setting("Source", "Open");
        if (!open.empty() && open != "0") return Fail(static_cast<TW_UINT16>(std::strtoul(open.c_str(), nullptr, 0)));
        auto names = Identities();
        std::string name = names[0];
        for (const std::string& candidate : names)
          if (candidate == identity->ProductName) name = candidate;
        FillIdentity(identity, name);
        g_source.self = *identity;
        if (origin) g_source.app = *origin;
        g_source.open = true;
        g_source.enabled = false;
        g_source.transferring = false;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_CLOSEDS) {
        Log("CONTROL/IDENTITY/CLOSEDS");
        Answer answer = ReadAnswer("Source", "Close");
        if (answer.rc == TWRC_SUCCESS) g_source.open = false;
        return Reply(answer);
      }
      Log(std::string("CONTROL/IDENTITY/") + MessageName(msg));
      return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_STATUS: {
      Log(std::string("CONTROL/STATUS/") + MessageName(msg) + " cc=" + std::to_string(g_source.condition));
      auto* status = static_cast<TW_STATUS*>(data);
      status->ConditionCode = g_source.condition;
      status->Reserved = 0;
      g_source.condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    case DAT_CAPABILITY:
      return Capability(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_USERINTERFACE: {
      auto* ui = static_cast<TW_USERINTERFACE*>(data);
      char line[160];
      std::snprintf(line, sizeof line, "CONTROL/USERINTERFACE/%s show=%u modal=%u parent=%s",
                    MessageName(msg), ui->ShowUI, ui->ModalUI,
                    ui->hParent == GetDesktopWindow() ? "desktop" : ui->hParent ? "window" : "none");
      Log(line);
      if (msg == MSG_ENABLEDS) {
        Answer answer = ReadAnswer("Source", "Enable");
        if (answer.rc == TWRC_SUCCESS || answer.rc == TWRC_CHECKSTATUS) {
          g_source.enabled = true;
          g_source.pending = static_cast<TW_UINT16>(GetPrivateProfileIntA("Source", "Images", 1, SettingsPath().c_str()));
          for (const std::string& what : Split(Setting("Source", "Announce"), ','))
            Announce(what == "xferready" ? MSG_XFERREADY : what == "closedsreq" ? MSG_CLOSEDSREQ : MSG_NULL);
        }
        return Reply(answer);
      }
      if (msg == MSG_DISABLEDS) {
        Answer answer = ReadAnswer("Source", "Disable");
        if (answer.rc == TWRC_SUCCESS) g_source.enabled = false;
        return Reply(answer);
      }
      return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_EVENT: {
      // Messages of the application's loop that the manager passes on: none is ours.
      auto* event = static_cast<TW_EVENT*>(data);
      event->TWMessage = MSG_NULL;
      return TWRC_NOTDSEVENT;
    }
    case DAT_PENDINGXFERS: {
      Log(std::string("CONTROL/PENDINGXFERS/") + MessageName(msg));
      auto* pending = static_cast<TW_PENDINGXFERS*>(data);
      if (msg == MSG_ENDXFER && g_source.pending > 0) --g_source.pending;
      if (msg == MSG_RESET) g_source.pending = 0;
      g_source.transferring = false;
      pending->Count = g_source.pending;
      if (msg == MSG_ENDXFER && g_source.pending > 0 &&
          GetPrivateProfileIntA("Source", "Reannounce", 0, SettingsPath().c_str()))
        Announce(MSG_XFERREADY);
      if (g_source.pending == 0 && (msg == MSG_ENDXFER || msg == MSG_RESET) &&
          GetPrivateProfileIntA("Source", "CloseAfter", 0, SettingsPath().c_str()))
        Announce(MSG_CLOSEDSREQ);
      return TWRC_SUCCESS;
    }
    case DAT_SETUPMEMXFER: {
      Log("CONTROL/SETUPMEMXFER/GET");
      std::string refuse = Setting("Source", "MemSizesRefuse");
      if (!refuse.empty()) return Fail(static_cast<TW_UINT16>(std::strtoul(refuse.c_str(), nullptr, 0)));
      auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
      setup->MinBufSize = 64;
      setup->MaxBufSize = 1 << 20;
      setup->Preferred = 4096;
      std::vector<std::string> sizes = Split(Setting("Source", "MemSizes"), ',');
      if (sizes.size() == 3) {
        setup->MinBufSize = static_cast<TW_UINT32>(std::strtoul(sizes[0].c_str(), nullptr, 0));
        setup->MaxBufSize = static_cast<TW_UINT32>(std::strtoul(sizes[1].c_str(), nullptr, 0));
        setup->Preferred = static_cast<TW_UINT32>(std::strtoul(sizes[2].c_str(), nullptr, 0));
      }
      return TWRC_SUCCESS;
    }
    case DAT_SETUPFILEXFER: {
      auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
      if (msg == MSG_SET) {
        g_source.fileName.assign(setup->FileName, strnlen(setup->FileName, sizeof setup->FileName));
        Log("CONTROL/SETUPFILEXFER/SET file=" + g_source.fileName + " format=" + std::to_string(setup->Format));
        return TWRC_SUCCESS;
      }
      Log(std::string("CONTROL/SETUPFILEXFER/") + MessageName(msg));
      std::memset(setup, 0, sizeof *setup);
      std::strncpy(setup->FileName, g_source.fileName.empty() ? "TWAIN.BMP" : g_source.fileName.c_str(), 255);
      setup->Format = TWFF_BMP;
      return TWRC_SUCCESS;
    }
    default: {
      char line[64];
      std::snprintf(line, sizeof line, "CONTROL/0x%04X/%s", dat, MessageName(msg));
      Log(line);
      return Fail(TWCC_BADPROTOCOL);
    }
  }
}

}  // namespace

namespace {

TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
  Log("IMAGE/IMAGEINFO/GET");
  Picture picture = ReadPicture();
  std::memset(info, 0, sizeof *info);
  info->XResolution.Whole = info->YResolution.Whole = static_cast<TW_INT16>(picture.resolution);
  info->ImageWidth = picture.width;
  info->ImageLength = picture.lengthUnknown ? -1 : picture.height;
  info->SamplesPerPixel = picture.pixelType == TWPT_RGB ? 3 : 1;
  for (int i = 0; i < info->SamplesPerPixel; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(picture.bits);
  info->BitsPerPixel = static_cast<TW_INT16>(picture.BitsPerPixel());
  info->Planar = picture.planar;
  info->PixelType = static_cast<TW_INT16>(picture.pixelType);
  return TWRC_SUCCESS;
}

TW_UINT16 MemoryStrip(TW_IMAGEMEMXFER* strip) {
  Picture picture = ReadPicture();
  if (!g_source.transferring) {
    g_source.transferring = true;
    g_source.plane = g_source.nextRow = g_source.strips = 0;
  }
  ++g_source.strips;
  Log("IMAGE/IMAGEMEMXFER/GET strip=" + std::to_string(g_source.strips) + " buffer=" +
      std::to_string(strip->Memory.Length));
  if (picture.cancelAtStrip && g_source.strips == picture.cancelAtStrip) return TWRC_CANCEL;
  TW_UINT32 rowBytes = static_cast<TW_UINT32>(picture.Row(0, 0).size());
  if (!strip->Memory.TheMem || strip->Memory.Length < rowBytes) return Fail(TWCC_BADVALUE);
  int rows = static_cast<int>(strip->Memory.Length / rowBytes);
  if (picture.stripRows > 0 && picture.stripRows < rows) rows = picture.stripRows;
  if (rows > picture.height - g_source.nextRow) rows = picture.height - g_source.nextRow;
  auto* target = static_cast<TW_UINT8*>(strip->Memory.TheMem);
  for (int i = 0; i < rows; ++i) {
    std::vector<TW_UINT8> row = picture.Row(g_source.nextRow + i, g_source.plane);
    std::memcpy(target + static_cast<size_t>(i) * rowBytes, row.data(), rowBytes);
  }
  strip->Compression = 0;
  strip->BytesPerRow = rowBytes;
  strip->Columns = static_cast<TW_UINT32>(picture.width);
  strip->Rows = static_cast<TW_UINT32>(rows);
  strip->XOffset = 0;
  strip->YOffset = static_cast<TW_UINT32>(g_source.nextRow);
  strip->BytesWritten = rowBytes * static_cast<TW_UINT32>(rows);
  Lie("StripLie", "BytesPerRow", &strip->BytesPerRow);
  Lie("StripLie", "Columns", &strip->Columns);
  Lie("StripLie", "Rows", &strip->Rows);
  Lie("StripLie", "XOffset", &strip->XOffset);
  Lie("StripLie", "YOffset", &strip->YOffset);
  Lie("StripLie", "BytesWritten", &strip->BytesWritten);
  g_source.nextRow += rows;
  if (g_source.nextRow < picture.height) return TWRC_SUCCESS;
  g_source.nextRow = 0;
  if (++g_source.plane < picture.Planes()) return TWRC_SUCCESS;
  return TWRC_XFERDONE;
}

bool Cancels() { return GetPrivateProfileIntA("Image", "Cancel", 0, SettingsPath().c_str()) != 0; }

TW_UINT16 NativeImage(TW_HANDLE* handle) {
  Log("IMAGE/IMAGENATIVEXFER/GET");
  if (Cancels()) return TWRC_CANCEL;
  std::vector<TW_UINT8> dib = PackedDib(ReadPicture());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!block) return Fail(TWCC_LOWMEMORY);
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  *handle = block;
  return TWRC_XFERDONE;
}

TW_UINT16 FileImage() {
  std::string name = g_source.fileName.empty() ? "TWAIN.BMP" : g_source.fileName;
  Log("IMAGE/IMAGEFILEXFER/GET file=" + name);
  if (Cancels()) return TWRC_CANCEL;
  std::vector<TW_UINT8> dib = PackedDib(ReadPicture());
  auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4d42;
  file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
  file.bfOffBits = static_cast<DWORD>(sizeof file + header->biSize + header->biClrUsed * 4);
  HANDLE out = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return Fail(TWCC_OPERATIONERROR);
  DWORD written = 0;
  WriteFile(out, &file, sizeof file, &written, nullptr);
  WriteFile(out, dib.data(), static_cast<DWORD>(dib.size()), &written, nullptr);
  CloseHandle(out);
  return TWRC_XFERDONE;
}

// A palette of PaletteColors entries (default 256; more than 256 is claimed but only
// 256 are filled): entry i is (i, 255 - i, i / 2).
TW_UINT16 Palette(TW_PALETTE8* palette) {
  Log("IMAGE/PALETTE8/GET");
  std::string refuse = Setting("Image", "PaletteRefuse");
  if (!refuse.empty()) return Fail(static_cast<TW_UINT16>(std::strtoul(refuse.c_str(), nullptr, 0)));
  std::memset(palette, 0, sizeof *palette);
  palette->NumColors = static_cast<TW_UINT16>(GetPrivateProfileIntA("Image", "PaletteColors", 256, SettingsPath().c_str()));
  for (int i = 0; i < 256; ++i) {
    palette->Colors[i].Index = static_cast<TW_UINT8>(i);
    palette->Colors[i].Channel1 = static_cast<TW_UINT8>(i);
    palette->Colors[i].Channel2 = static_cast<TW_UINT8>(255 - i);
    palette->Colors[i].Channel3 = static_cast<TW_UINT8>(i / 2);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout) {
  if (msg != MSG_SET) return Fail(TWCC_BADPROTOCOL);
  char line[160];
  const TW_FIX32* edges[4] = {&layout->Frame.Left, &layout->Frame.Top, &layout->Frame.Right, &layout->Frame.Bottom};
  std::snprintf(line, sizeof line, "IMAGE/IMAGELAYOUT/SET frame=%d:%u,%d:%u,%d:%u,%d:%u", edges[0]->Whole,
                edges[0]->Frac, edges[1]->Whole, edges[1]->Frac, edges[2]->Whole, edges[2]->Frac, edges[3]->Whole,
                edges[3]->Frac);
  Log(line);
  return Reply(ReadAnswer("Image", "Layout"));
}

}  // namespace

extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                     TW_MEMREF data) {
  if (dg == DG_CONTROL) return Control(origin, dat, msg, data);
  if (dat == DAT_IMAGEFILEXFER && msg == MSG_GET) return FileImage();
  if (dat == DAT_IMAGELAYOUT && data) return ImageLayout(msg, static_cast<TW_IMAGELAYOUT*>(data));
  if (msg == MSG_GET && data) {
    switch (dat) {
      case DAT_IMAGEINFO: return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
      case DAT_IMAGEMEMXFER: return MemoryStrip(static_cast<TW_IMAGEMEMXFER*>(data));
      case DAT_IMAGENATIVEXFER: return NativeImage(static_cast<TW_HANDLE*>(data));
      case DAT_PALETTE8: return Palette(static_cast<TW_PALETTE8*>(data));
    }
  }
  char line[64];
  std::snprintf(line, sizeof line, "IMAGE/0x%04X/%s", dat, MessageName(msg));
  Log(line);
  return Fail(TWCC_BADPROTOCOL);
}
