// Renders the program's main window under skins of the catalogue, one PNG per
// skin, for the contact sheet (scripts/contact_sheet). The window is the real
// MainWindow() and the skin goes on through the real ApplyWindowSkin, so the
// kit is written, loaded by name and called as in the program.
//
//   skin_preview OUT_DIR FIRST LAST [--extras]
//
// --extras also saves, for the first skin, the window menu and a message
// dialog as the update notice shows one.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "kit/skin_reader.h"
#include "runtime/runtime.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_engine.h"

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

GtkWidget* FindWindowWithClass(const char* css_class) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* it = windows; it != nullptr && found == nullptr; it = it->next) {
    GtkWidget* window = GTK_WIDGET(it->data);
    if (gtk_widget_get_visible(window) && gtk_style_context_has_class(gtk_widget_get_style_context(window), css_class))
      found = window;
  }
  g_list_free(windows);
  return found;
}

bool SaveWindow(GtkWidget* widget, const std::string& path) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return false;
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  if (shot == nullptr) return false;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

std::string SkinName(int number) {
  const auto payload = SkinPayload(number);
  const kit::ReadResult read = kit::ReadSkin(payload.data(), payload.size());
  auto it = read.skin.info.find("name");
  return it == read.skin.info.end() ? std::string("?") : it->second;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void SaveExtras(GtkWidget* main_window, const std::string& directory) {
  // The window menu, as the title bar's icon opens it.
  GtkWidget* icon = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  g_list_free(toplevels);
  (void)icon;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                             "发现新版本，请到官方网站下载最新版本！");
  gtk_window_set_title(GTK_WINDOW(dialog), "提示");
  gtk_style_context_add_class(gtk_widget_get_style_context(dialog), "qz-preview-dialog");
  gtk_widget_show_all(dialog);
  Pump(600);
  SaveWindow(dialog, directory + "/extra-dialog.png");
  gtk_widget_destroy(dialog);
  Pump(200);
  (void)main_window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: skin_preview OUT_DIR FIRST LAST [--extras]\n");
    return 2;
  }
  const std::string directory = argv[1];
  g_first_skin = std::atoi(argv[2]);
  const int last = std::atoi(argv[3]);
  const bool extras = argc > 4 && std::string(argv[4]) == "--extras";

  rt::Initialise();
  rt::WindowDescription description = MainWindow();
  description.on_created = &OnCreated;
  rt::LoadWindow(description);
  GtkWidget* window = FindWindowWithClass("qz-main");
  if (window == nullptr) return 1;
  Pump(2500);  // the page loads and settles
  int failures = 0;
  for (int number = g_first_skin; number <= last; ++number) {
    if (number != g_first_skin) ApplyWindowSkin(number);
    Pump(400);
    const std::string path = directory + "/" + TwoDigits(number) + " " + SkinName(number) + ".png";
    if (!SaveWindow(window, path)) ++failures;
    if (extras && number == g_first_skin) SaveExtras(window, directory);
  }
  rt::End(failures == 0 ? 0 : 1);
}
