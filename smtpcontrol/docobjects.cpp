/*
 * Gives automation clients objects for editing mail headers and watching a transfer, and turns a
 * header list passed in as a COM object into name/value pairs. A DocInput owns one DocHeaders,
 * which holds one reference to each DocHeader; HeaderEnum walks that collection. Clients come in
 * through each class's Call, which selects on the dispatch id. ReadHeaderList goes the other way
 * and works through COM interfaces alone, so its list may come from another module.
 */
#include "docobjects.h"

#include <smtpctl/comobject.h>
#include <smtpctl/smtpctl.h>

namespace smtpctl {

namespace {

// A live enumerator over a header collection: headers added after it was taken
// are met too, because it reads the collection at each step.
class HeaderEnum : public ComObject<IEnumVARIANT, IID_IEnumVARIANT> {
 public:
  // Holds a reference to the collection, so the enumerator can outlive the client's own, and
  // counts itself in the module so that it stays loaded meanwhile.
  explicit HeaderEnum(DocHeaders* headers, size_t next = 0) : headers_(headers), next_(next) {
    headers_->AddRef();
    ModuleAddRef();
  }
  ~HeaderEnum() override {
    headers_->Release();
    ModuleRelease();
  }
  // Returns S_FALSE when it runs short: with three headers and wanted 2, the first call gives two
  // headers and S_OK, the second gives one header and S_FALSE. The count is read at each step, so
  // a Clear in mid-walk ends it.
  STDMETHODIMP Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    if (out == nullptr) return E_POINTER;
    ULONG got = 0;
    while (got < wanted && next_ < headers_->Count()) {
      VariantInit(&out[got]);
      ReturnDispatch(&out[got], headers_->At(next_));
      ++got;
      ++next_;
    }
    if (fetched != nullptr) *fetched = got;
    return got == wanted ? S_OK : S_FALSE;
  }
  // Landing exactly on the end still counts as success: from position 1 of 3, Skip(2) gives S_OK
  // and Skip(3) gives S_FALSE.
  STDMETHODIMP Skip(ULONG count) override {
    next_ += count;
    return next_ <= headers_->Count() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumVARIANT** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new HeaderEnum(headers_, next_);
    return S_OK;
  }

 private:
  DocHeaders* headers_;
  size_t next_;
};

// A name needs at least one character, each from 33 to 126 and not a colon. A blank, line break or
// colon would end the name early in a header line.
bool IsHeaderName(const std::wstring& name) {
  if (name.empty()) return false;
  for (wchar_t ch : name) {
    if (ch <= 32 || ch >= 127 || ch == L':') return false;
  }
  return true;
}

// Reads a property as text; other types are converted, so the number 42 reads as "42".
// VariantClear runs on failure too, because value still holds what Invoke returned when the
// conversion fails.
HRESULT ReadProperty(IDispatch* object, DISPID id, std::wstring* out) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = VariantChangeType(&value, &value, 0, VT_BSTR);
  if (SUCCEEDED(hr)) out->assign(V_BSTR(&value) ? V_BSTR(&value) : L"");
  VariantClear(&value);
  return hr;
}

}  // namespace

// DocHeader ------------------------------------------------------------------

DocHeader::DocHeader(std::wstring name, std::wstring value)
    : DispatchObject(DIID_DocHeader), name_(std::move(name)), value_(std::move(value)) {}

const DispName* DocHeader::Names() const {
  static const DispName names[] = {{L"Name", DISPID_DocHeader_Name}, {L"Value", DISPID_DocHeader_Value}, {nullptr, 0}};
  return names;
}

HRESULT DocHeader::Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  std::wstring* field = id == DISPID_DocHeader_Name ? &name_ : id == DISPID_DocHeader_Value ? &value_ : nullptr;
  if (field == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (IsPut(flags)) {
    // The new text goes into a local first, so a refused argument leaves the field as it was. Only
    // a name is checked; a value takes any string.
    std::wstring text;
    HRESULT hr = ArgString(params, 0, &text);
    if (FAILED(hr)) return hr;
    if (id == DISPID_DocHeader_Name && !IsHeaderName(text)) return E_INVALIDARG;
    *field = text;
    return S_OK;
  }
  return ReturnString(result, *field);
}

// DocHeaders -----------------------------------------------------------------

DocHeaders::DocHeaders() : DispatchObject(DIID_DocHeaders) {}

DocHeaders::~DocHeaders() { Clear(); }

// Gives up the collection's references; a header that a client still holds lives on outside the
// collection.
void DocHeaders::Clear() {
  for (DocHeader* header : items_) header->Release();
  items_.clear();
}

// The new header's first reference belongs to items_, and a caller that passes `added` gets a
// second one to release. Names may repeat.
HRESULT DocHeaders::Add(const std::wstring& name, const std::wstring& value, DocHeader** added) {
  if (!IsHeaderName(name)) return E_INVALIDARG;
  DocHeader* header = new DocHeader(name, value);
  items_.push_back(header);
  if (added != nullptr) {
    header->AddRef();
    *added = header;
  }
  return S_OK;
}

