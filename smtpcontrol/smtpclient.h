// The SMTP dialogue over Winsock: connect, greet, envelope, data, quit. Every wait
// is bounded by the job's time-out and broken off soon after a cancel request.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace smtpctl {

struct SmtpJob {
  std::string host;
  unsigned short port = 25;
  DWORD timeoutMs = 60000;
  std::string sender;                   // envelope sender, already checked
  std::vector<std::string> recipients;  // envelope recipients, already checked
  std::string headerBlock;              // header lines, each ending CR LF
  bool bodyFromFile = false;
  std::string text;                     // the body when it is not a file
  std::string filePath;                 // the body when it is a file
};

struct SmtpOutcome {
  bool sent = false;
  bool cancelled = false;
  short error = 0;
  std::string description;
};

// Runs the whole dialogue. `progress` is called with the body bytes taken so far
// (on the scale of the text's or the file's length), from the calling thread.
SmtpOutcome RunSmtpJob(const SmtpJob& job, const std::atomic<bool>& cancel,
                       const std::function<void(long)>& progress);

// Header values may hold line breaks typed by the user: each run of CR and LF
// becomes a fold (CR LF and one blank), so no value can start a header line of
// its own. Other control characters become blanks.
std::string FoldHeaderValue(const std::string& value);

// "Name: value" and CR LF, the value folded as above and its lines kept to 78
// characters where a blank allows it (servers refuse lines of over 998).
std::string HeaderLine(const std::string& name, const std::string& value);

// The addresses of a header value ("a@b, Name <c@d>; e@f", or one a line). False, with the
// offending piece in `bad`, when a piece is not a plain address.
bool ParseAddressList(const std::string& value, std::vector<std::string>* addresses, std::string* bad);

// A plain address as the envelope takes it: a local part of letters, digits, dots
// and the other characters a dot-atom allows, one '@', and a host name or an
// address literal in brackets.
bool IsPlainAddress(const std::string& address);

// An address header's value with a comma put where line breaks alone separated two
// addresses, so the folded header still lists them apart.
std::string AddressHeaderValue(const std::string& value);

}  // namespace smtpctl
