// A small SMTP server on 127.0.0.1 that records what it receives.
//
//   smtpserver.exe --folder <dir> --port-file <file> [--reply STAGE=CODE]... [--mute] [--port N]
//
// It listens on a free port (or on port N) and writes its number to the port file once it takes
// connections. Each accepted message is kept as <dir>\messageNNNN.eml (the data as
// sent, dot-stuffing undone) and <dir>\messageNNNN.env (the envelope: one
// "MAIL FROM:<...>" line and one "RCPT TO:<...>" line per recipient).
// --reply answers a stage (GREETING, EHLO, MAIL, RCPT, DATA, END) with a code of
// the test's choice; --mute takes connections and never answers. Runs until killed.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string g_folder;
std::map<std::string, int> g_replies;
bool g_mute = false;
int g_messages = 0;

bool SendText(SOCKET client, const std::string& text) {
  return send(client, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
}

// One line without its CR LF; false when the peer has gone.
bool ReadLine(SOCKET client, std::string& pending, std::string* line) {
  for (;;) {
    size_t end = pending.find("\r\n");
    if (end != std::string::npos) {
      *line = pending.substr(0, end);
      pending.erase(0, end + 2);
      return true;
    }
    char buffer[8192];
    int got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending.append(buffer, got);
  }
}

// The stage's reply: the test's code when it set one, else the usual one.
bool Reply(SOCKET client, const char* stage, int usual, const char* text) {
  auto it = g_replies.find(stage);
  int code = it != g_replies.end() ? it->second : usual;
  char line[256];
  std::snprintf(line, sizeof line, "%d %s\r\n", code, code == usual ? text : "Refused by the test");
  return SendText(client, line) && code == usual;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return _strnicmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

void Serve(SOCKET client) {
  if (g_mute) {
    char buffer[1024];
    while (recv(client, buffer, sizeof buffer, 0) > 0) {
    }
    return;
  }
  std::string pending, line, envelope;
  if (!Reply(client, "GREETING", 220, "smtpserver ready")) return;
  while (ReadLine(client, pending, &line)) {
    if (StartsWithNoCase(line, "EHLO") || StartsWithNoCase(line, "HELO")) {
      Reply(client, "EHLO", 250, "smtpserver");
    } else if (StartsWithNoCase(line, "MAIL FROM:")) {
      if (Reply(client, "MAIL", 250, "OK")) envelope = line + "\n";
    } else if (StartsWithNoCase(line, "RCPT TO:")) {
      if (Reply(client, "RCPT", 250, "OK")) envelope += line + "\n";
    } else if (StartsWithNoCase(line, "DATA")) {
      if (!Reply(client, "DATA", 354, "Go ahead")) continue;
      std::string data;
      bool ended = false;
      while (ReadLine(client, pending, &line)) {
        if (line == ".") {
          ended = true;
          break;
        }
        if (!line.empty() && line[0] == '.') line.erase(0, 1);
        data += line + "\r\n";
      }
      if (!ended) return;
      if (Reply(client, "END", 250, "Accepted")) {
        char name[64];
        std::snprintf(name, sizeof name, "\\message%04d", ++g_messages);
        WriteFileBytes(g_folder + name + ".eml", data);
        WriteFileBytes(g_folder + name + ".env", envelope);
      }
    } else if (StartsWithNoCase(line, "RSET") || StartsWithNoCase(line, "NOOP")) {
      SendText(client, "250 OK\r\n");
    } else if (StartsWithNoCase(line, "QUIT")) {
      SendText(client, "221 Bye\r\n");
      return;
    } else {
      SendText(client, "500 Unknown command\r\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string portFile;
  int fixedPort = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      g_folder = argv[++i];
    } else if (arg == "--port-file" && i + 1 < argc) {
      portFile = argv[++i];
    } else if (arg == "--reply" && i + 1 < argc) {
      std::string rule = argv[++i];
      size_t equals = rule.find('=');
      if (equals != std::string::npos) g_replies[rule.substr(0, equals)] = std::atoi(rule.c_str() + equals + 1);
    } else if (arg == "--mute") {
      g_mute = true;
    } else if (arg == "--port" && i + 1 < argc) {
      fixedPort = std::atoi(argv[++i]);
    }
  }
  if (g_folder.empty() || portFile.empty()) {
    std::fprintf(stderr, "usage: smtpserver --folder <dir> --port-file <file> [--reply STAGE=CODE] [--mute]\n");
    return 2;
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(fixedPort));
  int length = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::fprintf(stderr, "smtpserver: cannot listen on port %d (error %d)\n", fixedPort, WSAGetLastError());
    return 1;
  }
  // Written whole under another name first, so a reader never sees half a number.
  char port[16];
  std::snprintf(port, sizeof port, "%u", static_cast<unsigned>(ntohs(address.sin_port)));
  std::string partial = portFile + ".part";
  if (!WriteFileBytes(partial, port) || !MoveFileExA(partial.c_str(), portFile.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::fprintf(stderr, "smtpserver: cannot write %s (error %lu)\n", portFile.c_str(), GetLastError());
    return 1;
  }
  for (;;) {
    SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    Serve(client);
    closesocket(client);
  }
}
