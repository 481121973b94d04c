// Waits until at least COUNT pixels of one colour show in a region of the
// screen, then prints the CLOCK_MONOTONIC time (seconds) it saw them. Exits 1
// without output after the time-out. Polls the X server every few ms, so a
// first frame is timed far finer than screenshots could (to about 10 ms).
//
//   bench_pixel_watch RRGGBB COUNT X Y WIDTH HEIGHT TIMEOUT_MS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// Every kStep-th pixel of every kStep-th row is looked at, so the watcher
// takes little of the machine from the program it times; each hit stands for
// kStep x kStep pixels.
constexpr int kStep = 4;

long CountColour(XImage* image, unsigned long rgb) {
  long count = 0;
  for (int y = 0; y < image->height; y += kStep) {
    for (int x = 0; x < image->width; x += kStep) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == rgb) count += kStep * kStep;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s RRGGBB COUNT X Y WIDTH HEIGHT TIMEOUT_MS\n", argv[0]);
    return 2;
  }
  const unsigned long rgb = std::strtoul(argv[1], nullptr, 16);
  const long wanted = std::atol(argv[2]);
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const unsigned width = static_cast<unsigned>(std::atoi(argv[5])), height = static_cast<unsigned>(std::atoi(argv[6]));
  const double deadline = Now() + std::atof(argv[7]) / 1000.0;

  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return 2;
  const Window root = DefaultRootWindow(display.get());
  const timespec pause{0, 8'000'000};
  while (Now() < deadline) {
    const std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display.get(), root, x, y, width, height, AllPlanes, ZPixmap));
    const double seen = Now();
    if (image && CountColour(image.get(), rgb) >= wanted) {
      std::printf("%.6f\n", seen);
      return 0;
    }
    nanosleep(&pause, nullptr);
  }
  return 1;
}
