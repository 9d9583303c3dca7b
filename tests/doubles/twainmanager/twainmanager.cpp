// A scripted TWAIN source manager. It logs every call and answers from
// C:\windows\twainmgr.ini:
//
//   [Manager]
//   Log=<file>
//   Sources=<name>|<name>|...        listed by MSG_GETFIRST/MSG_GETNEXT; MSG_OPENDS of
//                                    another name fails with TWCC_NODS
//   <TRIPLET>=<rc>[,<cc>]            the answer of one call: OPENDSM, CLOSEDSM,
//                                    USERSELECT, GETFIRST, GETDEFAULT, OPENDS, CLOSEDS,
//                                    ENABLEDS, DISABLEDS, CAPABILITY
//   ManagerStatus=<rc>               answer of DAT_STATUS asked of the manager; the
//                                    condition is that of the manager's last failed call
//   SourceStatus=<rc>[,<cc>]         answer of DAT_STATUS asked of a source
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../common/double_log.h"
#include "twain/twain_types.h"

namespace {

// Plays the source manager's side of a TWAIN session from a script, so a test can make a chosen
// call fail. DSM_Entry logs the call first, then answers status requests itself and sends the rest
// through Answer, apart from events. Settings are looked up again for each call, so a test can
// change the script between two calls. Only two things carry over: the condition left by the last
// answer, and the position in the source list.
std::string Script() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\twainmgr.ini";
}

// A missing key gives an empty string, which callers take as "not scripted". Values are cut at
// 1023 characters, which also limits the whole Sources list.
std::string Setting(const char* key) {
  char value[1024] = {};
  GetPrivateProfileStringA("Manager", key, "", value, sizeof value, Script().c_str());
  return value;
}

void Log(const std::string& line) { doubles::AppendLine(Setting("Log"), line); }

// Empty names are dropped before ids are given out: "A||B" yields A and B, with ids 1 and 2.
std::vector<std::string> Sources() {
  std::vector<std::string> names;
  std::string name;
  std::istringstream in(Setting("Sources"));
  while (std::getline(in, name, '|'))
    if (!name.empty()) names.push_back(name);
  return names;
}

// Set by each Answer call, and handed out and cleared when the manager's status is asked.
TW_UINT16 g_condition = TWCC_SUCCESS;
// Index of the source the next MSG_GETNEXT returns; its id is this index plus one.
size_t g_next = 0;

// The scripted answer of a triplet, or the given default.
TW_UINT16 Answer(const char* key, TW_UINT16 rc, TW_UINT16 cc = TWCC_SUCCESS) {
  std::string text = Setting(key);
  // A scripted value replaces the default condition as well as the code: "1,3" gives code 1 with
  // condition 3, while "1" alone gives TWCC_BUMMER, whatever default the caller passed.
  if (!text.empty()) {
    rc = static_cast<TW_UINT16>(std::strtoul(text.c_str(), nullptr, 0));
    size_t comma = text.find(',');
    cc = comma == std::string::npos ? TWCC_BUMMER : static_cast<TW_UINT16>(std::strtoul(text.c_str() + comma + 1, nullptr, 0));
  }
  // A success clears the condition of an earlier failure, even if the script names one, as in
  // "0,5".
  g_condition = rc == TWRC_SUCCESS ? TWCC_SUCCESS : cc;
  return rc;
}

void FillSource(TW_IDENTITY* identity, const std::string& name, TW_UINT32 id) {
  std::memset(identity, 0, sizeof *identity);
  identity->Id = id;
  identity->ProtocolMajor = 1;
  identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
  // A long name fills the whole field, without an ending NUL, as some sources do.
  std::memcpy(identity->ProductName, name.c_str(), name.size() < 34 ? name.size() + 1 : 34);
}

TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity) {
  auto sources = Sources();
  switch (msg) {
    case MSG_GETFIRST:
      g_next = 0;
      // fall through
    case MSG_GETNEXT: {
      TW_UINT16 rc = Answer(msg == MSG_GETFIRST ? "GETFIRST" : "GETNEXT", TWRC_SUCCESS);
      // A scripted refusal returns before the position moves, so the next MSG_GETNEXT offers the
      // same source.
      if (rc != TWRC_SUCCESS) return rc;
      if (g_next >= sources.size()) return TWRC_ENDOFLIST;
      FillSource(identity, sources[g_next], static_cast<TW_UINT32>(g_next + 1));
      ++g_next;
      return TWRC_SUCCESS;
    }
    case MSG_GETDEFAULT: {
      TW_UINT16 rc = Answer("GETDEFAULT", TWRC_SUCCESS);
      // With no sources listed the call still succeeds and leaves the identity as the caller
      // filled it.
      if (rc == TWRC_SUCCESS && !sources.empty()) FillSource(identity, sources[0], 1);
      return rc;
    }
    case MSG_USERSELECT: {
      TW_UINT16 rc = Answer("USERSELECT", TWRC_SUCCESS);
      if (rc == TWRC_SUCCESS && !sources.empty()) FillSource(identity, sources[0], 1);
      return rc;
    }
    case MSG_OPENDS: {
      for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == identity->ProductName) {
          // The same id the listing gives this name. It is written before the scripted answer, so
          // it stays even when that answer refuses the opening.
          identity->Id = static_cast<TW_UINT32>(i + 1);
          return Answer("OPENDS", TWRC_SUCCESS);
        }
      // A scripted OPENDS applies to an unlisted name too, replacing TWCC_NODS.
      return Answer("OPENDS", TWRC_FAILURE, TWCC_NODS);
    }
    case MSG_CLOSEDS:
      return Answer("CLOSEDS", TWRC_SUCCESS);
    default:
      return Answer("IDENTITY", TWRC_FAILURE, TWCC_BADPROTOCOL);
  }
}

}  // namespace

extern "C" TW_UINT16 WINAPI DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                                      TW_UINT16 msg, TW_MEMREF data) {
  std::ostringstream line;
  line << "dest=" << (dest ? "source" : "manager") << " dg=" << dg << " dat=0x" << std::hex << dat << " msg=0x"
       << msg << std::dec;
  if (dat == DAT_IDENTITY && data) line << " name=" << static_cast<TW_IDENTITY*>(data)->ProductName;
  if (origin) line << " app=" << origin->ProductName;
  Log(line.str());
  // Handled before the switch because Answer would overwrite the very condition being asked for.
  if (dat == DAT_STATUS) {
    auto* status = static_cast<TW_STATUS*>(data);
    if (dest) {
      std::string text = Setting("SourceStatus");
      TW_UINT16 rc = static_cast<TW_UINT16>(std::strtoul(text.c_str(), nullptr, 0));
      size_t comma = text.find(',');
      // A source's condition comes from the script alone; g_condition is neither read nor cleared
      // here.
      status->ConditionCode = comma == std::string::npos ? 0 : static_cast<TW_UINT16>(std::strtoul(text.c_str() + comma + 1, nullptr, 0));
      return rc;
    }
    std::string text = Setting("ManagerStatus");
    TW_UINT16 rc = static_cast<TW_UINT16>(std::strtoul(text.c_str(), nullptr, 0));
    status->ConditionCode = g_condition;
    // Reading uses the condition up: a second status request in a row gets TWCC_SUCCESS.
    g_condition = TWCC_SUCCESS;
    return rc;
  }
  switch (dat) {
    case DAT_PARENT:
      return Answer(msg == MSG_OPENDSM ? "OPENDSM" : "CLOSEDSM", TWRC_SUCCESS);
    case DAT_IDENTITY:
      return Identity(msg, static_cast<TW_IDENTITY*>(data));
    case DAT_USERINTERFACE:
      return Answer(msg == MSG_ENABLEDS ? "ENABLEDS" : "DISABLEDS", TWRC_SUCCESS);
    case DAT_CAPABILITY:
      return Answer("CAPABILITY", TWRC_FAILURE, TWCC_CAPUNSUPPORTED);
    case DAT_EVENT:
      // Tells the application to dispatch the message itself. Bypassing Answer keeps a pending
      // failure condition intact while the message loop runs.
      return TWRC_NOTDSEVENT;
    default:
      return Answer("OTHER", TWRC_FAILURE, TWCC_BADPROTOCOL);
  }
}
