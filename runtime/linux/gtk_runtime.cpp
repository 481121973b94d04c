// The application runtime over GTK: one thread, one main context.
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/linux/calls_by_name.h"
#include "runtime/linux/default_look.h"
#include "runtime/lifecycle.h"
#include "runtime/linux/out_of_memory.h"
#include "runtime/runtime.h"
#include "runtime/linux/title_bar.h"
#include "runtime/linux/web_sandbox.h"
#include "runtime/linux/window_builder.h"

namespace rt {
namespace {

// A bound on one round of pending events, so that a source that re-arms itself
// at once cannot keep the caller from going on.
constexpr int kMaxPendingDispatches = 10000;
constexpr int kFatalExitStatus = 255;  // the POSIX form of -1
constexpr const char* kProgramName = "qingzhuan";

struct State {
  Lifecycle lifecycle;
  std::vector<GtkWidget*> windows;
  bool toolkit_ready = false;
  bool in_message_loop = false;
};

State& The() {
  static State state;
  return state;
}

// OLE has no counterpart here; the steps keep their place in the order.
void OleInitialise() { Notify("ole-initialised"); }
void OleUninitialise() { Notify("ole-uninitialised"); }

void OnWindowDestroyed(GtkWidget* window, gpointer) {
  auto& windows = The().windows;
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  if (windows.empty() && The().in_message_loop) PostQuit(0);
}

void DestroyRemainingWindows() {
  const std::vector<GtkWidget*> alive = The().windows;
  for (GtkWidget* window : alive) gtk_widget_destroy(window);
}

[[noreturn]] void ExitProcess(int code) {
  Notify("exit");
  // A start that ends without any window shown must not leave the desktop
  // showing the program as still starting. Nothing happens if a window has
  // already told it.
  if (The().toolkit_ready) {
    gdk_notify_startup_complete();
    gdk_display_flush(gdk_display_get_default());
  }
  std::fflush(nullptr);
  // Web engine threads are still about; static destructors must not race them.
  _exit(code);
}

void RunShutdownSteps() {
  The().lifecycle.Shutdown({&DestroyRemainingWindows, &UnloadLibrariesLoadedByName, &OleUninitialise});
}

void ShowErrorBox(const std::string& utf8_message) {
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                          utf8_message.c_str());
  // The toolkit's own OK would follow the locale, English when none is set;
  // the players read Chinese.
  gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  constexpr const char* kCaption = "青砖夜航修改器 - 错误";
  SetTitleForEveryone(GTK_WINDOW(box), kCaption);
  gtk_window_set_titlebar(GTK_WINDOW(box), MakeTitleBar(GTK_WINDOW(box), kCaption, nullptr));
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace

void Initialise() {
  StartWebSandboxTrial();  // runs beside the toolkit's start; the web context takes its answer
  OleInitialise();
  const std::string directory = ExecutableDirectory();
  if (chdir(directory.empty() ? "/" : directory.c_str()) != 0) {
    // Not fatal: the program only ever uses absolute paths of its own.
  }
  // The window's class (and its application id under Wayland) is the name
  // of the desktop entry, so the desktop groups the window with its launcher
  // whatever the executable is called.
  g_set_prgname(kProgramName);
  if (!gtk_init_check(nullptr, nullptr)) FatalError("无法打开显示。");
  gdk_set_program_class(kProgramName);  // after start-up, which sets its own
  The().toolkit_ready = true;
  InstallDefaultLook();
}

void RegisterExitRoutine(Routine routine) { The().lifecycle.RegisterExitRoutine(routine); }

void LoadWindow(const WindowDescription& description) {
  GtkWidget* window = BuildWindow(description);
  The().windows.push_back(window);
  g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroyed), nullptr);
  Notify("created");
  if (description.on_created != nullptr && The().lifecycle.EventsEnabled()) description.on_created();
  Notify("handler-returned");
  const auto& alive = The().windows;
  if (std::find(alive.begin(), alive.end(), window) == alive.end()) return;
  // The moved and resized events would come here; nothing is bound to them.
  gtk_widget_show(window);
  gtk_window_present(GTK_WINDOW(window));
  Notify("shown");
}

void RunMessageLoop() {
  if (The().windows.empty()) return;
  The().in_message_loop = true;
  while (!The().lifecycle.QuitPending()) g_main_context_iteration(nullptr, TRUE);
  The().in_message_loop = false;
}

void ProcessPendingEvents() {
  for (int i = 0; i < kMaxPendingDispatches; ++i) {
    if (The().lifecycle.QuitPending() || !g_main_context_pending(nullptr)) return;
    g_main_context_iteration(nullptr, FALSE);
  }
}

void PostQuit(int code) {
  The().lifecycle.PostQuit(code);
  g_main_context_wakeup(nullptr);
}

void End(int exit_code) {
  RunShutdownSteps();
  ExitProcess(exit_code);
}

void FatalError(const std::string& utf8_message) {
  The().lifecycle.ForgetExitRoutine();
  Notify("fatal");
  std::fprintf(stderr, "qingzhuan: %s\n", utf8_message.c_str());
  if (The().toolkit_ready) ShowErrorBox(utf8_message);
  RunShutdownSteps();
  ExitProcess(kFatalExitStatus);
}

void RunProgram(int (*startup)()) {
  TakeOutOfMemoryToFatalError();
  startup();
  End(The().lifecycle.QuitCode());
}

}  // namespace rt
