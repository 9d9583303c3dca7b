// The document objects: one header (name, value), the header collection and the
// document-input object that carries a message's headers and its transfer state.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "dispatch.h"

namespace smtpctl {

class DocHeader : public DispatchObject {
 public:
  DocHeader(std::wstring name, std::wstring value);
  const std::wstring& name() const { return name_; }
  const std::wstring& value() const { return value_; }

 protected:
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  const DispName* Names() const override;

 private:
  std::wstring name_;
  std::wstring value_;
};

class DocHeaders : public DispatchObject {
 public:
  DocHeaders();
  ~DocHeaders() override;
  // Refuses names that could not stand in a header line.
  HRESULT Add(const std::wstring& name, const std::wstring& value, DocHeader** added);
  void Clear();
  size_t Count() const { return items_.size(); }
  DocHeader* At(size_t index) const { return items_[index]; }

 protected:
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  const DispName* Names() const override;

 private:
  std::vector<DocHeader*> items_;  // each holds one reference
};

class DocInput : public DispatchObject {
 public:
  DocInput();
  ~DocInput() override;
  DocHeaders* headers() const { return headers_; }
  void SetState(long state) { state_ = state; }
  void SetBytesTransferred(long bytes) { bytes_ = bytes; }
  long state() const { return state_; }

 protected:
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  const DispName* Names() const override;

 private:
  DocHeaders* headers_;
  long state_ = 0;
  long bytes_ = 0;
};

// Reads a header list (the collection's enumerator, or any IEnumVARIANT of objects
// with Name and Value, or a collection itself) into name/value pairs.
HRESULT ReadHeaderList(IUnknown* list, std::vector<std::pair<std::wstring, std::wstring>>* out);

}  // namespace smtpctl
