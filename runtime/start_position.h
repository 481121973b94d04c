#pragma once
// Where a window of the given outer size starts: centred on the screen by
// signed division that truncates toward zero; a negative result stays, so a
// window larger than the screen hangs off its edges.
namespace rt {

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

constexpr Point CentredOrigin(int screen_width, int screen_height, int window_width, int window_height) {
  return {(screen_width - window_width) / 2, (screen_height - window_height) / 2};
}

}  // namespace rt
