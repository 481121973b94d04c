#include "runtime/windows/check/check_engine.h"

#include <chrono>
#include <memory>

#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/web_view_host.h"
#include "runtime/windows/web_view_options.h"
#include "runtime/windows/web_view_scale.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

constexpr const char* kStandInMark = "QzWebView2StandIn";
constexpr double kMiddleTextSize = 1.0;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

HMODULE LoaderModule(rt::CreateEnvironmentFunction create) {
  HMODULE module = nullptr;
  if (create == nullptr ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(create)), &module))
    return nullptr;
  return module;
}

// As the player's window sets its page up.
void SetUpView(EngineStart& engine, HWND panel) {
  RECT bounds{};
  GetClientRect(panel, &bounds);
  engine.controller->put_Bounds(bounds);
  rt::ScaleToWindow(*engine.controller.Get(), panel, kMiddleTextSize);
  rt::ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(engine.view->get_Settings(settings.Out())) && settings) {
    settings->put_IsScriptEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  }
  rt::ServeFlashPlayer(engine.view);
}

}  // namespace

// What the engine's answers fill in; the handlers hold it, so an answer that
// comes after the check stopped waiting finds it still there, and is let go.
struct Pending {
  EngineStart engine;
  bool environment_done = false;
  bool controller_done = false;
  bool abandoned = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

EngineStart StartEngine(rt::CreateEnvironmentFunction create, const std::wstring& data_folder, HWND panel,
                        unsigned long timeout_ms) {
  auto pending = std::make_shared<Pending>();
  auto on_controller = rt::MakeComObject<rt::ControllerCreatedHandler>(
      [pending](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        if (pending->abandoned) {
          if (controller != nullptr) controller->Close();
          return S_OK;
        }
        pending->controller_done = true;
        pending->engine.controller_ms = MsSince(pending->start);
        pending->engine.result = FAILED(result) ? result : controller == nullptr ? E_POINTER : S_OK;
        if (SUCCEEDED(pending->engine.result))
          pending->engine.controller = rt::ComPtr<ICoreWebView2Controller>::Share(controller);
        return S_OK;
      });
  auto on_environment = rt::MakeComObject<rt::EnvironmentCreatedHandler>(
      [pending, panel, on_controller](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (pending->abandoned) return S_OK;
        pending->environment_done = true;
        pending->engine.environment_ms = MsSince(pending->start);
        pending->engine.result = FAILED(result) ? result : environment == nullptr ? E_POINTER : S_OK;
        if (FAILED(pending->engine.result)) return S_OK;
        pending->engine.environment = rt::ComPtr<ICoreWebView2Environment>::Share(environment);
        const HRESULT asked = environment->CreateCoreWebView2Controller(panel, on_controller.Get());
        if (FAILED(asked)) {
          pending->engine.result = asked;
          pending->controller_done = true;
        }
        return S_OK;
      });
  const HRESULT asked = create(nullptr, data_folder.c_str(), rt::GameWebViewOptions().Get(), on_environment.Get());
  if (FAILED(asked)) {
    pending->abandoned = true;
    EngineStart engine;
    engine.result = asked;
    engine.answered = true;
    return engine;
  }
  const bool answered = PumpUntil(
      [&] {
        return pending->controller_done || (pending->environment_done && FAILED(pending->engine.result));
      },
      timeout_ms);
  pending->abandoned = true;
  EngineStart engine = std::move(pending->engine);
  engine.answered = answered;
  if (!answered) {
    engine.result = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    CloseEngine(engine);
    return engine;
  }
  if (engine.controller) {
    const HRESULT got = engine.controller->get_CoreWebView2(engine.view.Out());
    if (FAILED(got) || !engine.view) {
      engine.result = FAILED(got) ? got : E_NOINTERFACE;
      CloseEngine(engine);
      return engine;
    }
    SetUpView(engine, panel);
  }
  return engine;
}

void CloseEngine(EngineStart& engine) {
  if (engine.controller) engine.controller->Close();
  engine.view.Reset();
  engine.controller.Reset();
  engine.environment.Reset();
}

std::wstring LoaderPath(rt::CreateEnvironmentFunction create) {
  const HMODULE module = LoaderModule(create);
  if (module == nullptr) return {};
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return path;
}

bool LoaderIsStandIn(rt::CreateEnvironmentFunction create) {
  const HMODULE module = LoaderModule(create);
  return module != nullptr && GetProcAddress(module, kStandInMark) != nullptr;
}

std::string EngineVersion(const rt::ComPtr<ICoreWebView2Environment>& environment) {
  if (!environment) return {};
  LPWSTR version = nullptr;
  if (FAILED(environment->get_BrowserVersionString(&version)) || version == nullptr) return {};
  const std::string text = rt::Utf8FromWide(version);
  CoTaskMemFree(version);
  return text;
}

}  // namespace check
