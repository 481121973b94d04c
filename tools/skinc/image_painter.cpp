#include "tools/skinc/image_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/skinc/colour_text.h"

namespace skinc {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

enum class Shape { Rect, Rounded, Pill };

double Number(const std::string& text, int line) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == text.size() && std::isfinite(value)) return value;
  } catch (const std::exception&) {
  }
  throw SourceError(line, "not a number: " + text);
}

kit::Colour Colour(const std::string& text, int line) {
  try {
    return ParseColour(text);
  } catch (const std::invalid_argument& e) {
    throw SourceError(line, e.what());
  }
}

void SetColour(cairo_t* cr, const kit::Colour& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

class Painter {
 public:
  void Step(const SourceLine& step) {
    const std::vector<std::string> args = Words(step.value);
    line_ = step.line;
    if (step.key == "size") return Size(args);
    if (!surface_) Fail("the first step of an image is its size");
    if (step.key == "shape") return SetShape(args);
    if (step.key == "fill") return Fill(args);
    if (step.key == "gloss") return Gloss(args);
    if (step.key == "border") return Border(args);
    if (step.key == "inner") return Inner(args);
    if (step.key == "line") return Line(args);
    if (step.key == "bevel") return Bevel(args);
    if (step.key == "pattern") return PatternStep(args);
    if (step.key == "noise") return Noise(args);
    if (step.key == "mark") return Mark(args);
    Fail("unknown drawing step " + step.key);
  }

  std::vector<std::uint8_t> Png() {
    if (!surface_) throw SourceError(line_, "an image needs a size");
    std::vector<std::uint8_t> png;
    cairo_surface_flush(surface_.get());
    const auto status = cairo_surface_write_to_png_stream(
        surface_.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
          auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
          out->insert(out->end(), data, data + length);
          return CAIRO_STATUS_SUCCESS;
        },
        &png);
    if (status != CAIRO_STATUS_SUCCESS) throw SourceError(line_, "cannot encode the PNG");
    return png;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw SourceError(line_, why); }
  void Want(const std::vector<std::string>& args, std::size_t least, std::size_t most, const char* form) const {
    if (args.size() < least || args.size() > most) Fail(std::string("expected ") + form);
  }
  double Num(const std::string& s) const { return Number(s, line_); }
  kit::Colour Col(const std::string& s) const { return Colour(s, line_); }
  cairo_t* cr() const { return context_.get(); }

  void Size(const std::vector<std::string>& args) {
    Want(args, 1, 1, "size = WxH");
    if (surface_) Fail("size given twice");
    const auto x = args[0].find('x');
    if (x == std::string::npos) Fail("size = WxH");
    width_ = static_cast<int>(Num(args[0].substr(0, x)));
    height_ = static_cast<int>(Num(args[0].substr(x + 1)));
    if (width_ < 1 || height_ < 1 || width_ > 1024 || height_ > 1024) Fail("an image is 1 to 1024 pixels a side");
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
    context_.reset(cairo_create(surface_.get()));
  }

  void SetShape(const std::vector<std::string>& args) {
    Want(args, 1, 2, "shape = rect | rounded R | pill");
    if (args[0] == "rect") shape_ = Shape::Rect;
    else if (args[0] == "pill") shape_ = Shape::Pill;
    else if (args[0] == "rounded" && args.size() == 2) shape_ = Shape::Rounded, radius_ = Num(args[1]);
    else Fail("shape = rect | rounded R | pill");
  }

  void ShapePath(double inset) const {
    const double x = inset, y = inset, w = width_ - 2 * inset, h = height_ - 2 * inset;
    double r = shape_ == Shape::Rect ? 0 : shape_ == Shape::Pill ? std::min(w, h) / 2 : radius_ - inset;
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_path(cr());
    if (r <= 0) return cairo_rectangle(cr(), x, y, w, h);
    cairo_arc(cr(), x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr(), x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr(), x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr(), x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr());
  }

  void ClipToShape() const {
    ShapePath(0);
    cairo_clip(cr());
  }

  // "C", or "vgradient|hgradient|dgradient|radial C[@pos] C[@pos]...".
  Pattern Paint(const std::vector<std::string>& args) const {
    if (args.size() == 1) {
      const kit::Colour c = Col(args[0]);
      return Pattern(cairo_pattern_create_rgba(c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0));
    }
    const std::string& kind = args[0];
    Pattern pattern;
    if (kind == "vgradient") pattern.reset(cairo_pattern_create_linear(0, 0, 0, height_));
    else if (kind == "hgradient") pattern.reset(cairo_pattern_create_linear(0, 0, width_, 0));
    else if (kind == "dgradient") pattern.reset(cairo_pattern_create_linear(0, 0, width_, height_));
    else if (kind == "radial")
      pattern.reset(cairo_pattern_create_radial(width_ / 2.0, height_ / 2.0, 0, width_ / 2.0, height_ / 2.0,
                                                std::hypot(width_, height_) / 2));
    else Fail("unknown fill " + kind);
    if (args.size() < 3) Fail("a gradient has two colours or more");
    for (std::size_t i = 1; i < args.size(); ++i) {
      const auto at = args[i].find('@');
      const kit::Colour c = Col(args[i].substr(0, at));
      const double offset = at == std::string::npos ? double(i - 1) / double(args.size() - 2) : Num(args[i].substr(at + 1));
      cairo_pattern_add_color_stop_rgba(pattern.get(), std::clamp(offset, 0.0, 1.0), c.red / 255.0, c.green / 255.0,
                                        c.blue / 255.0, c.alpha / 255.0);
    }
    return pattern;
  }

  void Fill(const std::vector<std::string>& args) {
    if (args.empty()) Fail("fill = COLOUR | GRADIENT COLOURS...");
    Pattern pattern = Paint(args);
    cairo_save(cr());
    ShapePath(0);
    cairo_set_source(cr(), pattern.get());
    cairo_fill(cr());
    cairo_restore(cr());
  }

  // A glassy highlight over the top `fraction` of the shape.
  void Gloss(const std::vector<std::string>& args) {
    Want(args, 1, 2, "gloss = ALPHA [FRACTION]");
    const double alpha = Num(args[0]), fraction = args.size() > 1 ? Num(args[1]) : 0.5;
    cairo_save(cr());
    ClipToShape();
    Pattern pattern(cairo_pattern_create_linear(0, 0, 0, height_ * fraction));
    cairo_pattern_add_color_stop_rgba(pattern.get(), 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 1, 1, 1, 1, alpha * 0.35);
    cairo_rectangle(cr(), 0, 0, width_, height_ * fraction);
    cairo_set_source(cr(), pattern.get());
    cairo_fill(cr());
    cairo_restore(cr());
  }

  void Border(const std::vector<std::string>& args) {
    Want(args, 1, 2, "border = COLOUR [WIDTH]");
    const double w = args.size() > 1 ? Num(args[1]) : 1;
    cairo_save(cr());
    ShapePath(w / 2);
    SetColour(cr(), Col(args[0]));
    cairo_set_line_width(cr(), w);
    cairo_stroke(cr());
    cairo_restore(cr());
  }

  // A one-pixel line just inside the border.
  void Inner(const std::vector<std::string>& args) {
    Want(args, 1, 2, "inner = COLOUR [INSET]");
    const double inset = args.size() > 1 ? Num(args[1]) : 1;
    cairo_save(cr());
    ShapePath(inset + 0.5);
    SetColour(cr(), Col(args[0]));
    cairo_set_line_width(cr(), 1);
    cairo_stroke(cr());
    cairo_restore(cr());
  }

  // A band `w` wide along an edge, `offset` in from it.
  void EdgeRect(const std::string& edge, double w, double offset = 0) const {
    if (edge == "top") cairo_rectangle(cr(), 0, offset, width_, w);
    else if (edge == "bottom") cairo_rectangle(cr(), 0, height_ - w - offset, width_, w);
    else if (edge == "left") cairo_rectangle(cr(), offset, 0, w, height_);
    else if (edge == "right") cairo_rectangle(cr(), width_ - w - offset, 0, w, height_);
    else Fail("an edge is top, bottom, left or right");
  }

  void Line(const std::vector<std::string>& args) {
    Want(args, 2, 4, "line = EDGE COLOUR [WIDTH [OFFSET]]");
    cairo_save(cr());
    ClipToShape();
    EdgeRect(args[0], args.size() > 2 ? Num(args[2]) : 1, args.size() > 3 ? Num(args[3]) : 0);
    SetColour(cr(), Col(args[1]));
    cairo_fill(cr());
    cairo_restore(cr());
  }

  // Raised edges: light on the top and left, dark on the bottom and right.
  void Bevel(const std::vector<std::string>& args) {
    Want(args, 2, 3, "bevel = LIGHT DARK [WIDTH]");
    const double w = args.size() > 2 ? Num(args[2]) : 1;
    cairo_save(cr());
    ClipToShape();
    SetColour(cr(), Col(args[0]));
    EdgeRect("top", w), EdgeRect("left", w);
    cairo_fill(cr());
    SetColour(cr(), Col(args[1]));
    EdgeRect("bottom", w), EdgeRect("right", w);
    cairo_fill(cr());
    cairo_restore(cr());
  }

  void PatternStep(const std::vector<std::string>& args) {
    Want(args, 3, 4, "pattern = stripes|dots|grid|hlines|vlines COLOUR SPACING [WIDTH]");
    const double spacing = Num(args[2]), w = args.size() > 3 ? Num(args[3]) : 1;
    if (spacing < 1) Fail("spacing is 1 or more");
    cairo_save(cr());
    ClipToShape();
    SetColour(cr(), Col(args[1]));
    const std::string& kind = args[0];
    if (kind == "stripes") {
      cairo_set_line_width(cr(), w);
      for (double x = -height_; x < width_; x += spacing) {
        cairo_move_to(cr(), x, height_);
        cairo_line_to(cr(), x + height_, 0);
      }
      cairo_stroke(cr());
    } else if (kind == "dots") {
      for (double y = 0; y < height_; y += spacing)
        for (double x = std::fmod(y / spacing, 2) < 1 ? 0 : spacing / 2; x < width_; x += spacing)
          cairo_rectangle(cr(), x, y, w, w);
      cairo_fill(cr());
    } else if (kind == "grid" || kind == "hlines" || kind == "vlines") {
      if (kind != "vlines")
        for (double y = 0; y < height_; y += spacing) cairo_rectangle(cr(), 0, y, width_, w);
      if (kind != "hlines")
        for (double x = 0; x < width_; x += spacing) cairo_rectangle(cr(), x, 0, w, height_);
      cairo_fill(cr());
    } else {
      Fail("unknown pattern " + kind);
    }
    cairo_restore(cr());
  }

  // Speckles of light and shade, the same for the same seed on every machine.
  void Noise(const std::vector<std::string>& args) {
    Want(args, 2, 2, "noise = AMOUNT SEED");
    const double amount = std::clamp(Num(args[0]), 0.0, 1.0);
    std::uint32_t state = static_cast<std::uint32_t>(Num(args[1])) * 2654435761u + 1;
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < width_; ++x) {
        state = state * 1664525u + 1013904223u;
        const double shift = ((state >> 8) / double(1u << 24) - 0.5) * 2 * amount;
        row[x] = Shade(row[x], shift);
      }
    }
    cairo_surface_mark_dirty(surface_.get());
  }

  static std::uint32_t Shade(std::uint32_t argb, double shift) {
    const std::uint32_t a = argb >> 24;
    std::uint32_t out = argb & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      const double c = (argb >> s) & 0xFF;  // premultiplied
      const double target = shift > 0 ? a : 0;
      out |= static_cast<std::uint32_t>(std::lround(std::clamp(c + (target - c) * std::fabs(shift), 0.0, double(a)))) << s;
    }
    return out;
  }

  void Mark(const std::vector<std::string>& args) {
    Want(args, 2, 3, "mark = check|dot|square|cross COLOUR [WIDTH]");
    const double w = args.size() > 2 ? Num(args[2]) : std::max(1.5, width_ / 7.0);
    const double W = width_, H = height_;
    cairo_save(cr());
    SetColour(cr(), Col(args[1]));
    cairo_set_line_width(cr(), w);
    cairo_set_line_cap(cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr(), CAIRO_LINE_JOIN_ROUND);
    if (args[0] == "check") {
      cairo_move_to(cr(), W * 0.24, H * 0.52);
      cairo_line_to(cr(), W * 0.43, H * 0.71);
      cairo_line_to(cr(), W * 0.77, H * 0.29);
      cairo_stroke(cr());
    } else if (args[0] == "cross") {
      cairo_move_to(cr(), W * 0.28, H * 0.28), cairo_line_to(cr(), W * 0.72, H * 0.72);
      cairo_move_to(cr(), W * 0.72, H * 0.28), cairo_line_to(cr(), W * 0.28, H * 0.72);
      cairo_stroke(cr());
    } else if (args[0] == "dot") {
      cairo_arc(cr(), W / 2, H / 2, std::min(W, H) * 0.22, 0, 2 * M_PI);
      cairo_fill(cr());
    } else if (args[0] == "square") {
      cairo_rectangle(cr(), W * 0.28, H * 0.28, W * 0.44, H * 0.44);
      cairo_fill(cr());
    } else {
      Fail("unknown mark " + args[0]);
    }
    cairo_restore(cr());
  }

  Surface surface_;
  Context context_;
  int width_ = 0, height_ = 0, line_ = 0;
  Shape shape_ = Shape::Rect;
  double radius_ = 0;
};

}  // namespace

std::vector<std::uint8_t> PaintImage(const SourceSection& section) {
  Painter painter;
  for (const auto& step : section.lines) painter.Step(step);
  return painter.Png();
}

}  // namespace skinc
