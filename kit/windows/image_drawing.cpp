/*
 * Blends decoded pictures into a device context in several layouts, each worked out as source and
 * target rectangles and handed to Blend. Pixels carry premultiplied alpha throughout, which
 * AlphaBlend expects and which the bilinear path keeps when it mixes them itself. That path reads
 * the picture's memory directly and falls back to a plain stretch when it cannot.
 */
#include "kit/windows/image_drawing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit {
namespace {

struct Part {
  int x, y, width, height;
};

// Empty rectangles are skipped here, so callers may pass pieces with no width or height, as
// DrawNineSlice does. The constant alpha of 255 leaves transparency to the pixels alone.
void Blend(HDC dc, const Part& to, HDC source, const Part& from) {
  if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) return;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, to.x, to.y, to.width, to.height, source, from.x, from.y, from.width, from.height, blend);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Where a target pixel's centre falls in the source, as two neighbours and
// the weight (0-256) of the second.
struct Sample {
  int first, second, weight;
};

// Pixel centres are lined up, and positions past the outer centres are clamped so no index leaves
// the source. Stretching 2 pixels to 4 gives positions 0, 0.25, 0.75 and 1, so (first, second,
// weight) is (0, 1, 0), (0, 1, 64), (0, 1, 192) and (1, 1, 0).
std::vector<Sample> Samples(int source, int target) {
  std::vector<Sample> samples(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double at = std::clamp((i + 0.5) * source / target - 0.5, 0.0, static_cast<double>(source - 1));
    const int first = static_cast<int>(at);
    samples[static_cast<std::size_t>(i)] = {first, std::min(first + 1, source - 1),
                                            static_cast<int>((at - first) * 256.0 + 0.5)};
  }
  return samples;
}

// Each 8-bit channel is averaged on its own and stays within 255, so nothing spills into the next.
// Mixing 0 and 255 at weight 64 gives (16320 + 128) >> 8 = 64, the 128 rounding to nearest. Alpha
// is weighted like the colours, so premultiplied pixels stay valid.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((x * (256 - weight) + y * weight + 128) >> 8) << shift;
  }
  return out;
}

}  // namespace

