#include "stand_in_engine.h"

#include "runtime/windows/web_view_loader.h"

namespace test_support {
namespace {

constexpr DWORD kStartMs = 20000;

}  // namespace

ScopedVariable::ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedVariable::~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

StandInEngine::StandInEngine(const std::wstring& folder)
    : log_(folder + L"\\engine.log"),
      trigger_(folder + L"\\trigger.txt"),
      log_variable_(L"QZ_WEBVIEW2_STANDIN_LOG", log_),
      trigger_variable_(L"QZ_WEBVIEW2_STANDIN_TRIGGER", trigger_) {
  window_ = CreateWindowExW(0, L"STATIC", L"check test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  const rt::CreateEnvironmentFunction create = rt::LoadWebViewLoader(failure_);
  if (window_ == nullptr || create == nullptr) return;
  const std::wstring data = folder + L"\\data";
  CreateDirectoryW(data.c_str(), nullptr);
  engine_ = check::StartEngine(create, data, window_, kStartMs);
  if (!engine_.view) failure_ = "the engine did not start";
}

StandInEngine::~StandInEngine() {
  check::CloseEngine(engine_);
  if (window_ != nullptr) DestroyWindow(window_);
}

bool StandInEngine::Trigger(const std::string& lines) const {
  const std::wstring part = trigger_ + L".part";
  return PutFile(part, lines) && MoveFileExW(part.c_str(), trigger_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool PutFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size();
  CloseHandle(file);
  return whole;
}

}  // namespace test_support