const DispName* DocHeaders::Names() const {
  static const DispName names[] = {{L"Item", DISPID_DocHeaders_Item},
                                   {L"Count", DISPID_DocHeaders_Count},
                                   {L"Add", DISPID_DocHeaders_Add},
                                   {L"Clear", DISPID_DocHeaders_Clear},
                                   {L"_NewEnum", DISPID_DocHeaders_NewEnum},
                                   {nullptr, 0}};
  return names;
}

HRESULT DocHeaders::Call(DISPID id, WORD, DISPPARAMS* params, VARIANT* result) {
  switch (id) {
    case DISPID_DocHeaders_Count:
      return ReturnLong(result, static_cast<long>(items_.size()));
    case DISPID_DocHeaders_Item: {
      long index = 0;
      HRESULT hr = ArgLong(params, 0, &index);
      if (FAILED(hr)) return hr;
      // Items count from 1: with two headers, 1 and 2 give items_[0] and items_[1], while 0 and 3
      // are refused.
      if (index < 1 || static_cast<size_t>(index) > items_.size()) return DISP_E_BADINDEX;
      return ReturnDispatch(result, items_[index - 1]);
    }
    case DISPID_DocHeaders_Add: {
      std::wstring name, value;
      HRESULT hr = ArgString(params, 0, &name);
      if (SUCCEEDED(hr)) hr = ArgString(params, 1, &value);
      if (FAILED(hr)) return hr;
      DocHeader* added = nullptr;
      hr = Add(name, value, &added);
      if (FAILED(hr)) return hr;
      V_VT(result) = VT_DISPATCH;
      V_DISPATCH(result) = added;  // the caller's reference
      return S_OK;
    }
    case DISPID_DocHeaders_Clear:
      Clear();
      return S_OK;
    case DISPID_DocHeaders_NewEnum:
      V_VT(result) = VT_UNKNOWN;
      V_UNKNOWN(result) = new HeaderEnum(this);
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// DocInput -------------------------------------------------------------------

DocInput::DocInput() : DispatchObject(DIID_DocInput), headers_(new DocHeaders) {}

DocInput::~DocInput() { headers_->Release(); }

const DispName* DocInput::Names() const {
  static const DispName names[] = {{L"Headers", DISPID_DocInput_Headers},
                                   {L"State", DISPID_DocInput_State},
                                   {L"BytesTransferred", DISPID_DocInput_BytesTransferred},
                                   {nullptr, 0}};
  return names;
}

HRESULT DocInput::Call(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result) {
  if (IsPut(flags)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case DISPID_DocInput_Headers:
      return ReturnDispatch(result, headers_);
    case DISPID_DocInput_State:
      return ReturnLong(result, state_);
    case DISPID_DocInput_BytesTransferred:
      return ReturnLong(result, bytes_);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Header lists ------------------------------------------------------------------

HRESULT ReadHeaderList(IUnknown* list, std::vector<std::pair<std::wstring, std::wstring>>* out) {
  out->clear();
  if (list == nullptr) return S_OK;
  IEnumVARIANT* items = nullptr;
  HRESULT hr = list->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
  if (FAILED(hr)) {
    // A collection handed over in place of its enumerator: ask it for one.
    IDispatch* collection = nullptr;
    hr = list->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&collection));
    if (FAILED(hr)) return E_INVALIDARG;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    // Both flags are passed because a collection may offer its enumerator as a property or as a
    // method.
    hr = collection->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                            &value, nullptr, nullptr);
    collection->Release();
    // V_UNKNOWN also reads a VT_DISPATCH value, since IDispatch derives from IUnknown and both
    // pointers share the variant's union.
    if (SUCCEEDED(hr) && (V_VT(&value) == VT_UNKNOWN || V_VT(&value) == VT_DISPATCH) && V_UNKNOWN(&value))
      hr = V_UNKNOWN(&value)->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
    else
      hr = E_INVALIDARG;
    // items has its own reference from QueryInterface, so it survives this.
    VariantClear(&value);
    if (FAILED(hr)) return hr;
  }
  // An enumerator that was already partly read is taken from its beginning.
  items->Reset();
  VARIANT item;
  VariantInit(&item);
  ULONG fetched = 0;
  hr = S_OK;
  while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    if ((V_VT(&item) == VT_DISPATCH) && V_DISPATCH(&item) != nullptr) {
      std::wstring name, value;
      // The ids are used directly, with no lookup by name, so objects in the list must use
      // DocHeader's ids for Name and Value. An item that fails either read is left out without
      // failing the list.
      if (SUCCEEDED(ReadProperty(V_DISPATCH(&item), DISPID_DocHeader_Name, &name)) &&
          SUCCEEDED(ReadProperty(V_DISPATCH(&item), DISPID_DocHeader_Value, &value))) {
        out->emplace_back(name, value);
      }
    }
    VariantClear(&item);
  }
  items->Release();
  return hr;
}

}  // namespace smtpctl
