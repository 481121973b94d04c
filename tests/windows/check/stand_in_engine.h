#pragma once
// The stand-in engine started as the check starts its own, in a window of
// the test's, with its log and trigger file in a folder of the test's.
#include <windows.h>

#include <string>

#include "runtime/windows/check/check_engine.h"

namespace test_support {

// An environment variable set for as long as it lives (the stand-in reads
// its own when it needs them).
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

class StandInEngine {
 public:
  // `folder` holds the engine's data folder, log and trigger file.
  explicit StandInEngine(const std::wstring& folder);
  ~StandInEngine();
  StandInEngine(const StandInEngine&) = delete;
  StandInEngine& operator=(const StandInEngine&) = delete;

  // Empty if the engine did not start; `failure` says why.
  const rt::ComPtr<ICoreWebView2>& View() const { return engine_.view; }
  const std::string& Failure() const { return failure_; }
  const std::wstring& Log() const { return log_; }

  // Has the stand-in act on `lines` (its trigger file's verbs), all of them
  // read at once.
  bool Trigger(const std::string& lines) const;

 private:
  std::wstring log_, trigger_;
  ScopedVariable log_variable_, trigger_variable_;
  HWND window_ = nullptr;
  check::EngineStart engine_;
  std::string failure_;
};

// Writes `bytes` to the file at `path`; false if it could not.
bool PutFile(const std::wstring& path, const std::string& bytes);

}  // namespace test_support
