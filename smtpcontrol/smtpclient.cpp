/*
 * Sends one mail message over SMTP with Windows Sockets, and prepares the addresses and header
 * lines for such a message. RunSmtpJob starts the socket library and runs a Session, whose Run
 * goes through connection, greeting, sender, recipients, message and QUIT in the order the
 * protocol demands. A step that fails returns false and leaves the reason in the shared outcome_.
 * Waits look at the caller's cancel flag between short slices, so another thread can stop the job.
 * The address and header functions need no session and work on strings alone.
 */
#include "smtpclient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <smtpctl/smtpctl.h>

namespace smtpctl {

namespace {

// How often a wait looks at the cancel request.
constexpr DWORD kSliceMs = 100;
constexpr size_t kSendBuffer = 16384;
constexpr long kProgressStep = 16384;

// Makes foreign text fit for an error description: control characters become blanks, trailing
// blanks go, and at most `limit` characters are kept. Bytes above 127 pass unchanged.
std::string Printable(const std::string& text, size_t limit) {
  std::string shown;
  for (char ch : text) {
    if (shown.size() >= limit) break;
    unsigned char byte = static_cast<unsigned char>(ch);
    shown += (byte < 32 || byte == 127) ? ' ' : ch;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// Handles one connection and one message. job_ and cancel_ are references, so both must outlive
// the session; the destructor closes the socket on whichever path Run ends.
class Session {
 public:
  Session(const SmtpJob& job, const std::atomic<bool>& cancel) : job_(job), cancel_(cancel) {}
  ~Session() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }

  SmtpOutcome Run(const std::function<void(long)>& progress);

 private:
  // Keeps the first error and drops later ones, so a consequence does not hide its cause. It
  // returns false so that a caller can report and fail in one statement.
  bool Fail(short error, const std::string& description) {
    if (outcome_.error == 0) {
      outcome_.error = error;
      outcome_.description = description;
    }
    return false;
  }
  bool Cancelled() {
    if (!cancel_.load()) return false;
    outcome_.cancelled = true;
    return true;
  }
  // Waits until the socket can be read (or written); false on time-out, cancel or error.
  bool Wait(bool forWrite);
  bool Connect();
  bool SendAll(const char* data, size_t length);
  bool SendLine(const std::string& line) { return SendAll(line.data(), line.size()); }
  // One reply, multi-line replies joined; its code in `code`.
  bool ReadReply(int* code, std::string* text);
  bool Expect(int wanted, const std::string& stage);
  bool Command(const std::string& line, int wanted, const std::string& stage) {
    return SendLine(line + "\r\n") && Expect(wanted, stage);
  }
  bool SendBody(const std::function<void(long)>& progress);

  const SmtpJob& job_;
  const std::atomic<bool>& cancel_;
  SOCKET socket_ = INVALID_SOCKET;
  std::string pending_;  // bytes received but not yet taken as a reply line
  SmtpOutcome outcome_;
};

// Polls in slices of kSliceMs to notice a cancel. The time-out covers one wait, not the whole job,
// and is rounded up to whole slices: 250 ms gives three slices, or 300 ms.
bool Session::Wait(bool forWrite) {
  DWORD waited = 0;
  while (waited < job_.timeoutMs) {
    if (Cancelled()) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    // Windows reports a failed non-blocking connect in the error set, not in the write set;
    // without this a refused connection would look like a time-out.
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(socket_, &errors);
    timeval slice = {0, static_cast<long>(kSliceMs * 1000)};
    int ready = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &errors, &slice);
    if (ready == SOCKET_ERROR) return Fail(ErrorConnectionLost, "The connection to the SMTP server was lost.");
    if (ready > 0) {
      if (FD_ISSET(socket_, &errors)) return false;  // the caller says what failed
      return true;
    }
    waited += kSliceMs;
  }
  return Fail(ErrorTimeout, "The SMTP server " + job_.host + " did not answer in time.");
}

// Tries the host's IPv4 addresses in turn until one accepts. A time-out or cancel ends the search,
// while a refused address has its socket closed and the next one is tried.
bool Session::Connect() {
  char portText[16];
  std::snprintf(portText, sizeof portText, "%u", static_cast<unsigned>(job_.port));
  std::string cannot = "Cannot connect to the SMTP server " + job_.host + " (port " + portText + ").";
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (getaddrinfo(job_.host.c_str(), portText, &hints, &found) != 0 || found == nullptr)
    return Fail(ErrorConnect, cannot);
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
  for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
    if (Cancelled()) return false;
    socket_ = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (socket_ == INVALID_SOCKET) continue;
    // Set before connect, so that connect, send and recv return at once and the waiting is left to
    // Wait.
    u_long nonBlocking = 1;
    ioctlsocket(socket_, FIONBIO, &nonBlocking);
    int result = connect(socket_, address->ai_addr, static_cast<int>(address->ai_addrlen));
    if (result == 0) return true;
    if (WSAGetLastError() == WSAEWOULDBLOCK) {
      if (Wait(true)) {
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int soError = 0;
        int length = sizeof soError;
        getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
        if (soError == 0) return true;
      } else if (outcome_.cancelled || outcome_.error == ErrorTimeout) {
        return false;
      }
    }
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  return Fail(ErrorConnect, cannot);
}

bool Session::SendAll(const char* data, size_t length) {
  while (length > 0) {
    // On a cancel no error is set yet, so a lost connection is recorded here; Run clears it again
    // when it sees the cancelled flag.
    if (!Wait(true)) return outcome_.error ? false : Fail(ErrorConnectionLost, "The connection to the SMTP server was lost.");
    int chunk = length > 65536 ? 65536 : static_cast<int>(length);
    int sent = send(socket_, data, chunk, 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return Fail(ErrorConnectionLost, "The connection to the SMTP server was lost.");
    }
    // send may take fewer bytes than offered, and the loop goes on with the rest.
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

// Reads lines until one has no hyphen after its code: "250-first" and "250 second" give code 250
// and the text "first second". Bytes past the reply stay in pending_ for the next call.
bool Session::ReadReply(int* code, std::string* text) {
  text->clear();
  for (;;) {
    size_t end = pending_.find('\n');
    while (end == std::string::npos) {
      // Without this limit, a server that never ends its line would make pending_ grow on and on.
      if (pending_.size() > 65536) return Fail(ErrorServer, "The SMTP server sent a reply that is not SMTP.");
      if (!Wait(false))
        return outcome_.error || outcome_.cancelled ? false : Fail(ErrorConnectionLost, "The connection to the SMTP server was lost.");
      char buffer[4096];
      int got = recv(socket_, buffer, sizeof buffer, 0);
      if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (got <= 0) return Fail(ErrorConnectionLost, "The connection to the SMTP server was lost.");
      pending_.append(buffer, static_cast<size_t>(got));
      end = pending_.find('\n');
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3 || line[0] < '1' || line[0] > '5' || line[1] < '0' || line[1] > '9' ||
        line[2] < '0' || line[2] > '9')
      return Fail(ErrorServer, "The SMTP server sent a reply that is not SMTP.");
    // A server may send any number of continuation lines: keep what a message can show.
    if (text->size() < 1024) {
      if (!text->empty()) *text += ' ';
      *text += line.size() > 4 ? line.substr(4) : std::string();
    }
    *code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (line.size() == 3 || line[3] != '-') return true;
  }
}

// Only the first digit has to match, so 251 passes where 250 is wanted. A refusal puts the stage,
// the code and the server's own text into the description.
bool Session::Expect(int wanted, const std::string& stage) {
  int code = 0;
  std::string text;
  if (!ReadReply(&code, &text)) return false;
  if (code / 100 == wanted / 100) return true;
  char number[8];
  std::snprintf(number, sizeof number, "%d", code);
  return Fail(ErrorServer, std::string("The SMTP server refused ") + stage + ": " + number + " " +
                               Printable(text, 200));
}

// The body goes out with bare CR and LF made into CR LF and lines starting with
// a dot doubled, so the server takes it back exactly.
bool Session::SendBody(const std::function<void(long)>& progress) {
  std::string out;
  // A character adds at most two bytes before the size is checked, and the end of the body at most
  // five, so the 8 spare bytes avoid a reallocation.
  out.reserve(kSendBuffer + 8);
  // These flags live outside take because they carry the line position between calls: a CR that
  // ends one file block and an LF that starts the next still make one CR LF.
  bool lineStart = true;
  bool afterCr = false;
  long done = 0;
  long reported = 0;
  auto take = [&](const char* data, size_t length) -> bool {
    for (size_t i = 0; i < length; ++i) {
      char ch = data[i];
      if (ch == '\n') {
        // After a CR this LF is the second half of a pair, and the CR has already written both
        // bytes.
        if (!afterCr) out += "\r\n";
        afterCr = false;
        lineStart = true;
      } else if (ch == '\r') {
        out += "\r\n";
        afterCr = true;
        lineStart = true;
      } else {
        if (lineStart && ch == '.') out += '.';
        out += ch;
        afterCr = false;
        lineStart = false;
      }
      if (out.size() >= kSendBuffer) {
        if (!SendAll(out.data(), out.size())) return false;
        out.clear();
      }
    }
    // Progress counts body bytes as read, before line ends and dots are expanded.
    done += static_cast<long>(length);
    if (done - reported >= kProgressStep) {
      reported = done;
      progress(done);
    }
    return true;
  };

  if (job_.bodyFromFile) {
    HANDLE file = CreateFileA(job_.filePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(ErrorFile, "The message file cannot be read.");
    char buffer[16384];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        ok = Fail(ErrorFile, "The message file cannot be read.");
        break;
      }
      if (got == 0) break;
      if (!take(buffer, got)) {
        ok = false;
        break;
      }
    }
    CloseHandle(file);
    if (!ok) return false;
  } else if (!take(job_.text.data(), job_.text.size())) {
    return false;
  }
  // The closing dot must stand on a line of its own. A body without a final line end gets one; for
  // an empty body lineStart is still true, so only the dot line goes out.
  if (!lineStart) out += "\r\n";
  out += ".\r\n";
  if (!SendAll(out.data(), out.size())) return false;
  progress(done);
  return true;
}

SmtpOutcome Session::Run(const std::function<void(long)>& progress) {
  char hostName[256] = "localhost";
  if (gethostname(hostName, sizeof hostName) != 0 || hostName[0] == '\0') lstrcpyA(hostName, "localhost");
  bool ok = Connect() && Expect(220, "the connection") && [&] {
    if (Command(std::string("EHLO ") + hostName, 250, "the greeting")) return true;
    if (outcome_.error != ErrorServer) return false;
    // Fail keeps the first error, so the EHLO refusal must be wiped here or a later failure would
    // carry the wrong text. A lost connection, time-out or cancel has already returned above.
    outcome_ = SmtpOutcome();  // an old server: greet it the old way
    return Command(std::string("HELO ") + hostName, 250, "the greeting");
  }() && Command("MAIL FROM:<" + job_.sender + ">", 250, "the sender");
  // One refused recipient ends the job before DATA, so the others do not get the message either.
  for (size_t i = 0; ok && i < job_.recipients.size(); ++i)
    ok = Command("RCPT TO:<" + job_.recipients[i] + ">", 250, "the recipient " + job_.recipients[i]);
  // The extra CR LF is the blank line between headers and body. The headers may go out only after
  // the 354 reply, and the 250 after the closing dot is what marks the message as accepted.
  ok = ok && Command("DATA", 354, "the message") && SendLine(job_.headerBlock + "\r\n") &&
       SendBody(progress) && Expect(250, "the message");
  if (ok) {
    outcome_.sent = true;
    int code = 0;
    std::string text;
    // The message is the server's now: a lost QUIT changes nothing.
    if (SendLine("QUIT\r\n")) ReadReply(&code, &text);
    // A failure or cancel during QUIT is wiped, so an accepted message is still reported as sent.
    outcome_.error = 0;
    outcome_.description.clear();
    outcome_.cancelled = false;
  } else if (socket_ != INVALID_SOCKET && !outcome_.cancelled && outcome_.error == ErrorServer) {
    // The server gets a QUIT after a refusal, but its answer is not awaited. The copy keeps the
    // refusal as the result even if a cancel arrives during that send.
    SmtpOutcome failed = outcome_;
    SendLine("QUIT\r\n");
    outcome_ = failed;
  }
  if (outcome_.cancelled) {
    outcome_.error = 0;
    outcome_.description.clear();
  }
  return outcome_;
}

}  // namespace

SmtpOutcome RunSmtpJob(const SmtpJob& job, const std::atomic<bool>& cancel,
                       const std::function<void(long)>& progress) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    SmtpOutcome failed;
    failed.error = ErrorConnect;
    failed.description = "Windows Sockets cannot be started.";
    return failed;
  }
  SmtpOutcome outcome;
  {
    // The inner block ends the session, and with it the socket, before WSACleanup runs.
    Session session(job, cancel);
    outcome = session.Run(progress);
  }
  WSACleanup();
  return outcome;
}

