#include "kit/linux/skin_theme.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "kit/linux/nine_slice.h"
#include "kit/resource_bundle.h"
#include "kit/skin_css.h"
#include "kit/skin_reader.h"

namespace kit {
namespace {

// What one applied skin put into GTK. Everything here is owned by GLib/GTK
// (the bundle bytes and the style sheet are copied in), so nothing GTK keeps
// points into the kit's own memory once this is removed.
struct InstalledSkin {
  GdkScreen* screen = nullptr;
  GtkCssProvider* provider = nullptr;
  GResource* resource = nullptr;
};

InstalledSkin g_current;        // plain data: nothing to run at unload but RemoveSkin
unsigned g_generation = 0;      // a fresh resource path per skin, so no stale image is found

void Uninstall(InstalledSkin& skin) {
  if (skin.provider != nullptr) {
    gtk_style_context_remove_provider_for_screen(skin.screen, GTK_STYLE_PROVIDER(skin.provider));
    g_object_unref(skin.provider);
  }
  if (skin.resource != nullptr) {
    g_resources_unregister(skin.resource);
    g_resource_unref(skin.resource);
  }
  if (skin.screen != nullptr) g_object_unref(skin.screen);
  skin = {};
}

GResource* RegisterImages(const Skin& skin, const std::string& base) {
  std::vector<BundleFile> files;
  for (const auto& [name, image] : skin.images) files.push_back({base + name + ".png", image.png});
  const std::vector<std::uint8_t> bundle = BuildResourceBundle(files);
  GBytes* bytes = g_bytes_new(bundle.data(), bundle.size());  // GLib's own copy
  GResource* resource = g_resource_new_from_data(bytes, nullptr);
  g_bytes_unref(bytes);
  if (resource != nullptr) g_resources_register(resource);
  return resource;
}

GtkCssProvider* MakeProvider(const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), &error);
  if (error == nullptr) return provider;
  g_error_free(error);
  g_object_unref(provider);
  return nullptr;
}

}  // namespace

AttachOutcome AttachSkin(const void* data, std::size_t size) {
  ReadResult read = ReadSkin(data, size);
  if (!read.ok()) return AttachOutcome::Rejected;
  AddButtonMiddles(read.skin);
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return AttachOutcome::Failed;

  const std::string base = "/org/qingzhuan/kit/skin-" + std::to_string(++g_generation) + "/";
  InstalledSkin next;
  next.screen = GDK_SCREEN(g_object_ref(screen));
  next.resource = RegisterImages(read.skin, base);
  if (next.resource != nullptr) next.provider = MakeProvider(BuildSkinCss(read.skin, "resource://" + base));
  if (next.provider == nullptr) {
    Uninstall(next);
    return AttachOutcome::Failed;
  }
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(next.provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_USER);
  Uninstall(g_current);  // the new skin is in place before the old one goes: no flash of the plain look
  g_current = next;
  return AttachOutcome::Applied;
}

void RemoveSkin() { Uninstall(g_current); }

}  // namespace kit
