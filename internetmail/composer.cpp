/*
 * Builds an internet message and hands it to the SMTP control. SetHeaders, SetBody and
 * SetAttachments come first; Send then adds the content headers and passes the control either the
 * text itself or the name of a multipart file written by WriteMailFile. CBase64Encoder works from
 * file to file and reuses one temporary output file, so each result must be read or copied before
 * the next encoding. The helpers at the top report read and write errors as FALSE, and
 * CSmtpMailComposer does not pass those on through Send's return value.
 */
#include "composer.h"

#include <ctime>
#include <vector>

#include "settings.h"
#include "suite/win32_kit.h"

namespace {

// Base64 has no hyphen or underscore, so an encoded part cannot contain this line.
const char kBoundary[] = "---gc0p4Jq0M2Yt08jU534c0p__unique_boundary";

using suite::CreateForWriting;
using suite::OpenForReading;

using suite::ScopedHandle;

// The reads and writes of the mail: all of `size` or a failure.
BOOL WriteAll(const ScopedHandle& file, const void* data, DWORD size) {
  DWORD written = 0;
  // A short write, as on a full disk, counts as a failure even when WriteFile itself succeeds.
  return file.ok() && WriteFile(file.get(), data, size, &written, nullptr) && written == size;
}
BOOL WriteAll(const ScopedHandle& file, const CString& text) {
  return WriteAll(file, static_cast<LPCSTR>(text), static_cast<DWORD>(text.GetLength()));
}
// Reads as much as `size` (less only at the end); FALSE on a read error.
BOOL ReadUpTo(const ScopedHandle& file, void* data, DWORD size, DWORD* got) {
  *got = 0;
  // ReadFile may deliver less than asked before the end, so the loop goes on until the buffer is
  // full or a read gives zero bytes. EncodeFile relies on this: a count below the size means the
  // end of the file.
  while (*got < size) {
    DWORD chunk = 0;
    if (!ReadFile(file.get(), static_cast<char*>(data) + *got, size - *got, &chunk, nullptr)) return FALSE;
    if (chunk == 0) break;
    *got += chunk;
  }
  return TRUE;
}

BOOL ReadWholeFile(LPCSTR path, CString& text) {
  ScopedHandle file = OpenForReading(path);
  if (!file.ok()) return FALSE;
  LARGE_INTEGER size;
  // The length of a CString is an int, so larger files are refused before the cast below.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFF0) return FALSE;
  CString content;
  int length = static_cast<int>(size.QuadPart);
  LPSTR buffer = content.GetBuffer(length);
  DWORD got = 0;
  BOOL ok = ReadUpTo(file, buffer, static_cast<DWORD>(length), &got);
  // The explicit length keeps zero bytes in the content and fits a file that became shorter after
  // its size was taken.
  content.ReleaseBuffer(static_cast<int>(got));
  if (!ok) return FALSE;
  // The caller's text changes only after a complete read.
  text = content;
  return TRUE;
}

// Appends the whole of `path` to `out`; FALSE on any read or write error.
BOOL CopyFileInto(LPCSTR path, const ScopedHandle& out) {
  ScopedHandle in = OpenForReading(path);
  if (!in.ok()) return FALSE;
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadUpTo(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) return FALSE;
    // A file of 70000 bytes is copied as 65536 and 4464 bytes, and the third read, with nothing
    // left, ends the loop. An empty file succeeds and adds nothing.
    if (got == 0) return TRUE;
    if (!WriteAll(out, buffer.data(), got)) return FALSE;
  }
}

VARIANT StringArgument(const CString& text) {
  VARIANT value;
  VariantInit(&value);
  // The first conversion measures and the second fills the string. An empty text measures 0 and
  // gives an empty BSTR. The caller owns the result and must release it with VariantClear.
  int length = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), nullptr, 0);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), V_BSTR(&value), length);
  return value;
}

// The text part's transfer encoding: "base64", or else "7bit". A settings file
// without the key (or with another value) would otherwise send the text without
// an encoding or drop it from a message with attachments.
CString TextEncodingOf(CMailSettings& settings) {
  CString encoding = settings.GetTextEncoding();
  // The comparison is exact, so "BASE64" also ends up as "7bit".
  return encoding == "base64" ? encoding : CString("7bit");
}

// The text's content type; a settings file without one still gives a valid header.
CString TextMimeTypeOf(CMailSettings& settings) {
  CString type = settings.GetTextMimeType();
  return type.IsEmpty() ? CString("text/plain") : type;
}

}  // namespace

// Temporary files and addresses -------------------------------------------------------

