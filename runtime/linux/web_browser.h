#pragma once
// The browser control: a small class shaped like the four IWebBrowser2
// operations the program uses, over a WebKitWebView.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace rt {

inline constexpr int OLECMDID_ZOOM = 19;
inline constexpr int OLECMDEXECOPT_DONTPROMPTUSER = 2;
inline constexpr int S_OK = 0;
inline constexpr int E_INVALIDARG = static_cast<int>(0x80070057u);

class WebBrowser {
 public:
  // The view lives inside the returned object; the toolkit owns both once the
  // widget has been put in a container, and frees them together.
  static WebBrowser* Create();

  GtkWidget* Widget() const;

  int put_Offline(bool offline);
  int put_Silent(bool silent);
  // Only OLECMDID_ZOOM is known: text size 0 to 4, 2 being 100 %.
  int ExecWB(int command, int option, int value);
  int Navigate(const std::string& utf8_address);

  bool Offline() const { return offline_; }
  bool Silent() const { return silent_; }

  explicit WebBrowser(WebKitWebView* view) : view_(view) {}

 private:
  static void Free(void* self);

  WebKitWebView* view_;
  bool offline_ = false;
  bool silent_ = false;
};

}  // namespace rt
