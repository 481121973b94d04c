/*
 * Converts code page 936 text to UTF-8 through GLib's converter.
 */
#include "runtime/linux/encoding.h"

#include <glib.h>

#include <memory>

namespace rt {

std::string Utf8FromCp936(const std::string& cp936) {
  gsize written = 0;
  std::unique_ptr<gchar, decltype(&g_free)> utf8(
      g_convert_with_fallback(cp936.data(), static_cast<gssize>(cp936.size()), "UTF-8", "CP936",
                              "\xEF\xBF\xBD", nullptr, &written, nullptr),
      &g_free);
  if (!utf8) return std::string();
  // The converter's own length is used, so a zero byte inside the text does not cut it short.
  return std::string(utf8.get(), written);
}

}  // namespace rt