// Only the part inside the device context's clip box is worked out: a
// button's repaint blends its own few pixels, not the whole bar's.
void DrawSmoothlyStretched(HDC dc, const RECT& target, const DecodedImage& image) {
  RECT clip{}, part{};
  if (GetClipBox(dc, &clip) == ERROR || !IntersectRect(&part, &target, &clip)) return;
  const int width = Width(part), height = Height(part);
  // Only a DIB section fills the whole structure and exposes its pixels; any other bitmap takes
  // the plain stretch.
  DIBSECTION section{};
  if (GetObjectW(image.bitmap.get(), sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr)
    return DrawStretched(dc, target, image);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  BitmapHandle scaled(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!scaled) return DrawStretched(dc, target, image);
  const auto* from = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
  auto* to = static_cast<std::uint32_t*>(bits);
  // Samples are computed for the full target, then offset by where the clipped part begins, so a
  // partial repaint yields the same pixels as a full one.
  const std::vector<Sample> columns = Samples(image.width, Width(target)), rows = Samples(image.height, Height(target));
  const int left = part.left - target.left, top = part.top - target.top;
  for (int y = 0; y < height; ++y) {
    const Sample& row = rows[static_cast<std::size_t>(top + y)];
    // Rows are taken as top-down and image.width pixels apart, the layout DecodePng produces.
    const std::uint32_t* upper = from + static_cast<std::ptrdiff_t>(row.first) * image.width;
    const std::uint32_t* lower = from + static_cast<std::ptrdiff_t>(row.second) * image.width;
    for (int x = 0; x < width; ++x) {
      const Sample& column = columns[static_cast<std::size_t>(left + x)];
      const std::uint32_t high = Mix(upper[column.first], upper[column.second], column.weight);
      const std::uint32_t low = Mix(lower[column.first], lower[column.second], column.weight);
      to[static_cast<std::ptrdiff_t>(y) * width + x] = Mix(high, low, row.weight);
    }
  }
  GdiFlush();
  MemoryDc source(dc, scaled.get());
  Blend(dc, {part.left, part.top, width, height}, source.get(), {0, 0, width, height});
}

void DrawStretched(HDC dc, const RECT& target, const DecodedImage& image) {
  MemoryDc source(dc, image.bitmap.get());
  Blend(dc, {target.left, target.top, Width(target), Height(target)}, source.get(), {0, 0, image.width, image.height});
}

// The image's size is the loop step, so it must be above zero both ways. Tiles at the right and
// bottom are cropped, not squeezed: a 100-pixel image over 250 pixels gives widths 100, 100 and
// 50.
void DrawTiled(HDC dc, const RECT& target, const DecodedImage& image) {
  MemoryDc source(dc, image.bitmap.get());
  for (int y = target.top; y < target.bottom; y += image.height)
    for (int x = target.left; x < target.right; x += image.width) {
      const int width = std::min(image.width, static_cast<int>(target.right) - x);
      const int height = std::min(image.height, static_cast<int>(target.bottom) - y);
      Blend(dc, {x, y, width, height}, source.get(), {0, 0, width, height});
    }
}

void DrawAlongBottom(HDC dc, const RECT& target, const DecodedImage& image) {
  RECT strip = target;
  strip.top = std::max(target.top, target.bottom - image.height);
  MemoryDc source(dc, image.bitmap.get());
  // A target lower than the image loses the image's top rows: 30 rows in a 20-pixel target start
  // at source row 10.
  const int top_cut = image.height - Height(strip);
  for (int x = strip.left; x < strip.right; x += image.width) {
    const int width = std::min(image.width, static_cast<int>(strip.right) - x);
    Blend(dc, {x, strip.top, width, Height(strip)}, source.get(), {0, top_cut, width, Height(strip)});
  }
}

void DrawNineSlice(HDC dc, const RECT& target, const DecodedImage& image, int slice, int target_slice) {
  if (slice <= 0 || target_slice <= 0) slice = target_slice = 0;
  const int half_target = std::min(Width(target) / 2, Height(target) / 2);
  // Corners shrink when the image or target is too small for them. With slice 10 drawn at 20, a
  // 64x64 image and a 200x30 target, half_target is 15, s is MulDiv(15, 10, 20) = 8 after
  // rounding, and t is 16 cut back to 15, so the middle row has no height and is skipped. A slice
  // of zero makes the whole image the stretched middle.
  const int s = std::max(0, std::min({slice, image.width / 2, image.height / 2,
                                      slice == 0 ? 0 : MulDiv(half_target, slice, target_slice)}));
  const int t = slice == 0 ? 0 : std::min(MulDiv(s, target_slice, slice), half_target);
  const int image_middle_w = image.width - 2 * s, image_middle_h = image.height - 2 * s;
  const int target_middle_w = Width(target) - 2 * t, target_middle_h = Height(target) - 2 * t;
  const int from_x[3] = {0, s, image.width - s}, from_w[3] = {s, image_middle_w, s};
  const int from_y[3] = {0, s, image.height - s}, from_h[3] = {s, image_middle_h, s};
  const int to_x[3] = {static_cast<int>(target.left), static_cast<int>(target.left) + t, static_cast<int>(target.right) - t};
  const int to_w[3] = {t, target_middle_w, t};
  const int to_y[3] = {static_cast<int>(target.top), static_cast<int>(target.top) + t, static_cast<int>(target.bottom) - t};
  const int to_h[3] = {t, target_middle_h, t};
  MemoryDc source(dc, image.bitmap.get());
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      Blend(dc, {to_x[column], to_y[row], to_w[column], to_h[row]}, source.get(),
            {from_x[column], from_y[row], from_w[column], from_h[row]});
}

void DrawCentred(HDC dc, const RECT& target, const DecodedImage& image, int size) {
  const int x = target.left + (Width(target) - size) / 2;
  const int y = target.top + (Height(target) - size) / 2;
  MemoryDc source(dc, image.bitmap.get());
  Blend(dc, {x, y, size, size}, source.get(), {0, 0, image.width, image.height});
}

}  // namespace kit
