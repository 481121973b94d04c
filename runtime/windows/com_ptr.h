#pragma once
// One reference to a COM object, released when it goes.
#include <unknwn.h>

#include <utility>

namespace rt {

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : object_(other.object_) { AddRef(); }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference the caller already holds.
  static ComPtr Adopt(Interface* object) {
    ComPtr pointer;
    pointer.object_ = object;
    return pointer;
  }
  // Adds a reference of its own.
  static ComPtr Share(Interface* object) {
    ComPtr pointer;
    pointer.object_ = object;
    pointer.AddRef();
    return pointer;
  }

  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For a call that hands out a new reference through an out parameter.
  Interface** Out() {
    Reset();
    return &object_;
  }

  void Reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

  // The same object through another of its interfaces; empty if it has none.
  template <class Other>
  ComPtr<Other> As(const IID& iid) const {
    ComPtr<Other> other;
    if (object_ != nullptr) object_->QueryInterface(iid, reinterpret_cast<void**>(other.Out()));
    return other;
  }

 private:
  void AddRef() {
    if (object_ != nullptr) object_->AddRef();
  }

  Interface* object_ = nullptr;
};

}  // namespace rt