CString ChooseTempFileName(LPCSTR lpszPrefix, LPCSTR lpszSuffix) {
  char folder[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, folder);
  // A result of MAX_PATH or more is the size the buffer would have needed, so the folder was not
  // written.
  if (length == 0 || length >= MAX_PATH) return CString();
  for (int n = 1; n < 1000000; ++n) {
    CString name;
    name.Format("%s%s%04d%s", folder, lpszPrefix, n, lpszSuffix);
    // The name is looked up, not reserved: until its file is created, another call with the same
    // prefix and suffix returns the same name.
    if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return name;
  }
  return CString();
}

CString MakeMessageId(const CString& strServer) {
  // The id is made of fourteen digits of local time, down to the second, and the server name, in
  // angle brackets.
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_s(&local, &now);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  CString id;
  id.Format("<%s.OvexInternetMail@%s>", stamp, static_cast<LPCSTR>(strServer));
  return id;
}

BOOL IsNumericDomain(const CString& strAddress) {
  int at = strAddress.Find('@');
  // An address without '@', or with nothing after it, does not count as numeric.
  if (at < 0 || at + 1 >= strAddress.GetLength()) return FALSE;
  for (int i = at + 1; i < strAddress.GetLength(); ++i) {
    char ch = strAddress[i];
    if ((ch < '0' || ch > '9') && ch != '.') return FALSE;
  }
  return TRUE;
}

CString BracketDomain(const CString& strAddress) {
  int at = strAddress.Find('@');
  if (at < 0) return strAddress;
  return strAddress.Left(at + 1) + "[" + strAddress.Mid(at + 1) + "]";
}

// CBase64Encoder -----------------------------------------------------------------------