// Line breaks in a value become folds, so the text after one reads as a continuation and not as a
// new header: "a", two CR LF pairs and "  b" give "a", CR LF, " b". Other control characters
// except tab become blanks.
std::string FoldHeaderValue(const std::string& value) {
  std::string folded;
  folded.reserve(value.size());
  size_t i = 0;
  while (i < value.size()) {
    char ch = value[i];
    if (ch == '\r' || ch == '\n') {
      while (i < value.size() && (value[i] == '\r' || value[i] == '\n')) ++i;
      // Blanks that would follow the fold are the fold's own.
      while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
      if (i < value.size()) folded += "\r\n ";
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(ch);
    folded += (byte < 32 && ch != '\t') || byte == 127 ? ' ' : ch;
    ++i;
  }
  while (!folded.empty() && (folded.back() == ' ' || folded.back() == '\t')) folded.pop_back();
  return folded;
}

// Builds the complete header with its final CR LF. Breaks from FoldHeaderValue split it into
// physical lines first, and each of those is then folded to 78 characters where a blank allows it.
std::string HeaderLine(const std::string& name, const std::string& value) {
  const size_t kWidth = 78;
  std::string text = name + ": " + FoldHeaderValue(value);
  std::string line;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    std::string physical = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Long lines are folded before a blank that is already there, so unfolding
    // gives the value back unchanged.
    // Never right after the colon: the value starts on the header's own line.
    size_t earliest = start == 0 ? name.size() + 2 : 1;
    while (physical.size() > kWidth) {
      size_t cut = physical.find_last_of(" \t", kWidth);
      // With no usable blank within the width, the first one beyond it is taken: a 100-letter word
      // after "Subject: " gives a first line of 109 characters. Index 0 is refused on continuation
      // lines, which begin with a blank, because cutting there would remove nothing and the loop
      // would not end.
      if (cut == std::string::npos || cut < earliest) cut = physical.find_first_of(" \t", std::max(kWidth + 1, earliest));
      if (cut == std::string::npos) break;
      line += physical.substr(0, cut) + "\r\n";
      physical.erase(0, cut);
      earliest = 1;
    }
    line += physical + "\r\n";
    if (end == std::string::npos) return line;
    start = end + 2;
  }
}

