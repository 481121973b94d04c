#pragma once
// Watches, from a thread of its own, for the message box the calling thread
// shows, and reads it back as a person would see it.
#include <chrono>
#include <future>
#include <string>

struct SeenBox {
  bool found = false;
  std::chrono::steady_clock::time_point found_at;  // within a poll of its appearance
  std::wstring text;
  std::wstring caption;
  bool topmost = false;
};

enum class BoxAction { LeaveOpen, PressOk };

// Looks for a dialog of the calling thread for up to `patience`; once found,
// reads it and then presses its OK button, or leaves it be: one left open
// that is still up half a minute later is pressed all the same.
std::future<SeenBox> WatchForBox(BoxAction action, std::chrono::milliseconds patience);
