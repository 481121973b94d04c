/*
 * Asks oleacc for a window's IAccessible and copies what it says into an MsaaFacts. ReadMsaa gets
 * the object and marks the facts available; ReadFrom then makes four independent queries, and one
 * that fails leaves its fields at their defaults. Available facts can therefore still have an
 * empty name or a zero role.
 */
#include "msaa_facts.h"

#include <oleacc.h>

#include <memory>

namespace reader {
namespace {

// IAccessible's interface id, spelt out: the IID_IAccessible that mingw-w64's
// oleacc import library offers resolves to a jump stub, not to the id.
constexpr IID kAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, ComRelease>;

struct BstrFree {
  void operator()(wchar_t* text) const { SysFreeString(text); }
};
using BstrPtr = std::unique_ptr<wchar_t, BstrFree>;

// Clears whatever the call stored in it, on every path. Copying is off because two copies would
// free the same contents twice.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

// Selects the object itself rather than one of its numbered children.
VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

std::wstring RoleText(long role) {
  wchar_t text[128] = {};
  GetRoleTextW(static_cast<DWORD>(role), text, static_cast<UINT>(std::size(text)));
  return text;
}

void ReadFrom(IAccessible& accessible, MsaaFacts& facts) {
  BSTR name = nullptr;
  if (SUCCEEDED(accessible.get_accName(Self(), &name)) && name != nullptr) {
    BstrPtr owned(name);
    // Copied by the BSTR's stored length, so a null inside the name does not cut it short.
    facts.name.assign(name, SysStringLen(name));
  }
  Variant role;
  // A role can also come back as a string; only a numeric one can be looked up by GetRoleTextW.
  if (SUCCEEDED(accessible.get_accRole(Self(), role.get())) && (*role).vt == VT_I4) {
    facts.role = (*role).lVal;
    facts.role_text = RoleText(facts.role);
  }
  Variant state;
  if (SUCCEEDED(accessible.get_accState(Self(), state.get())) && (*state).vt == VT_I4) facts.state = (*state).lVal;
  long left = 0, top = 0, width = 0, height = 0;
  if (SUCCEEDED(accessible.accLocation(&left, &top, &width, &height, Self())))
    facts.location = RECT{left, top, left + width, top + height};
}

}  // namespace

MsaaFacts ReadMsaa(HWND window, long object) {
  MsaaFacts facts;
  void* raw = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), kAccessible, &raw)) || raw == nullptr)
    return facts;
  // Takes over the reference the call handed out, and releases it on return.
  AccessiblePtr accessible(static_cast<IAccessible*>(raw));
  facts.available = true;
  ReadFrom(*accessible, facts);
  return facts;
}

}  // namespace reader
