#include "winapi/message_box.h"

#include <gtk/gtk.h>

#include <string>

#include "runtime/linux/encoding.h"
#include "runtime/linux/title_bar.h"

namespace {

constexpr const char* kOkLabel = "确定";

constexpr const char* kTimeoutKey = "qz-timeout-ms";
constexpr const char* kTimerKey = "qz-timeout-source";

gboolean OnTimeOut(gpointer dialog) {
  g_object_set_data(G_OBJECT(dialog), kTimerKey, nullptr);
  gtk_dialog_response(GTK_DIALOG(dialog), IDTIMEOUT);
  return G_SOURCE_REMOVE;
}

GtkWidget* MakeDialog(const std::string& text, const std::string& caption) {
  // Type "other": a message box of type MB_OK shows no icon.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", text.c_str());
  rt::SetTitleForEveryone(GTK_WINDOW(dialog), caption);
  gtk_window_set_titlebar(GTK_WINDOW(dialog), rt::MakeTitleBar(GTK_WINDOW(dialog), caption, nullptr));
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(dialog), "qz-message-box");
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, IDOK);
  // One modest button in the middle, as a message box has, not a full-width bar.
  gtk_widget_set_hexpand(ok, FALSE);
  gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(ok, 88, -1);
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "qz-button");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
  gtk_widget_grab_focus(ok);
  return dialog;
}

// The time runs from when the box is on screen, so a slow start does not
// shorten the time the user has to read it.
void StartTimerOnMap(GtkWidget* dialog, gpointer) {
  if (g_object_get_data(G_OBJECT(dialog), kTimerKey) != nullptr) return;
  const guint ms = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(dialog), kTimeoutKey));
  g_object_set_data(G_OBJECT(dialog), kTimerKey, GUINT_TO_POINTER(g_timeout_add(ms, &OnTimeOut, dialog)));
}

}  // namespace

int MessageBoxTimeoutA(HWND, LPCSTR text, LPCSTR caption, UINT, WORD, DWORD milliseconds) {
  GtkWidget* dialog = MakeDialog(rt::Utf8FromCp936(text ? text : ""), rt::Utf8FromCp936(caption ? caption : ""));
  g_object_set_data(G_OBJECT(dialog), kTimeoutKey, GUINT_TO_POINTER(milliseconds));
  g_signal_connect(dialog, "map", G_CALLBACK(StartTimerOnMap), nullptr);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  if (gpointer timer = g_object_get_data(G_OBJECT(dialog), kTimerKey)) g_source_remove(GPOINTER_TO_UINT(timer));
  gtk_widget_destroy(dialog);
  // Closed by its close button or Escape, a box with one OK button answers OK.
  return response == IDTIMEOUT ? IDTIMEOUT : IDOK;
}
