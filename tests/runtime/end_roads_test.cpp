// The two roads to a normal end, driven through the real runtime: the end
// service called from inside the creation event, and the message loop ending
// because the last window was destroyed. Each road runs in a process of its
// own (both end the process); the marks it leaves on the way are compared
// with the one order every road must keep.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {

std::string g_trace;

void Mark(const char* milestone) {
  if (!g_trace.empty()) g_trace += ' ';
  g_trace += milestone;
}

// The kit, loaded by name, stands for every library the program calls into:
// once the unload step has run it must be gone from the process.
void Observe(const char* milestone) {
  Mark(milestone);
  if (std::strcmp(milestone, "libraries-unloaded") == 0 && dlopen(QZ_KIT_FILE, RTLD_NOW | RTLD_NOLOAD) != nullptr)
    Mark("kit-still-loaded");
  if (std::strcmp(milestone, "exit") == 0) std::fprintf(stderr, "trace: %s\n", g_trace.c_str());
}

void TestExitRoutine() { rt::Notify("exit-routine"); }

void OnDestroyed(GtkWidget*, gpointer) { Mark("window-destroyed"); }

constexpr const char* kTitle = "road";

GtkWindow* OurWindow() {
  GtkWindow* ours = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next)
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), kTitle) == 0) ours = GTK_WINDOW(w->data);
  g_list_free(windows);
  return ours;
}

void WatchOurWindow() { g_signal_connect(OurWindow(), "destroy", G_CALLBACK(OnDestroyed), nullptr); }

void LoadTheKitByName() { ASSERT_NE(rt::FunctionByName(QZ_KIT_FILE, "SkinH_AttachRes"), nullptr); }

constexpr int kEndServiceCode = 7;

void EndFromTheCreationEvent() {
  WatchOurWindow();
  LoadTheKitByName();
  rt::End(kEndServiceCode);
}

gboolean CloseTheWindow(gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
  return G_SOURCE_REMOVE;
}

void CloseSoonAfterCreation() {
  WatchOurWindow();
  LoadTheKitByName();
  g_timeout_add(100, &CloseTheWindow, OurWindow());
}

void (*g_on_created)() = nullptr;

int Startup() {
  rt::Initialise();
  rt::RegisterExitRoutine(&TestExitRoutine);
  rt::LoadWindow({.title = kTitle,
                  .outer_width = 200,
                  .outer_height = 120,
                  .icon_image = {},
                  .controls = {{rt::ControlKind::Button, "b", 8, 8, 72, 24, "ok", true}},
                  .on_created = g_on_created});
  rt::RunMessageLoop();
  Mark("loop-returned");
  return 0;
}

[[noreturn]] void RunRoad(void (*on_created)()) {
  rt::SetObserver(&Observe);
  g_on_created = on_created;
  rt::RunProgram(&Startup);
}

TEST(EndRoads, TheEndServiceFromTheCreationEventEndsWithItsCodeAfterTheSharedSteps) {
  EXPECT_EXIT(RunRoad(&EndFromTheCreationEvent), testing::ExitedWithCode(kEndServiceCode),
              "trace: sandbox-trial ole-initialised created window-destroyed exit-routine libraries-unloaded "
              "ole-uninitialised exit\n");
}

TEST(EndRoads, TheLastWindowClosedEndsTheLoopThenTheSharedStepsRunWithCodeZero) {
  EXPECT_EXIT(RunRoad(&CloseSoonAfterCreation), testing::ExitedWithCode(0),
              "trace: sandbox-trial ole-initialised created handler-returned shown window-destroyed loop-returned exit-routine "
              "libraries-unloaded ole-uninitialised exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  return RUN_ALL_TESTS();
}
