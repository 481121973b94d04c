#pragma once
// A COM object of ours with one interface: its reference count and
// QueryInterface. Objects are made with MakeComObject and live as long as
// anyone holds a reference.
#include <unknwn.h>

#include <atomic>
#include <memory>
#include <utility>

#include "runtime/windows/com_ptr.h"

namespace rt {

template <class Interface, const IID* kIid>
class ComObject : public Interface {
 public:
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == *kIid) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) std::unique_ptr<ComObject>(this).reset();
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// A new object holding its first reference.
template <class Object, class... Args>
ComPtr<Object> MakeComObject(Args&&... args) {
  return ComPtr<Object>::Adopt(std::make_unique<Object>(std::forward<Args>(args)...).release());
}

}  // namespace rt
