// The runtime's message services. A quit stays posted for the life of a
// process, so each road runs in a child process of its own and reports what
// it saw on its error stream.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/runtime.h"

namespace {

constexpr UINT kCount = WM_APP;
constexpr UINT kCountAndQuit = WM_APP + 1;
constexpr UINT kRearm = WM_APP + 2;

int g_dispatched = 0;
bool g_rearming = true;

LRESULT CALLBACK CounterProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kCount:
      ++g_dispatched;
      return 0;
    case kCountAndQuit:
      ++g_dispatched;
      rt::PostQuit(0);
      return 0;
    case kRearm:
      ++g_dispatched;
      if (g_rearming) PostMessageW(window, kRearm, 0, 0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window of the test's own that counts what reaches it.
HWND MakeCounter() {
  WNDCLASSEXW counter{};
  counter.cbSize = sizeof counter;
  counter.lpfnWndProc = &CounterProcedure;
  counter.hInstance = GetModuleHandleW(nullptr);
  counter.lpszClassName = L"QzTestCounter";
  RegisterClassExW(&counter);
  return CreateWindowExW(0, L"QzTestCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

bool g_timed_out = false;

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) {
  g_timed_out = true;
  rt::PostQuit(0);
}

// A child that hangs ends with its own code instead of holding the suite.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) { ExitProcess(3); }

void LoadASmallWindow() {
  rt::LoadWindow({.title = "t", .outer_width = 200, .outer_height = 100, .icon_image = {}, .controls = {},
                  .on_created = nullptr});
}

[[noreturn]] void DispatchUpToARequestedQuitAndKeepIt() {
  LoadASmallWindow();
  rt::ProcessPendingEvents();  // the window's own start
  HWND counter = MakeCounter();
  PostMessageW(counter, kCount, 0, 0);
  PostMessageW(counter, kCountAndQuit, 0, 0);
  PostMessageW(counter, kCount, 0, 0);
  g_dispatched = 0;
  rt::ProcessPendingEvents();
  const int first_round = g_dispatched;
  PostMessageW(counter, kCount, 0, 0);
  rt::ProcessPendingEvents();
  const int second_round = g_dispatched;
  SetTimer(nullptr, 0, 5000, &GiveUp);
  rt::RunMessageLoop();
  std::fprintf(stderr, "rounds %d %d, loop %s\n", first_round, second_round, g_timed_out ? "timed out" : "ended");
  std::exit(0);
}

TEST(PendingEvents, StopAtARequestedQuitWhichTheMessageLoopStillSees) {
  EXPECT_EXIT(DispatchUpToARequestedQuitAndKeepIt(), testing::ExitedWithCode(0), "rounds 2 2, loop ended");
}

int QuitFromOutsideTheRuntime() {
  LoadASmallWindow();
  rt::ProcessPendingEvents();
  HWND counter = MakeCounter();
  PostMessageW(counter, kCount, 0, 0);
  PostQuitMessage(5);  // as a component of the system would
  g_dispatched = 0;
  rt::ProcessPendingEvents();
  MSG quit;
  const bool still_queued = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  std::fprintf(stderr, "dispatched %d, quit %s\n", g_dispatched, still_queued ? "still queued" : "gone");
  SetTimer(nullptr, 0, 5000, &Watchdog);
  rt::RunMessageLoop();
  return 0;
}

TEST(PendingEvents, TakeAQuitFromTheQueueAsRequestedAndLeaveItThere) {
  EXPECT_EXIT(rt::RunProgram(&QuitFromOutsideTheRuntime), testing::ExitedWithCode(5), "dispatched 1, quit still queued");
}

[[noreturn]] void RunTheLoopWithNoWindow() {
  SetTimer(nullptr, 0, 5000, &Watchdog);
  rt::RunMessageLoop();
  std::exit(0);
}

TEST(MessageLoop, ReturnsAtOnceWithNoWindowAlive) {
  EXPECT_EXIT(RunTheLoopWithNoWindow(), testing::ExitedWithCode(0), "");
}

TEST(PendingEvents, AMessageThatRearmsItselfCannotKeepTheCaller) {
  HWND counter = MakeCounter();
  PostMessageW(counter, kRearm, 0, 0);
  g_dispatched = 0;
  rt::ProcessPendingEvents();  // returning at all is the test
  EXPECT_GT(g_dispatched, 0);
  g_rearming = false;
  rt::ProcessPendingEvents();
  DestroyWindow(counter);
}

}  // namespace
