#include "docbase.h"

#include <algorithm>
#include <vector>

namespace {

// The documents alive, so that a record being read or written can find its
// document from the archive's framework document.
std::vector<CDtpDocBase*>& LiveDocuments() {
  static std::vector<CDtpDocBase*> documents;
  return documents;
}

}  // namespace

CDtpDocBase::CDtpDocBase() : m_wVersion(kDocVersion) {
  LiveDocuments().push_back(this);
}

CDtpDocBase::~CDtpDocBase() {
  auto& documents = LiveDocuments();
  documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
}

CDtpDocBase* CDtpDocBase::FromArchive(const CArchive& ar) {
  const void* pDoc = ar.m_pDocument;
  if (pDoc == nullptr) return nullptr;
  for (CDtpDocBase* pBase : LiveDocuments())
    if (pBase->GetArchiveDocument() == pDoc) return pBase;
  return nullptr;
}
