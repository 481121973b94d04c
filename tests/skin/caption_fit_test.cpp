// Every caption of the main window's row of controls is shown whole in its
// control's rectangle: in the plain look and under every skin of the
// catalogue. The window is built by the runtime from the real description;
// the kit is loaded and handed each skin as the program does. Needs a display
// (tests/support/isolated).
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "runtime/linux/default_look.h"
#include "runtime/linux/encoding.h"
#include "runtime/linux/window_builder.h"
#include "skin/skin_catalogue.h"

namespace {

using AttachRes = int (*)(const void*, int, const char*, int, int, int);

// Twenty rounds of emptying the event queue and sleeping 5 ms, so at least 100 ms. The pauses let
// timers and replies from the display arrive, which a single pass would miss.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

// Searches depth first and gives the first match, or null. The list of children is the caller's to
// free, but the widgets in it still belong to their containers.
GtkWidget* FindByName(GtkWidget* widget, const char* name) {
  if (std::strcmp(gtk_widget_get_name(widget), name) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* it = children; it != nullptr && found == nullptr; it = it->next)
    found = FindByName(GTK_WIDGET(it->data), name);
  g_list_free(children);
  return found;
}

// The captioned controls of the real window; the browser control is left out,
// as it shows no caption and would start a web engine.
rt::WindowDescription CaptionedControls() {
  rt::WindowDescription description = MainWindow();
  std::erase_if(description.controls,
                [](const rt::ControlDescription& c) { return c.kind == rt::ControlKind::WebBrowser; });
  // The program's own start hook must not run, as the tests decide themselves which skin is on.
  description.on_created = nullptr;
  return description;
}

// Owns the shown window for one test. Copying is off because two owners would destroy the same
// widget twice.
class MainWindowRow {
 public:
  MainWindowRow() : description_(CaptionedControls()), window_(rt::BuildWindow(description_)) {
    gtk_widget_show(window_);
    Settle();
  }
  ~MainWindowRow() { gtk_widget_destroy(window_); }
  MainWindowRow(const MainWindowRow&) = delete;
  MainWindowRow& operator=(const MainWindowRow&) = delete;

  // What is wrong with how each control shows its caption; empty if every
  // caption is whole in its rectangle.
  std::vector<std::string> Faults() const {
    // Settles again, since a skin may have been attached after the last layout.
    Settle();
    std::vector<std::string> faults;
    for (const rt::ControlDescription& control : description_.controls) {
      GtkWidget* widget = FindByName(window_, control.name);
      const std::string name = control.name + std::string(" \"") + rt::Utf8FromCp936(control.text) + "\": ";
      if (widget == nullptr) {
        faults.push_back(name + "missing");
        continue;
      }
      for (const std::string& fault : FaultsOf(widget, control)) faults.push_back(name + fault);
    }
    return faults;
  }

 private:
  // Compares the laid-out sizes with the description and with what the caption asks for, and gives
  // one text for each mismatch.
  static std::vector<std::string> FaultsOf(GtkWidget* widget, const rt::ControlDescription& control) {
    std::vector<std::string> faults;
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    if (box.width != control.width || box.height != control.height)
      faults.push_back("is " + std::to_string(box.width) + "x" + std::to_string(box.height) + ", not " +
                       std::to_string(control.width) + "x" + std::to_string(control.height));
    // A label control is its own label; for a button or a box the label is its child.
    GtkWidget* label = GTK_IS_LABEL(widget) ? widget : gtk_bin_get_child(GTK_BIN(widget));
    // Also taken when there is no child at all. Nothing further can be measured, so this entry
    // stands alone, replacing a size fault noted above.
    if (!GTK_IS_LABEL(label)) return {"shows no label"};
    if (pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label)))) faults.push_back("caption ellipsized");
    GtkAllocation shown;
    gtk_widget_get_allocation(label, &shown);
    int natural_width = 0, natural_height = 0;
    gtk_widget_get_preferred_width(label, nullptr, &natural_width);
    gtk_widget_get_preferred_height(label, nullptr, &natural_height);
    // For example, a caption that wants 70x17 in a label given 64x20 is reported, as 70 > 64.
    if (natural_width > shown.width || natural_height > shown.height)
      faults.push_back("caption needs " + std::to_string(natural_width) + "x" + std::to_string(natural_height) +
                       ", has " + std::to_string(shown.width) + "x" + std::to_string(shown.height));
    int x = 0, y = 0;
    // Gives the label's corner in the control's own coordinates. With x = 4 and a width of 64 in a
    // control 66 wide, 68 > 66 is a fault.
    gtk_widget_translate_coordinates(label, widget, 0, 0, &x, &y);
    if (x < 0 || y < 0 || x + shown.width > box.width || y + shown.height > box.height)
      faults.push_back("caption sticks out of the control");
    return faults;
  }

  // Declared before window_, because members are initialised in this order and the window is built
  // from the description.
  rt::WindowDescription description_;
  GtkWidget* window_;
};

// Loads the built kit and looks up its entry function. If either step fails attach_ stays null, so
// ok() must be checked before Attach.
class LoadedKit {
 public:
  LoadedKit() : handle_(dlopen(QZ_KIT_FILE, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ != nullptr) attach_ = reinterpret_cast<AttachRes>(dlsym(handle_, "SkinH_AttachRes"));
  }
  ~LoadedKit() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedKit(const LoadedKit&) = delete;
  LoadedKit& operator=(const LoadedKit&) = delete;

  bool ok() const { return attach_ != nullptr; }
  int Attach(std::span<const unsigned char> skin) const {
    return attach_(skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
  }

 private:
  void* handle_;
  AttachRes attach_ = nullptr;
};

TEST(CaptionFit, EveryCaptionIsWholeInThePlainLook) {
  MainWindowRow row;
  EXPECT_EQ(row.Faults(), std::vector<std::string>{});
}

TEST(CaptionFit, EveryCaptionIsWholeUnderEverySkin) {
  // Declared before the row, so the window is destroyed first and the kit's code is unloaded after
  // it.
  LoadedKit kit;
  ASSERT_TRUE(kit.ok()) << dlerror();
  MainWindowRow row;
  // All skins go onto the same window in turn, so sizes left over from the previous skin would
  // show up as faults too.
  for (int number = 1; number <= SkinCount; ++number) {
    ASSERT_EQ(kit.Attach(SkinPayload(number)), 1) << "skin " << number;
    EXPECT_EQ(row.Faults(), std::vector<std::string>{}) << "skin " << number;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Set before gtk_init, which is where GTK would start its accessibility bridge.
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  gtk_init(&argc, &argv);
  // Needs GTK running, and must come before the tests build their windows.
  rt::InstallDefaultLook();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
