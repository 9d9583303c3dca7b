// The switches of the page editor's command line as the editor reads them: what
// "/TYPE=" and "/LST=" give. It stands here, free of the editor, so that a program
// that starts the editor (the launcher hands it a list file) can check what it
// writes against the reading rule itself.
#pragma once

#include <stdlib.h>

#include <string>

namespace suite {

struct EditorSwitches {
  bool hasSwitch = false;  // the line holds a "/" at all
  bool modeSet = false;    // a "/TYPE=" with a value
  long mode = 0;           // its number (text that is no number gives 0)
  bool listSet = false;    // a "/LST=" with a value
  std::string listPath;    // the list file it names, upper-cased as the whole line is
};

// Reads the switches of a command line (the program name not included). The line
// is upper-cased and trimmed of spaces; each token starts at a "/" and ends before
// the next space, or, when a double quote comes before that space, just after the
// quote that closes it (at the end of the line when none does). One character after
// a token separates it from the rest. A "/LST=" value is the text between the
// first and the last quote of the token, the text after its only quote, or, without
// quotes, the text after the "=". Later switches of a kind replace earlier ones.
inline EditorSwitches ReadEditorSwitches(const std::string& commandLine) {
  EditorSwitches result;
  std::string line = commandLine;
  for (char& ch : line)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  size_t first = line.find_first_not_of(' ');
  size_t last = line.find_last_not_of(' ');
  line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  if (line.find('/') == std::string::npos) return result;
  result.hasSwitch = true;

  size_t pos = 0;
  while ((pos = line.find('/', pos)) != std::string::npos) {
    size_t space = line.find(' ', pos);
    size_t quote = line.find('"', pos);
    size_t end = space;
    if (quote != std::string::npos && (space == std::string::npos || quote < space)) {
      size_t close = line.find('"', quote + 1);
      end = close == std::string::npos ? std::string::npos : close + 1;
    }
    std::string token = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);

    if (token.compare(0, 6, "/TYPE=") == 0 && token.size() > 6) {
      result.modeSet = true;
      result.mode = strtol(token.c_str() + 6, nullptr, 10);
    } else if (token.compare(0, 5, "/LST=") == 0 && token.size() > 5) {
      size_t open = token.find('"');
      size_t close = token.rfind('"');
      if (open == std::string::npos)
        result.listPath = token.substr(5);
      else if (close == open)
        result.listPath = token.substr(open + 1);
      else
        result.listPath = token.substr(open + 1, close - open - 1);
      result.listSet = true;
    }

    if (end == std::string::npos || end >= line.size()) break;
    pos = end + 1;  // the one separating character
  }
  return result;
}

}  // namespace suite
