#include "runtime/linux/window_builder.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "runtime/linux/encoding.h"
#include "runtime/runtime.h"
#include "runtime/start_position.h"
#include "runtime/linux/title_bar.h"
#include "runtime/linux/web_browser.h"

namespace rt {
namespace {

constexpr int kTextSizeMedium = 2;
// What a screen reader calls the browser control; the page inside has its own
// name, its title.
constexpr const char* kBrowserAccessibleName = "网页";

GdkPixbuf* LoadIcon(std::span<const unsigned char> image) {
  if (image.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(loader, 48, 48);
  const bool written = gdk_pixbuf_loader_write(loader, image.data(), image.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);  // a loader is always closed
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

void SetIcons(GtkWindow* window, GdkPixbuf* icon) {
  GList* list = nullptr;
  for (int size : {16, 32, 48}) list = g_list_append(list, gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR));
  gtk_window_set_icon_list(window, list);
  g_list_free_full(list, g_object_unref);
}

void AddClass(GtkWidget* widget, const char* css_class) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), css_class);
}

// Escape closes the window, as its close button does, unless the page has the
// focus: a game may want the key. Alt+F4 always closes; Alt+Space opens the
// window menu. None of this needs a window manager.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* window = GTK_WINDOW(widget);
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_F4 && modifiers == GDK_MOD1_MASK) {
    gtk_window_close(window);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_space && modifiers == GDK_MOD1_MASK) {
    PopupWindowMenu(window);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Escape && modifiers == 0) {
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus != nullptr && WEBKIT_IS_WEB_VIEW(focus)) return FALSE;
    gtk_window_close(window);
    return TRUE;
  }
  return FALSE;
}

// The page's objects live in the web process and are plugged into the view,
// and the view reports its parent's place as its own. A holder of exactly the
// control's size gives a screen reader the control's true place, a role that
// is not skipped over, and a name.
GtkWidget* HoldForScreenReaders(GtkWidget* view) {
  GtkWidget* holder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(holder), view, TRUE, TRUE, 0);
  gtk_widget_show(view);
  AtkObject* accessible = gtk_widget_get_accessible(holder);
  atk_object_set_role(accessible, ATK_ROLE_PANEL);
  atk_object_set_name(accessible, kBrowserAccessibleName);
  return holder;
}

// A caption wider than its control is cut, as the control's size is fixed;
// the mark shows that it was. The name a screen reader reads stays whole.
void CutLongCaption(GtkWidget* button) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  if (GTK_IS_LABEL(label)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

GtkWidget* MakeBrowserControl(const ControlDescription& control) {
  WebBrowser* browser = WebBrowser::Create();
  if (browser == nullptr) FatalError("无法创建浏览器控件。");
  browser->put_Offline(false);
  browser->put_Silent(false);
  browser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, kTextSizeMedium);
  if (!control.text.empty()) browser->Navigate(Utf8FromCp936(control.text));
  gtk_widget_set_can_focus(browser->Widget(), control.tab_stop);
  return HoldForScreenReaders(browser->Widget());
}

GtkWidget* MakeControl(const ControlDescription& control) {
  const std::string text = Utf8FromCp936(control.text);
  GtkWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::Label:
      widget = gtk_label_new(text.c_str());
      gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.5f);
      gtk_label_set_single_line_mode(GTK_LABEL(widget), TRUE);
      AddClass(widget, "qz-label");
      break;
    case ControlKind::CheckBox:
      widget = gtk_check_button_new_with_label(text.c_str());
      CutLongCaption(widget);
      AddClass(widget, "qz-checkbox");
      break;
    case ControlKind::Button:
      widget = gtk_button_new_with_label(text.c_str());
      CutLongCaption(widget);
      gtk_widget_set_can_default(widget, FALSE);
      AddClass(widget, "qz-button");
      break;
    case ControlKind::WebBrowser:
      widget = MakeBrowserControl(control);
      break;
  }
  if (widget == nullptr) FatalError("无法创建控件“" + std::string(control.name) + "”。");
  gtk_widget_set_name(widget, control.name);
  gtk_widget_set_size_request(widget, control.width, control.height);
  // The browser's holder takes no focus of its own; the view in it does.
  if (control.kind != ControlKind::WebBrowser) gtk_widget_set_can_focus(widget, control.tab_stop);
  return widget;
}

GdkRectangle PrimaryScreen(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

}  // namespace

GtkWidget* BuildWindow(const WindowDescription& description) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (widget == nullptr) FatalError("无法创建窗口。");
  auto* window = GTK_WINDOW(widget);
  const std::string title = Utf8FromCp936(description.title);
  SetTitleForEveryone(window, title);
  gtk_window_set_decorated(window, FALSE);  // the title bar is ours
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  AddClass(widget, "qz-main");
  GdkPixbuf* icon = LoadIcon(description.icon_image);
  if (icon != nullptr) SetIcons(window, icon);

  GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  AddClass(frame, "qz-frame");
  gtk_widget_set_size_request(frame, description.outer_width, description.outer_height);
  gtk_container_add(GTK_CONTAINER(window), frame);
  gtk_box_pack_start(GTK_BOX(frame), MakeTitleBar(window, title, icon), FALSE, FALSE, 0);
  if (icon != nullptr) g_object_unref(icon);

  // A layout, unlike a fixed container, clips its children and asks for no
  // room of its own, so a control wider than the client area is cut off.
  GtkWidget* client = gtk_layout_new(nullptr, nullptr);
  AddClass(client, "qz-client");
  gtk_box_pack_start(GTK_BOX(frame), client, TRUE, TRUE, 0);
  gtk_widget_show(client);
  gtk_widget_show(frame);

  // Later children are drawn over earlier ones: create from the bottom of the
  // stacking order up, so the table's first control ends on top.
  for (auto it = description.controls.rbegin(); it != description.controls.rend(); ++it) {
    GtkWidget* control = MakeControl(*it);
    gtk_layout_put(GTK_LAYOUT(client), control, it->left, it->top);
    gtk_widget_show(control);
  }

  const GdkRectangle screen = PrimaryScreen(widget);
  const Point origin = CentredOrigin(screen.width, screen.height, description.outer_width, description.outer_height);
  gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);
  gtk_window_move(window, screen.x + origin.x, screen.y + origin.y);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  return widget;
}

}  // namespace rt
