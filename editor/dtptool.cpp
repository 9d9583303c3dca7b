#include "dtptool.h"

#include <vector>

namespace {

std::vector<CDtpTool*>& Tools() {
  static std::vector<CDtpTool*> tools;
  return tools;
}

}  // namespace

int CDtpTool::c_nMode = 0;

CDtpTool::CDtpTool(int nMode) : m_nMode(nMode) { Tools().push_back(this); }

CDtpTool::~CDtpTool() {
  auto& tools = Tools();
  for (auto it = tools.begin(); it != tools.end(); ++it)
    if (*it == this) {
      tools.erase(it);
      break;
    }
}

CDtpTool* CDtpTool::FindTool(int nMode) {
  for (CDtpTool* pTool : Tools())
    if (pTool->m_nMode == nMode) return pTool;
  return nullptr;
}
