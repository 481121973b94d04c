#pragma once
// The check's window: a progress line above the web view's panel. Closing
// it stops the check; what is left is reported as not run.
#include <windows.h>

#include <string>

namespace check {

class CheckWindow {
 public:
  CheckWindow();
  ~CheckWindow();
  CheckWindow(const CheckWindow&) = delete;
  CheckWindow& operator=(const CheckWindow&) = delete;

  bool Made() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  HWND Panel() const { return panel_; }
  void Progress(const std::string& utf8_line);

 private:
  HWND window_ = nullptr;
  HWND line_ = nullptr;
  HWND panel_ = nullptr;
  HFONT font_ = nullptr;
};

// Whether `window` is the check's window (the one whose controls Tab moves
// between).
bool IsCheckWindow(HWND window);

}  // namespace check
