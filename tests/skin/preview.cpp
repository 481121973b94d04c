// Renders the program's main window under skins of the catalogue, one PNG per
// skin, for the contact sheet (scripts/contact_sheet). The window is the real
// MainWindow() and the skin goes on through the real ApplyWindowSkin, so the
// kit is written, loaded by name and called as in the program.
//
//   skin_preview OUT_DIR FIRST LAST [--states]
//
// --states also saves, for the first skin, the controls in their states (a
// button pointed at, another with the focus, boxes checked), the window menu
// and a message dialog.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_window.h"
#include "runtime/runtime.h"
#include "runtime/linux/title_bar.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_engine.h"
#include "tests/skin/preview_name.h"

namespace {

int g_first_skin = 4;

void OnCreated() { ApplyWindowSkin(g_first_skin); }

void Pump(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10000);
  }
}

GtkWidget* FindMainWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* it = windows; it != nullptr && found == nullptr; it = it->next) {
    GtkWidget* window = GTK_WIDGET(it->data);
    if (gtk_widget_get_visible(window) && gtk_style_context_has_class(gtk_widget_get_style_context(window), "qz-main"))
      found = window;
  }
  g_list_free(windows);
  return found;
}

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

bool SaveArea(GdkWindow* window, int x, int y, int width, int height, const std::string& path) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, x, y, width, height);
  if (shot == nullptr) return false;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

bool SaveWindow(GtkWidget* widget, const std::string& path) {
  GdkWindow* window = gtk_widget_get_window(widget);
  return window != nullptr &&
         SaveArea(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window), path);
}

void PointAt(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int x = 0, y = 0;
  gdk_window_get_root_coords(window, a.x + a.width / 2, a.y + a.height / 2, &x, &y);
  GdkDisplay* display = gtk_widget_get_display(widget);
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), gdk_display_get_default_screen(display),
                  x, y);
}

void SaveStates(GtkWidget* window, const std::string& directory) {
  gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
  gtk_widget_grab_focus(FindByName(window, "按钮1"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(FindByName(window, "选择框1")), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(FindByName(window, "选择框3")), TRUE);
  PointAt(FindByName(window, "按钮2"));
  Pump(400);
  SaveWindow(window, directory + "/states-hover.png");
  gtk_widget_set_state_flags(FindByName(window, "按钮3"), GTK_STATE_FLAG_ACTIVE, FALSE);
  PointAt(FindByName(window, "选择框2"));
  Pump(400);
  SaveWindow(window, directory + "/states-pressed.png");
  gtk_widget_unset_state_flags(FindByName(window, "按钮3"), GTK_STATE_FLAG_ACTIVE);

  rt::PopupWindowMenu(GTK_WINDOW(window));
  Pump(500);
  GdkWindow* root = gdk_get_default_root_window();
  SaveArea(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root), directory + "/states-menu.png");
  gtk_menu_popdown(GTK_MENU(g_object_get_data(G_OBJECT(window), "qz-window-menu")));

  // A message box as the program's update notice builds one: its own title
  // bar, one OK button.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                          "发现新版本，请到官方网站下载最新版本！");
  gtk_window_set_titlebar(GTK_WINDOW(box), rt::MakeTitleBar(GTK_WINDOW(box), "提示", nullptr));
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "qz-message-box");
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
  gtk_widget_set_hexpand(ok, FALSE);
  gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(ok, 88, -1);
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "qz-button");
  gtk_widget_show_all(box);
  Pump(600);
  SaveWindow(box, directory + "/states-message-box.png");
  gtk_widget_destroy(box);

  // The runtime's error box: a plain message dialog.
  GtkWidget* error = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                            "无法加载库“SkinH_EL.dll”。");
  gtk_widget_show_all(error);
  Pump(600);
  SaveWindow(error, directory + "/states-error-box.png");
  gtk_widget_destroy(error);
  Pump(200);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: skin_preview OUT_DIR FIRST LAST [--states]\n");
    return 2;
  }
  const std::string directory = argv[1];
  g_first_skin = std::atoi(argv[2]);
  const int last = std::atoi(argv[3]);
  const bool states = argc > 4 && std::string(argv[4]) == "--states";

  rt::Initialise();
  rt::WindowDescription description = MainWindow();
  description.on_created = &OnCreated;
  rt::LoadWindow(description);
  GtkWidget* window = FindMainWindow();
  if (window == nullptr) return 1;
  Pump(2500);  // the page loads and settles
  int failures = 0;
  for (int number = g_first_skin; number <= last; ++number) {
    if (number != g_first_skin) ApplyWindowSkin(number);
    Pump(400);
    const std::string path = directory + "/" + PreviewName(number) + ".png";
    if (!SaveWindow(window, path)) ++failures;
    if (states && number == g_first_skin) SaveStates(window, directory);
  }
  rt::End(failures == 0 ? 0 : 1);
}
