#include "runtime/linux/title_bar.h"

#include <gtk/gtk.h>

#include "runtime/lifecycle.h"

namespace rt {
namespace {

constexpr const char* kMenuKey = "qz-window-menu";
constexpr const char* kIconKey = "qz-window-icon-button";
constexpr const char* kWindowMenuName = "窗口菜单";
constexpr const char* kCloseName = "关闭";
constexpr const char* kCloseIconName = "window-close-symbolic";
// The file the desktop's default theme gives for that name at menu size.
constexpr const char* kCloseIconFile = "/usr/share/icons/Adwaita/16x16/ui/window-close-symbolic.symbolic.png";

void OnCloseClicked(GtkButton*, gpointer window) {
  Notify("close-clicked");
  gtk_window_close(GTK_WINDOW(window));
}
void OnMenuClose(GtkMenuItem*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

void OnMenuMove(GtkMenuItem*, gpointer window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
}

GtkWidget* MakeWindowMenu(GtkWindow* window) {
  GtkWidget* menu = gtk_menu_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(menu), "qz-window-menu");
  GtkWidget* move = gtk_menu_item_new_with_mnemonic("移动(_M)");
  GtkWidget* close = gtk_menu_item_new_with_mnemonic("关闭(_C)");
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(close))), GDK_KEY_F4, GDK_MOD1_MASK);
  g_signal_connect(move, "activate", G_CALLBACK(OnMenuMove), window);
  g_signal_connect(close, "activate", G_CALLBACK(OnMenuClose), window);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), move);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), close);
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(window), nullptr);  // dies with the window
  return menu;
}

void OnIconClicked(GtkButton*, gpointer window) { PopupWindowMenu(GTK_WINDOW(window)); }

gboolean OnTitleBarPress(GtkWidget*, GdkEventButton* event, gpointer window) {
  if (event->type != GDK_BUTTON_PRESS) return TRUE;  // a double click maximises nothing
  if (event->button == GDK_BUTTON_PRIMARY) {
    gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
  }
  if (event->button == GDK_BUTTON_SECONDARY) {
    auto* menu = static_cast<GtkMenu*>(g_object_get_data(G_OBJECT(window), kMenuKey));
    gtk_menu_popup_at_pointer(menu, reinterpret_cast<GdkEvent*>(event));
    return TRUE;
  }
  return FALSE;
}

// Looking a name up makes the toolkit read every icon theme's index first:
// more than half of the work of showing the window. The close glyph is the
// only icon a window shows, so its file is taken straight. Named that way,
// the file is still recoloured to the title bar's text colour like a themed
// one.
GtkWidget* CloseGlyph() {
  if (!g_file_test(kCloseIconFile, G_FILE_TEST_IS_REGULAR))
    return gtk_image_new_from_icon_name(kCloseIconName, GTK_ICON_SIZE_MENU);
  GFile* file = g_file_new_for_path(kCloseIconFile);
  GIcon* icon = g_file_icon_new(file);
  GtkWidget* image = gtk_image_new_from_gicon(icon, GTK_ICON_SIZE_MENU);
  g_object_unref(icon);
  g_object_unref(file);
  return image;
}

// A button that shows only a picture: a screen reader has nothing to read on
// it but the name given here.
GtkWidget* MakeTitleButton(GtkWidget* image, const char* css_class, const char* utf8_name) {
  GtkWidget* button = gtk_button_new();
  atk_object_set_name(gtk_widget_get_accessible(button), utf8_name);
  gtk_widget_set_tooltip_text(button, utf8_name);
  gtk_button_set_image(GTK_BUTTON(button), image);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_can_focus(button, FALSE);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  GtkStyleContext* style = gtk_widget_get_style_context(button);
  gtk_style_context_add_class(style, "titlebutton");
  gtk_style_context_add_class(style, css_class);
  return button;
}

}  // namespace

GtkWidget* MakeTitleBar(GtkWindow* window, const std::string& utf8_title, GdkPixbuf* icon) {
  GtkWidget* bar = gtk_header_bar_new();
  GtkStyleContext* style = gtk_widget_get_style_context(bar);
  gtk_style_context_add_class(style, "titlebar");
  gtk_style_context_add_class(style, "qz-titlebar");
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), utf8_title.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), FALSE);
  // No subtitle ever: without this the bar keeps a line for one, and a skin's
  // title-bar height cannot take effect.
  gtk_header_bar_set_has_subtitle(GTK_HEADER_BAR(bar), FALSE);

  // A window without an icon (a message box) shows none; its menu is still
  // there on a right click or Alt+Space.
  if (icon != nullptr) {
    GdkPixbuf* small = gdk_pixbuf_scale_simple(icon, 16, 16, GDK_INTERP_BILINEAR);
    GtkWidget* icon_button = MakeTitleButton(gtk_image_new_from_pixbuf(small), "qz-window-icon", kWindowMenuName);
    g_object_unref(small);
    g_signal_connect(icon_button, "clicked", G_CALLBACK(OnIconClicked), window);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), icon_button);
    g_object_set_data(G_OBJECT(window), kIconKey, icon_button);
  }
  GtkWidget* close_button =
      MakeTitleButton(CloseGlyph(), "close", kCloseName);
  g_signal_connect(close_button, "clicked", G_CALLBACK(OnCloseClicked), window);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), close_button);
  g_object_set_data(G_OBJECT(window), kMenuKey, MakeWindowMenu(window));

  // The header bar has no window of its own; the event box catches the
  // presses that move the window or open its menu.
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), bar);
  g_signal_connect(area, "button-press-event", G_CALLBACK(OnTitleBarPress), window);
  gtk_widget_show_all(area);
  return area;
}

void SetTitleForEveryone(GtkWindow* window, const std::string& utf8_title) {
  gtk_window_set_title(window, utf8_title.c_str());
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(window)), utf8_title.c_str());
}

void PopupWindowMenu(GtkWindow* window) {
  auto* menu = static_cast<GtkMenu*>(g_object_get_data(G_OBJECT(window), kMenuKey));
  if (menu == nullptr) return;
  auto* anchor = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kIconKey));
  if (anchor == nullptr) anchor = GTK_WIDGET(window);
  gtk_menu_popup_at_widget(menu, anchor, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), FALSE);
}

}  // namespace rt
