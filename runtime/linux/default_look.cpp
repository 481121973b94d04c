/*
 * Holds the style sheet for the program's own widget classes and installs it for the whole default
 * screen. GTK must already be initialised, as the default screen is asked for at once. Widgets
 * pick the rules up through their "qz-" classes.
 */
#include "runtime/linux/default_look.h"

#include <gtk/gtk.h>

namespace rt {
namespace {

// Frame and background take the theme's named colours and so follow a light or dark theme, while
// the label's red is fixed. The zero minimum sizes let buttons shrink to small rectangles that a
// theme's own minimums could exceed.
constexpr const char kDefaultCss[] = R"css(
.qz-frame { border: 1px solid alpha(@theme_fg_color, 0.35); }
.qz-titlebar {
  min-height: 28px; padding: 0 2px; border-radius: 0; border-width: 0;
  box-shadow: none;
}
.qz-titlebar .title { font-weight: bold; font-size: 9pt; }
.qz-titlebar .titlebutton { min-height: 20px; min-width: 20px; padding: 2px; margin: 0 1px; }
.qz-client { background-color: @theme_bg_color; }
/* The row of controls was laid out for a 12-pixel font (9 pt at 96 dpi), a
   13-pixel check box close to its caption and thin button borders: with
   anything larger a caption no longer fits its fixed rectangle. A Chinese
   font's own Latin letters and digits are as narrow as that layout expects. */
.qz-client, .qz-client label, .qz-client button, .qz-client checkbutton {
  font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; font-size: 9pt;
}
.qz-button { padding: 0 2px; border-width: 1px; min-height: 0; min-width: 0; }
.qz-checkbox { padding: 0; min-height: 0; }
.qz-checkbox check { min-width: 11px; min-height: 11px; border-width: 1px; margin: 0 3px 0 0; padding: 0; }
.qz-checkbox label, .qz-button label { margin: 0; padding: 0; }
.qz-label { color: #ff0000; background-color: @theme_bg_color; padding: 0; }
)css";

}  // namespace

void InstallDefaultLook() {
  GtkCssProvider* provider = gtk_css_provider_new();
  // The length -1 means the text ends at its zero byte; with a null error pointer, a parse error
  // is not handed back here.
  gtk_css_provider_load_from_data(provider, kDefaultCss, -1, nullptr);
  // Application priority ranks above the theme, so these rules win over it, but below the user's
  // own style sheet.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);  // the screen keeps its own reference
}

}  // namespace rt