// Splits at separators outside quotes and angle brackets, so a quoted "Last, First" stays in one
// piece. Blank pieces are skipped, so an empty value succeeds and adds nothing. Results are
// appended; on failure `bad` shows the offending piece, and addresses found before it stay in the
// list.
bool ParseAddressList(const std::string& value, std::vector<std::string>* addresses, std::string* bad) {
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false;
  bool angle = false;
  for (char ch : value) {
    if (ch == '"' && !angle) quoted = !quoted;
    if (ch == '<' && !quoted) angle = true;
    if (ch == '>' && !quoted) angle = false;
    // A line break typed between addresses separates them like a comma.
    if ((ch == ',' || ch == ';' || ch == '\r' || ch == '\n') && !quoted && !angle) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += ch;
    }
  }
  pieces.push_back(piece);
  const char* blanks = " \t\r\n";
  for (std::string& item : pieces) {
    size_t first = item.find_first_not_of(blanks);
    if (first == std::string::npos) continue;
    item = item.substr(first, item.find_last_not_of(blanks) - first + 1);
    std::string address = item;
    // Text before the last < is taken as a display name; without a < the whole piece is the
    // address.
    size_t open = item.rfind('<');
    if (open != std::string::npos) {
      size_t close = item.find('>', open);
      if (close == std::string::npos) {
        *bad = Printable(item, 100);
        return false;
      }
      address = item.substr(open + 1, close - open - 1);
    }
    if (!IsPlainAddress(address)) {
      *bad = Printable(item, 100);
      return false;
    }
    addresses->push_back(address);
  }
  return true;
}

