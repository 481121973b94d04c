#pragma once
// Turns a window description into an invisible toplevel whose controls are
// created and shown; the browser control starts loading as it is made.
typedef struct _GtkWidget GtkWidget;

namespace rt {

struct WindowDescription;

GtkWidget* BuildWindow(const WindowDescription& description);

}  // namespace rt
