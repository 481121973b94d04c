/*
 * Decodes a button face's PNG, cuts a frame of `slice` pixels off its four sides and encodes the
 * rest as a new PNG, stored in the same skin beside the face. A failed decode, cut or encode ends
 * in an empty vector, and then no entry is added. Pixbufs are reference-counted by hand, so every
 * path has to drop what it took.
 */
#include "kit/linux/nine_slice.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "kit/skin_vocabulary.h"

namespace kit {
namespace {

GdkPixbuf* Decode(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);  // always closed, even after a failed write
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns this pixbuf; the extra reference keeps it alive once the loader is released,
  // and the caller must drop it.
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

std::vector<std::uint8_t> Encode(GdkPixbuf* pixbuf) {
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) return {};
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  return png;
}

}  // namespace

std::vector<std::uint8_t> MiddleOfImage(const Image& image, int slice) {
  GdkPixbuf* whole = Decode(image.png);
  if (whole == nullptr) return {};
  const int width = gdk_pixbuf_get_width(whole) - 2 * slice, height = gdk_pixbuf_get_height(whole) - 2 * slice;
  std::vector<std::uint8_t> png;
  // A 20x20 image with a slice of 5 leaves 10x10; with a slice of 10 nothing is left and the
  // result stays empty.
  if (slice >= 0 && width > 0 && height > 0) {
    GdkPixbuf* middle = gdk_pixbuf_new_subpixbuf(whole, slice, slice, width, height);
    png = Encode(middle);
    g_object_unref(middle);
  }
  g_object_unref(whole);
  return png;
}

void AddButtonMiddles(Skin& skin) {
  const int slice = Metric(skin, "button.slice");
  for (const char* face : {"button", "button.hover", "button.pressed", "button.focus"}) {
    const Image* image = FindImage(skin, face);
    if (image == nullptr) continue;
    std::vector<std::uint8_t> middle = MiddleOfImage(*image, slice);
    if (!middle.empty()) skin.images[std::string(face) + ".middle"].png = std::move(middle);
  }
}

}  // namespace kit
