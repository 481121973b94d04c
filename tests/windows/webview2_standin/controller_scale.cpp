/*
 * Answers a request for ICoreWebView2Controller3 with a small COM object of its own, built on a C
 * function table. QueryScaleSettings creates it with one reference for the caller and takes one on
 * the controller, which the last Release gives back. The two scale setters write a record, and
 * QueryInterface goes on to the controller.
 */
#include "controller_scale.h"

#include <memory>

#include "record.h"

namespace standin {
namespace {

// `face` must stay the first member: FaceOf turns the interface pointer straight into a ScaleFace
// pointer.
struct ScaleFace {
  ICoreWebView2Controller3 face;
  LONG references = 1;
  ICoreWebView2Controller* controller;  // holds a reference
};

ScaleFace* FaceOf(ICoreWebView2Controller3* self) { return reinterpret_cast<ScaleFace*>(self); }

HRESULT STDMETHODCALLTYPE NotImplemented() { return E_NOTIMPL; }

ICoreWebView2Controller3Vtbl* ScaleTable() {
  // Built at the first call and shared by all faces, so it has to outlive them.
  static ICoreWebView2Controller3Vtbl table = [] {
    ICoreWebView2Controller3Vtbl t;
    auto** slots = reinterpret_cast<void**>(&t);
    for (std::size_t i = 0; i < sizeof t / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&NotImplemented);
    // One object for COM: every other interface is the controller's.
    t.QueryInterface = [](ICoreWebView2Controller3* self, REFIID iid, void** object) {
      ICoreWebView2Controller* controller = FaceOf(self)->controller;
      return controller->lpVtbl->QueryInterface(controller, iid, object);
    };
    t.AddRef = [](ICoreWebView2Controller3* self) {
      return static_cast<ULONG>(InterlockedIncrement(&FaceOf(self)->references));
    };
    t.Release = [](ICoreWebView2Controller3* self) {
      const LONG left = InterlockedDecrement(&FaceOf(self)->references);
      if (left == 0) {
        // Read before the face is deleted, since the pointer goes with it.
        ICoreWebView2Controller* controller = FaceOf(self)->controller;
        std::unique_ptr<ScaleFace>(FaceOf(self)).reset();
        controller->lpVtbl->Release(controller);
      }
      return static_cast<ULONG>(left);
    };
    t.put_ShouldDetectMonitorScaleChanges = [](ICoreWebView2Controller3*, BOOL value) {
      Record("detect_monitor_scale").Flag("value", value).Write();
      return S_OK;
    };
    t.put_RasterizationScale = [](ICoreWebView2Controller3*, double scale) {
      Record("rasterization_scale").Field("scale", scale).Write();
      return S_OK;
    };
    return t;
  }();
  return &table;
}

}  // namespace

HRESULT QueryScaleSettings(ICoreWebView2Controller* controller, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // `object` stays untouched here; the controller's QueryInterface then gives its own answer.
  if (!IsEqualIID(iid, IID_ICoreWebView2Controller3)) return E_NOINTERFACE;
  controller->lpVtbl->AddRef(controller);
  *object = std::make_unique<ScaleFace>(ScaleFace{{ScaleTable()}, 1, controller}).release();
  return S_OK;
}

}  // namespace standin
