// The application runtime over Win32: one GUI thread, one message queue.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>

#include "runtime/lifecycle.h"
#include "runtime/runtime.h"
#include "runtime/windows/calls_by_name.h"
#include "runtime/windows/dll_search.h"
#include "runtime/windows/error_box.h"
#include "runtime/windows/error_texts.h"
#include "runtime/windows/open_windows.h"
#include "runtime/windows/out_of_memory.h"
#include "runtime/windows/system_browser.h"
#include "runtime/windows/tab_order.h"
#include "runtime/windows/wide_text.h"
#include "runtime/windows/window_builder.h"

namespace rt {
namespace {

// A bound on one round of pending messages, so that a source that re-arms
// itself at once cannot keep the caller from going on.
constexpr int kMaxPendingDispatches = 10000;
constexpr int kFatalExitCode = -1;

struct State {
  Lifecycle lifecycle;
  bool ole_initialised = false;
};

State& The() {
  static State state;
  return state;
}

void InitialiseOle() {
  // The web view lives in the GUI thread's single-threaded apartment.
  if (const HRESULT result = OleInitialize(nullptr); FAILED(result)) FatalError(SystemServicesMessage(result));
  The().ole_initialised = true;
  Notify("ole-initialised");
}

void UninitialiseOle() {
  if (The().ole_initialised) OleUninitialize();
  The().ole_initialised = false;
  Notify("ole-uninitialised");
}

void MakeExecutableDirectoryCurrent() {
  std::string directory = ExecutableDirectory();
  if (!directory.empty() && directory.back() == ':') directory += '\\';  // "C:" alone names the drive's own current folder
  // Not fatal: the program only ever uses absolute paths of its own.
  SetCurrentDirectoryW(WidePath(directory).c_str());
}

// Called by name, not imported: the common controls are no known system
// library, so an import would be looked for beside the executable first,
// before the search could be restricted.
void InitialiseCommonControls() {
  using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto initialise =
      reinterpret_cast<InitCommonControlsExFunction>(FunctionByName("comctl32.dll", "InitCommonControlsEx"));
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  initialise(&classes);
}

void DestroyRemainingWindows() {
  for (HWND window : OpenWindows()) DestroyWindow(window);
}

void RunShutdownSteps() {
  The().lifecycle.Shutdown({&DestroyRemainingWindows, &UnloadLibrariesLoadedByName, &UninitialiseOle});
}

[[noreturn]] void EndProcess(int code) {
  Notify("exit");
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

// Tab, Shift+Tab and Esc act on a described window wherever its focus is.
void Dispatch(MSG& message) {
  if (TakenByTabOrder(message, &IsDescribedWindow)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// A quit that reached the queue from outside the runtime counts as requested.
void KeepQuitFromQueue(const MSG& quit) {
  The().lifecycle.PostQuit(static_cast<int>(quit.wParam));
}

// The quit message closes every modal loop it meets, the error box's too:
// the box must stay until it is read.
void TakeQuitOutOfQueue() {
  MSG quit;
  if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) KeepQuitFromQueue(quit);
}

[[noreturn]] void EndFatally(const std::string& utf8_message) noexcept {
  WriteErrorLine(utf8_message);
  TakeQuitOutOfQueue();
  // A missing runtime is the one fatal error the player can mend from here.
  if (const auto offered = OfferedAddressFor(utf8_message)) {
    if (AskErrorBox(utf8_message)) OpenInSystemBrowser(*offered);
  } else {
    ShowErrorBox(utf8_message);
  }
  RunShutdownSteps();
  EndProcess(kFatalExitCode);
}

}  // namespace

void Initialise() {
  RestrictDllSearch();
  InitialiseOle();
  MakeExecutableDirectoryCurrent();
  InitialiseCommonControls();
}

void RegisterExitRoutine(Routine routine) { The().lifecycle.RegisterExitRoutine(routine); }

void LoadWindow(const WindowDescription& description) {
  HWND window = BuildWindow(description);
  if (window == nullptr) {
    // Closed before it was ever shown: a close as the player's, ending with
    // code 0 once the loop finds no window.
    Notify("closed-while-created");
    return;
  }
  AddOpenWindow(window);
  Notify("created");
  if (description.on_created != nullptr && The().lifecycle.EventsEnabled()) description.on_created();
  Notify("handler-returned");
  if (!IsOpenWindow(window)) return;
  // The moved and resized events would come here; nothing is bound to them.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  Notify("shown");
}

void RunMessageLoop() {
  if (!AnyOpenWindow()) return;
  SetInMessageLoop(true);
  while (!The().lifecycle.QuitPending()) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      KeepQuitFromQueue(message);
    } else if (got == -1) {
      break;  // only a bad filter window fails, and there is none
    } else {
      Dispatch(message);
    }
  }
  SetInMessageLoop(false);
}

void ProcessPendingEvents() {
  for (int i = 0; i < kMaxPendingDispatches; ++i) {
    if (The().lifecycle.QuitPending()) return;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
    if (message.message == WM_QUIT) {
      // Back in the queue, so that modal loops further up still see it.
      KeepQuitFromQueue(message);
      PostQuitMessage(The().lifecycle.QuitCode());
      return;
    }
    Dispatch(message);
  }
}

void PostQuit(int code) {
  The().lifecycle.PostQuit(code);
  PostQuitMessage(code);
}

void End(int exit_code) {
  RunShutdownSteps();
  EndProcess(exit_code);
}

void FatalError(const std::string& utf8_message) {
  The().lifecycle.ForgetExitRoutine();
  Notify("fatal");
  EndFatally(utf8_message);
}

void RunProgram(int (*startup)()) {
  TakeOutOfMemoryToFatalError();
  startup();
  End(The().lifecycle.QuitCode());
}

}  // namespace rt
