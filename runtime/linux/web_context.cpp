#include "runtime/linux/web_context.h"

#include <webkit2/webkit2.h>

#include <string>

#include "runtime/linux/flash_support.h"
#include "runtime/linux/web_sandbox.h"

namespace rt {
namespace {

constexpr const char* kProgramDirectory = "qingzhuan";

std::string UnderDirectory(const char* base) {
  gchar* path = g_build_filename(base, kProgramDirectory, nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

// Saves every download in the user's download folder under the name the
// server suggests, reduced to a plain file name; WebKit picks a free name.
gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder == nullptr) folder = g_get_home_dir();
  gchar* base = g_path_get_basename(suggested != nullptr && *suggested ? suggested : "download");
  if (g_strcmp0(base, ".") == 0 || g_strcmp0(base, "..") == 0 || g_strcmp0(base, "/") == 0) {
    g_free(base);
    base = g_strdup("download");
  }
  g_mkdir_with_parents(folder, 0755);
  gchar* path = g_build_filename(folder, base, nullptr);
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  if (uri != nullptr) webkit_download_set_destination(download, uri);
  g_free(uri);
  g_free(path);
  g_free(base);
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
}

WebKitWebContext* MakeContext() {
  const std::string data = UnderDirectory(g_get_user_data_dir());
  const std::string cache = UnderDirectory(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // Before the context starts its first web process, which takes it as it is.
  if (WebSandboxUsable()) webkit_web_context_set_sandbox_enabled(context, TRUE);
  RegisterFlashPlayerScheme(context);

  const std::string cookies = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(
                                                   webkit_web_context_get_website_data_manager(context)),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The portal is Chinese; a "C" locale would leave pages without a language.
  const gchar* const languages[] = {"zh-CN", "zh", "en", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
  return context;
}

}  // namespace

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* context = MakeContext();
  return context;
}

}  // namespace rt
