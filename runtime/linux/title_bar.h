#pragma once
// The title bar the program draws itself: the window icon that opens the
// window menu, the title, and a close button; no minimise, no maximise. Drawn
// by us, it looks and measures the same under any window manager, or none.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GdkPixbuf GdkPixbuf;

namespace rt {

GtkWidget* MakeTitleBar(GtkWindow* window, const std::string& utf8_title, GdkPixbuf* icon);

// Gives `window` the title `utf8_title`, and a screen reader the same name for
// it: a message box would otherwise be read by its kind ("Error"), not by its
// caption, even when the caption is empty.
void SetTitleForEveryone(GtkWindow* window, const std::string& utf8_title);

// The window menu (Move, Close) under the title bar's icon.
void PopupWindowMenu(GtkWindow* window);

}  // namespace rt