namespace {

bool IsAtomCharacter(char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  // strchr also finds the terminating null of its list, so a null character has to be ruled out
  // separately.
  return strchr("!#$%&'*+-/=?^_`{|}~", ch) != nullptr && ch != '\0';
}

// Non-empty runs of allowed characters separated by single dots.
bool IsDotted(const std::string& text, bool (*allowed)(char)) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      // Reading one ahead stays inside the text, because a dot at the end was refused above.
      if (text[i + 1] == '.') return false;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

bool IsHostCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
}

// Inside the brackets of an address literal: IPv4 dots, IPv6 colons, the tag's letters.
bool IsLiteralCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == ':';
}

}  // namespace

// Wants exactly one @, a dotted local part, and a dotted host name or a bracketed literal. Blanks,
// line breaks and angle brackets fail, so an accepted address cannot end the <...> of MAIL FROM or
// RCPT TO early.
bool IsPlainAddress(const std::string& address) {
  size_t at = address.find('@');
  if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
  std::string local = address.substr(0, at);
  std::string domain = address.substr(at + 1);
  if (!IsDotted(local, IsAtomCharacter)) return false;
  if (domain.size() >= 3 && domain.front() == '[' && domain.back() == ']') {
    for (size_t i = 1; i + 1 < domain.size(); ++i)
      if (!IsLiteralCharacter(domain[i])) return false;
    return true;
  }
  return IsDotted(domain, IsHostCharacter);
}

