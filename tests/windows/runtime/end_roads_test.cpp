// The roads to the end, driven through the real runtime: the end service from
// inside the creation event, the message loop ending because the last window
// was closed, a fatal error, and memory running out. Each road runs in a
// child process (every road ends the process); the marks it leaves are
// compared with the order every road must keep. The stand-in kit lies beside
// this test as SkinH_EL.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "box_closer.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"
#include "runtime/windows/wide_text.h"

namespace {

constexpr const wchar_t* kTitle = L"road";

std::string g_trace;
HWND g_window = nullptr;

void Mark(const char* milestone) {
  if (!g_trace.empty()) g_trace += ' ';
  g_trace += milestone;
}

std::wstring KitFile() { return rt::WideFromUtf8(rt::ExecutableDirectory()) + L"\\SkinH_EL.dll"; }

// The kit stands for every library the program calls into: once the unload
// step has run it must be gone from the process.
void Observe(const char* milestone) {
  if (g_window != nullptr && !IsWindow(g_window)) {
    Mark("window-destroyed");
    g_window = nullptr;
  }
  Mark(milestone);
  test_support::CloseErrorBoxOnFatal(milestone);
  if (std::strcmp(milestone, "libraries-unloaded") == 0 && GetModuleHandleW(KitFile().c_str()) != nullptr)
    Mark("kit-still-loaded");
  if (std::strcmp(milestone, "exit") == 0) std::fprintf(stderr, "trace: %s\n", g_trace.c_str());
}

void TestExitRoutine() { rt::Notify("exit-routine"); }

void FindOurWindowAndLoadTheKit() {
  g_window = FindWindowW(L"QingzhuanWindow", kTitle);
  if (g_window == nullptr) Mark("window-not-found");
  if (rt::FunctionByName("SkinH_EL.dll", "SkinH_AttachRes") == nullptr) Mark("kit-not-loaded");
}

constexpr int kEndServiceCode = 7;

void EndFromTheCreationEvent() {
  FindOurWindowAndLoadTheKit();
  rt::End(kEndServiceCode);
}

void CALLBACK CloseOurWindow(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostMessageW(g_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CloseSoonAfterCreation() {
  FindOurWindowAndLoadTheKit();
  SetTimer(nullptr, 0, 100, &CloseOurWindow);
}

void CallAFunctionTheKitLacks() {
  FindOurWindowAndLoadTheKit();
  rt::FunctionByName("SkinH_EL.dll", "SkinH_Detach");
}

void RunOutOfMemory() {
  FindOurWindowAndLoadTheKit();
  throw std::bad_alloc();
}

void (*g_on_created)() = nullptr;

int Startup() {
  rt::Initialise();
  rt::RegisterExitRoutine(&TestExitRoutine);
  rt::LoadWindow({.title = "road",
                  .outer_width = 200,
                  .outer_height = 120,
                  .icon_image = {},
                  .controls = {{rt::ControlKind::Button, "b", 8, 8, 72, 24, "ok", true}},
                  .on_created = g_on_created});
  rt::RunMessageLoop();
  rt::Notify("loop-returned");
  return 0;
}

// Nothing above the program catches what it throws, as in the real program.
[[noreturn]] void RunRoad(void (*on_created)()) noexcept {
  rt::SetObserver(&Observe);
  g_on_created = on_created;
  rt::RunProgram(&Startup);
}

struct Road {
  const char* name;
  void (*on_created)();
  int code;
  const char* trace;  // a pattern of the marks the road leaves
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class EndRoad : public testing::TestWithParam<Road> {};

TEST_P(EndRoad, EndsWithItsCodeAfterItsSharedSteps) {
  EXPECT_EXIT(RunRoad(GetParam().on_created), testing::ExitedWithCode(GetParam().code), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EndRoad,
    testing::Values(
        Road{"end_service_from_the_creation_event", &EndFromTheCreationEvent, kEndServiceCode,
             "trace: ole-initialised created window-destroyed exit-routine libraries-unloaded ole-uninitialised "
             "exit\n"},
        Road{"last_window_closed", &CloseSoonAfterCreation, 0,
             "trace: ole-initialised created handler-returned shown window-destroyed loop-returned exit-routine "
             "libraries-unloaded ole-uninitialised exit\n"},
        // Fatal: -1, and no exit routine.
        Road{"fatal_error", &CallAFunctionTheKitLacks, -1,
             "SkinH_Detach.*\\strace: ole-initialised created fatal window-destroyed libraries-unloaded "
             "ole-uninitialised exit\n"},
        Road{"memory_running_out", &RunOutOfMemory, -1,
             "qingzhuan: 内存不足.*\\strace: ole-initialised created fatal window-destroyed libraries-unloaded "
             "ole-uninitialised exit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
