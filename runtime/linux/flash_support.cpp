#include "runtime/linux/flash_support.h"

#include <webkit2/webkit2.h>

#include <string>

#include "runtime/linux/flash_bundle.h"
#include "runtime/linux/flash_scheme.h"
#include "runtime/linux/flash_scripts.h"

namespace rt {
namespace {

// Flash fetched movies from any site; the player fetches them with CORS, which
// most old sites never answer. Only addresses of movies are let through.
const gchar* const kMovieAddresses[] = {"*://*/*.swf", "*://*/*.swf?*", nullptr};

// The engine's optimising WebAssembly tier compiles the player's large
// functions while the player starts, on the same compiler thread that lifts
// the rest out of the interpreter; on a small machine that doubles the time
// to the first frame. Hot code still reaches the tier, a little later. The
// engine's older WebAssembly interpreter runs the player's start (the
// ActionScript 3 library it sets up for every such movie) in about half the
// time of its newer in-place one. A value the user set stays. Set before the
// first page process starts, which inherits it.
void TuneWebAssemblyTiers() {
  g_setenv("JSC_thresholdForOMGOptimizeAfterWarmUp", "250000", FALSE);
  g_setenv("JSC_useWasmIPInt", "0", FALSE);
}

void OnBundleRequest(WebKitURISchemeRequest* request, gpointer) {
  ServeFlashBundleFile(InstalledFlashBundle(), request);
}

void AddScript(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void AddStyleSheet(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace

void RegisterFlashPlayerScheme(WebKitWebContext* context) {
  if (!InstalledFlashBundle().Usable()) return;
  TuneWebAssemblyTiers();
  webkit_web_context_register_uri_scheme(context, kFlashScheme, &OnBundleRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kFlashScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kFlashScheme);
}

void AttachFlashPlayer(WebKitWebView* view) {
  const FlashBundle& bundle = InstalledFlashBundle();
  if (!bundle.Usable()) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  AddScript(manager, FlashPageScript(bundle), nullptr);
  AddScript(manager, FlashIsolatedScript(bundle), kFlashScriptWorld);
  AddStyleSheet(manager, FlashSeenStyleSheet());
  webkit_web_view_set_cors_allowlist(view, kMovieAddresses);
}

}  // namespace rt