// Gives addresses separated by line breaks the comma a header needs, with the same quote and
// bracket rules as ParseAddressList. "a", CR LF, "b" becomes "a,", CR LF, "b"; the break itself
// stays, and FoldHeaderValue can turn it into a fold.
std::string AddressHeaderValue(const std::string& value) {
  std::string result;
  bool quoted = false;
  bool angle = false;
  for (size_t i = 0; i < value.size();) {
    char ch = value[i];
    if ((ch == '\r' || ch == '\n') && !quoted && !angle) {
      size_t next = value.find_first_not_of("\r\n", i);
      size_t after = value.find_first_not_of(" \t\r\n", i);
      size_t last = result.find_last_not_of(" \t\r\n");
      bool between = last != std::string::npos && after != std::string::npos;
      // The comma goes straight after the last visible character. When breaks and blanks
      // alternate, the second break finds the comma already there and adds none; breaks before the
      // first address or after the last get none either.
      if (between && result[last] != ',' && result[last] != ';') result.insert(last + 1, ",");
      result.append(value, i, (next == std::string::npos ? value.size() : next) - i);
      i = next == std::string::npos ? value.size() : next;
      continue;
    }
    if (ch == '"' && !angle) quoted = !quoted;
    if (ch == '<' && !quoted) angle = true;
    if (ch == '>' && !quoted) angle = false;
    result += ch;
    ++i;
  }
  return result;
}

}  // namespace smtpctl
