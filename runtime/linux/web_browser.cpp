#include "runtime/linux/web_browser.h"

#include <webkit2/webkit2.h>

#include <array>
#include <memory>

#include "runtime/linux/flash_support.h"
#include "runtime/linux/web_context.h"
#include "winapi/shell.h"

namespace rt {
namespace {

// Text sizes 0..4 of the old browser's scale, applied to text only.
constexpr std::array<double, 5> kTextScale = {0.7, 0.85, 1.0, 1.15, 1.3};

constexpr const char* kUndeclaredPageEncoding = "GBK";

bool IsWebAddress(const char* uri) {
  return uri != nullptr &&
         (g_ascii_strncasecmp(uri, "http://", 7) == 0 || g_ascii_strncasecmp(uri, "https://", 8) == 0);
}

// A page that asks for a new window gets the system browser instead, when
// the player's click or key asked for it; a script's own pop-up (an
// advertisement's, opening windows without end) is dropped.
GtkWidget* OnCreateWindow(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (IsWebAddress(uri)) ShellExecuteA(nullptr, "open", uri, nullptr, nullptr, SW_SHOWNORMAL);
  return nullptr;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  } else if (browser->Offline()) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// In silent mode the page's alert, confirm and prompt boxes are swallowed.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self) {
  return static_cast<WebBrowser*>(self)->Silent() ? TRUE : FALSE;
}

}  // namespace

WebBrowser* WebBrowser::Create() {
  // Flash games played their sounds from the start, with no click first.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(),
                                              "website-policies", policies, nullptr));
  g_object_unref(policies);
  if (widget == nullptr) return nullptr;
  auto* view = WEBKIT_WEB_VIEW(widget);
  // The view owns the browser object and frees it when it is destroyed.
  auto owned = std::make_unique<WebBrowser>(view);
  WebBrowser* browser = owned.get();
  g_object_set_data_full(G_OBJECT(view), "qz-web-browser", owned.release(), &WebBrowser::Free);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_zoom_text_only(settings, TRUE);
  // Game pages often declare no encoding and were written for Chinese systems,
  // whose browsers read such pages as GBK. A page that declares its encoding,
  // or starts with a byte order mark, is still read as it says.
  webkit_settings_set_default_charset(settings, kUndeclaredPageEncoding);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  g_signal_connect(view, "create", G_CALLBACK(OnCreateWindow), browser);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), browser);
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), browser);
  AttachFlashPlayer(view);
  return browser;
}

void WebBrowser::Free(void* self) { std::unique_ptr<WebBrowser>(static_cast<WebBrowser*>(self)); }

GtkWidget* WebBrowser::Widget() const { return GTK_WIDGET(view_); }

int WebBrowser::put_Offline(bool offline) {
  offline_ = offline;
  return S_OK;
}

int WebBrowser::put_Silent(bool silent) {
  silent_ = silent;
  return S_OK;
}

int WebBrowser::ExecWB(int command, int, int value) {
  if (command != OLECMDID_ZOOM || value < 0 || value >= static_cast<int>(kTextScale.size())) return E_INVALIDARG;
  webkit_web_view_set_zoom_level(view_, kTextScale[static_cast<size_t>(value)]);
  return S_OK;
}

int WebBrowser::Navigate(const std::string& utf8_address) {
  webkit_web_view_load_uri(view_, utf8_address.c_str());
  return S_OK;
}

}  // namespace rt
