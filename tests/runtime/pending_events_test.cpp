// The runtime's event services against a real display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "runtime/runtime.h"

namespace {

int g_dispatched = 0;
bool g_timed_out = false;

gboolean Count(gpointer) {
  ++g_dispatched;
  return G_SOURCE_REMOVE;
}

gboolean CountAndPostQuit(gpointer) {
  ++g_dispatched;
  rt::PostQuit(0);
  return G_SOURCE_REMOVE;
}

gboolean GiveUp(gpointer) {
  g_timed_out = true;
  rt::PostQuit(0);
  return G_SOURCE_REMOVE;
}

TEST(PendingEvents, DispatchWhatIsQueuedAndLeaveARequestedQuitPending) {
  rt::Initialise();
  rt::LoadWindow({.title = "t", .outer_width = 200, .outer_height = 100, .icon_image = {}, .controls = {},
                  .on_created = nullptr});
  rt::ProcessPendingEvents();  // settle the window's own start

  g_idle_add(&Count, nullptr);
  g_idle_add(&CountAndPostQuit, nullptr);
  rt::ProcessPendingEvents();
  EXPECT_GE(g_dispatched, 2) << "events queued before the quit were not dispatched";

  const int before = g_dispatched;
  g_idle_add(&Count, nullptr);
  rt::ProcessPendingEvents();
  EXPECT_EQ(g_dispatched, before) << "a pending quit must stop a later round at once";

  // Had the quit been swallowed, the loop would wait for the time-out.
  g_timeout_add(3000, &GiveUp, nullptr);
  rt::RunMessageLoop();
  EXPECT_FALSE(g_timed_out) << "the message loop did not see the pending quit";
}

}  // namespace