CBase64Encoder::CBase64Encoder() : m_strOutputFile(ChooseTempFileName("mail", ".tmp")) {
  // The 65 bytes are the 64 characters and the terminating zero.
  memcpy(m_szAlphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", 65);
}

CBase64Encoder::~CBase64Encoder() {
  // The path from GetOutputFile is therefore good only while the encoder lives.
  if (!m_strOutputFile.IsEmpty()) DeleteFileA(m_strOutputFile);
}

BOOL CBase64Encoder::EncodeFile(const CString& strPath) {
  if (strPath.IsEmpty() || m_strOutputFile.IsEmpty()) return FALSE;
  ScopedHandle in = OpenForReading(strPath);
  if (!in.ok()) return FALSE;
  ScopedHandle out = CreateForWriting(m_strOutputFile);
  if (!out.ok()) return FALSE;

  // Whole lines of 54 input bytes at a time, so only the last read leaves a rest.
  const DWORD kLineBytes = 54;
  // A line of 54 bytes is 18 groups of three, which give 72 characters and, with the line break,
  // 74. A full read is 55296 bytes, a multiple of three, so groups and lines never run across two
  // reads.
  const DWORD kLinesPerRead = 1024;
  std::vector<unsigned char> input(kLineBytes * kLinesPerRead);
  std::vector<char> output(kLinesPerRead * 74 + 8);
  for (;;) {
    DWORD got = 0;
    if (!ReadUpTo(in, input.data(), static_cast<DWORD>(input.size()), &got)) return FALSE;
    size_t used = 0;
    DWORD pos = 0;
    while (pos + 3 <= got) {
      // Three bytes make 24 bits, cut into four groups of six. "Man" is 77, 97, 110 and gives the
      // indexes 19, 22, 5 and 46, hence "TWFu".
      unsigned value = (input[pos] << 16) | (input[pos + 1] << 8) | input[pos + 2];
      output[used++] = m_szAlphabet[(value >> 18) & 63];
      output[used++] = m_szAlphabet[(value >> 12) & 63];
      output[used++] = m_szAlphabet[(value >> 6) & 63];
      output[used++] = m_szAlphabet[value & 63];
      pos += 3;
      // pos starts at 0 with each read, but reads begin on line borders, so the count stays right.
      // Input of exactly 54 bytes is also followed by a line break.
      if (pos % kLineBytes == 0) {
        output[used++] = '\r';
        output[used++] = '\n';
      }
    }
    // One byte left over gives two characters and two '=', two bytes give three characters and one
    // '=': "M" becomes "TQ==" and "Ma" becomes "TWE=".
    DWORD rest = got - pos;
    if (rest == 1) {
      unsigned value = input[pos] << 16;
      output[used++] = m_szAlphabet[(value >> 18) & 63];
      output[used++] = m_szAlphabet[(value >> 12) & 63];
      output[used++] = '=';
      output[used++] = '=';
    } else if (rest == 2) {
      unsigned value = (input[pos] << 16) | (input[pos + 1] << 8);
      output[used++] = m_szAlphabet[(value >> 18) & 63];
      output[used++] = m_szAlphabet[(value >> 12) & 63];
      output[used++] = m_szAlphabet[(value >> 6) & 63];
      output[used++] = '=';
    }
    if (used > 0 && !WriteAll(out, output.data(), static_cast<DWORD>(used))) return FALSE;
    // When the size is an exact multiple of the buffer, one more read returns 0 bytes, writes
    // nothing and ends here.
    if (got < input.size()) return TRUE;
  }
}

BOOL CBase64Encoder::EncodeText(const CString& strText, CString& strResult) {
  CString textFile = ChooseTempFileName("mlen", ".tmp");
  if (textFile.IsEmpty()) return FALSE;
  BOOL written = FALSE;
  {
    // The block closes the file before EncodeFile opens it for reading.
    ScopedHandle file = CreateForWriting(textFile);
    if (!file.ok()) return FALSE;
    written = WriteAll(file, strText);
  }
  if (!written) {
    DeleteFileA(textFile);
    return FALSE;
  }
  BOOL encoded = EncodeFile(textFile);
  DeleteFileA(textFile);
  if (!encoded) return FALSE;
  CString result;
  if (!ReadWholeFile(m_strOutputFile, result)) return FALSE;
  // strResult is left untouched on failure, so a caller that passes in a filled string must deal
  // with its old content.
  strResult = result;
  return TRUE;
}

// CSmtpMailComposer --------------------------------------------------------------------

CSmtpMailComposer::CSmtpMailComposer(CDocHeaders* pHeaders, Csmtpct* pControl)
    : m_attachments(10), m_pHeaders(pHeaders), m_pControl(pControl) {}

CSmtpMailComposer::~CSmtpMailComposer() {
  if (m_pHeaders != nullptr) {
    // Releasing clears the interface pointer, so deleting the object does not release it a second
    // time.
    m_pHeaders->ReleaseDispatch();
    delete m_pHeaders;
  }
}

void CSmtpMailComposer::AddHeader(LPCSTR lpszName, LPCSTR lpszValue) {
  // Add returns a reference to the new header that is not needed here; without the release it
  // would leak. Callers check m_pHeaders beforehand.
  LPDISPATCH header = m_pHeaders->Add(lpszName, lpszValue);
  if (header != nullptr) header->Release();
}

void CSmtpMailComposer::SetHeaders(CString strTo, CString strFrom, CString strCc, CString strSubject,
                                   CString strServer) {
  if (m_pHeaders == nullptr || m_pHeaders->m_lpDispatch == nullptr) return;
  m_strMessageId = MakeMessageId(strServer);
  // The strings are passed by value, so the brackets do not reach the caller's copies.
  if (IsNumericDomain(strTo)) strTo = BracketDomain(strTo);
  if (IsNumericDomain(strFrom)) strFrom = BracketDomain(strFrom);
  AddHeader("To", strTo);
  AddHeader("From", strFrom);
  AddHeader("CC", strCc);
  AddHeader("Subject", strSubject);
  AddHeader("Message-Id", m_strMessageId);
  AddHeader("MIME-Version", "1.0");
  AddHeader("X-Mailer", "Ovex Mail Client");
}

void CSmtpMailComposer::SetBody(CString strBody) { m_strBody = strBody; }

void CSmtpMailComposer::SetAttachments(const CStringList& attachments) {
  m_attachments.RemoveAll();
  for (POSITION pos = attachments.GetHeadPosition(); pos != nullptr;) m_attachments.AddTail(attachments.GetNext(pos));
  // This flag decides in Send between the plain text and the multipart file.
  m_bHasAttachments = m_attachments.GetCount() > 0 ? 1 : 0;
}

int CSmtpMailComposer::Send(int& nTotal) {
  // A result of 0 means that nothing was handed over and nTotal was not set. A result of 1 means
  // that SendDoc was called, not that the message was delivered.
  if (m_pHeaders == nullptr || m_pHeaders->m_lpDispatch == nullptr || m_pControl == nullptr) return 0;
  CMailSettings settings;
  CString contentType;
  if (m_bHasAttachments) {
    // WriteMailFile must run first, because it sets the boundary that the header quotes.
    WriteMailFile();
    contentType.Format("multipart/mixed; boundary=\"%s\"", static_cast<LPCSTR>(m_strBoundary));
  } else {
    contentType.Format("%s; charset=%s", static_cast<LPCSTR>(TextMimeTypeOf(settings)),
                       static_cast<LPCSTR>(settings.GetCharsetValue(settings.GetTextCharSet())));
  }
  AddHeader("Content-Type", contentType);

  VARIANT locator, headerList, text, file, output;
  VariantInit(&locator);
  VariantInit(&output);
  VariantInit(&headerList);
  V_VT(&headerList) = VT_UNKNOWN;
  // The variant takes over the enumerator's reference, which VariantClear gives back after the
  // call.
  V_UNKNOWN(&headerList) = m_pHeaders->Get_NewEnum();
  CString textArgument, fileArgument;

  if (!m_bHasAttachments) {
    CString encoding = TextEncodingOf(settings);
    if (encoding == "base64") {
      AddHeader("Content-Transfer-Encoding", encoding);
      CBase64Encoder encoder;  // its output file goes with it
      encoder.EncodeText(m_strBody, textArgument);
    } else {
      textArgument = m_strBody;
    }
    nTotal = textArgument.GetLength();
  } else {
    fileArgument = m_strMailFile;
    nTotal = 0;
    // The handle closes at the end of this block, before the control is given the file. If the
    // file cannot be opened, nTotal stays 0.
    ScopedHandle mail = OpenForReading(m_strMailFile);
    LARGE_INTEGER size;
    if (mail.ok() && GetFileSizeEx(mail.get(), &size)) nTotal = static_cast<int>(size.QuadPart);
  }
  // One of the two arguments is always an empty string: the file for a plain message, the text for
  // one with attachments.
  text = StringArgument(textArgument);
  file = StringArgument(fileArgument);
  m_pControl->SendDoc(locator, headerList, text, file, output);
  VariantClear(&headerList);
  VariantClear(&text);
  VariantClear(&file);
  return 1;
}

void CSmtpMailComposer::WriteMailFile() {
  CMailSettings settings;
  m_strBoundary = kBoundary;
  // This class does not delete the mail file; its name stays available through GetMailFile.
  m_strMailFile = ChooseTempFileName("mail", ".txt");
  if (m_strMailFile.IsEmpty()) return;
  ScopedHandle mail = CreateForWriting(m_strMailFile);
  if (!mail.ok()) return;
  CBase64Encoder encoder;

  if (!m_strBody.IsEmpty()) {
    CString encoding = TextEncodingOf(settings);
    CString partText = m_strBody;
    // A failed EncodeText leaves partText as the plain body, which must not go out under a base64
    // header, so the part is sent empty.
    if (encoding == "base64" && !encoder.EncodeText(m_strBody, partText)) partText.Empty();
    CString part;
    part.Format("--%s\r\nContent-Type: %s; charset=%s\r\nContent-Transfer-Encoding: %s\r\n\r\n",
                static_cast<LPCSTR>(m_strBoundary), static_cast<LPCSTR>(TextMimeTypeOf(settings)),
                static_cast<LPCSTR>(settings.GetCharsetValue(settings.GetTextCharSet())),
                static_cast<LPCSTR>(encoding));
    if (!WriteAll(mail, part) || !WriteAll(mail, partText) || !WriteAll(mail, "\r\n", 2)) return;
  }

  for (POSITION pos = m_attachments.GetHeadPosition(); pos != nullptr;) {
    const CString& path = m_attachments.GetNext(pos);
    int slash = path.ReverseFind('\\');
    int colon = path.ReverseFind(':');
    // The name starts after the last backslash or colon. In "C:\docs\a.b.txt" the last backslash
    // is at 7, so the name is "a.b.txt" and the extension "txt"; with neither character, -1 + 1
    // takes the whole path.
    int start = (slash > colon ? slash : colon) + 1;
    CString fileName = path.Mid(start);
    int dot = fileName.ReverseFind('.');
    CString extension = dot >= 0 ? fileName.Mid(dot + 1) : CString();
    CString mimeType = settings.GetMimeType(extension);
    // A file that cannot be encoded gets no part, and the loop goes on with the next one.
    if (!encoder.EncodeFile(path)) continue;
    // Attachments are always base64, whatever the settings file says.
    CString part;
    // The line break before the hyphens belongs to the boundary; it is needed because encoded data
    // may end without one.
    part.Format("%s%s\r\nContent-Type: %s; name=\"%s\"\r\nContent-Transfer-Encoding: %s\r\n\r\n", "\r\n--",
                static_cast<LPCSTR>(m_strBoundary), static_cast<LPCSTR>(mimeType), static_cast<LPCSTR>(fileName),
                "base64");
    if (!WriteAll(mail, part) || !CopyFileInto(encoder.GetOutputFile(), mail)) return;
  }

  CString end;
  // The two hyphens after the boundary mark the end of the last part.
  end.Format("\r\n--%s--\r\n", static_cast<LPCSTR>(m_strBoundary));
  WriteAll(mail, end);
}
