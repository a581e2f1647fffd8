// Drawing a scene through cairo's image and PDF surfaces.
#include "chart/cairo_backend.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace chart {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kFamily = "DejaVu Sans";

// The family fontconfig picks for kFamily; empty when it finds nothing.
std::string matched_family() {
  std::string family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (!pattern) return family;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name) {
    // The name belongs to match, so it is copied before the pattern is destroyed.
    family = reinterpret_cast<const char*>(name);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

// The closure cairo hands back to write_bytes. It borrows the sink, and failed stays set once the
// sink has refused bytes.
struct Output {
  const ByteSink* sink;
  bool failed = false;
};

cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Output*>(closure);
  // After one refusal the sink is not called again, even if cairo goes on writing.
  if (out->failed || !(*out->sink)(std::string_view(reinterpret_cast<const char*>(data), length))) {
    out->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void set_color(cairo_t* cr, Rgb c, double opacity = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, std::clamp(opacity, 0.0, 1.0));
}

// Fills and strokes the current path as asked, and clears it.
void paint_path(cairo_t* cr, Paint fill, const Stroke& stroke) {
  if (fill.on) {
    set_color(cr, fill.color, fill.opacity);
    if (stroke.paint.on) {
      // cairo_fill would clear the path that the stroke below still needs.
      cairo_fill_preserve(cr);
    } else {
      cairo_fill(cr);
    }
  }
  if (stroke.paint.on) {
    set_color(cr, stroke.paint.color, stroke.paint.opacity);
    cairo_set_line_width(cr, stroke.width);
    cairo_stroke(cr);
  }
  // With neither fill nor stroke on, the path would otherwise remain and join the next item's.
  cairo_new_path(cr);
}

// std::visit picks the overload for each item's type. The context is borrowed and must outlive the
// painter.
struct Painter {
  cairo_t* cr;

  void operator()(const Rect& r) const {
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    paint_path(cr, r.fill, r.stroke);
  }
  void operator()(const Line& l) const {
    cairo_move_to(cr, l.from.x, l.from.y);
    cairo_line_to(cr, l.to.x, l.to.y);
    paint_path(cr, Paint::none(), l.stroke);
  }
  void operator()(const Polyline& p) const {
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      (i ? cairo_line_to : cairo_move_to)(cr, p.points[i].x, p.points[i].y);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint_path(cr, Paint::none(), p.stroke);
  }
  void operator()(const Wedge& w) const {
    // Scene angles run clockwise from twelve o'clock, cairo's from three o'clock.
    if (w.end - w.start < 2 * kPi - 1e-9) cairo_move_to(cr, w.centre.x, w.centre.y);
    // A quarter turn is taken off: a wedge from 0 to pi/2 becomes -pi/2 to 0, the upper right
    // quarter as y runs down. After the move to the centre, cairo_arc itself adds the line out to
    // the arc's start.
    cairo_arc(cr, w.centre.x, w.centre.y, w.radius, w.start - kPi / 2, w.end - kPi / 2);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint_path(cr, w.fill, w.stroke);
  }
  void operator()(const Circle& c) const {
    // cairo_show_text leaves a current point behind, which cairo_restore does not undo; without a
    // new sub-path cairo_arc would draw a line from there to the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.centre.x, c.centre.y, c.radius, 0, 2 * kPi);
    paint_path(cr, c.fill, c.stroke);
  }
  void operator()(const Text& t) const {
    cairo_select_font_face(cr, kFamily,
                           t.italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    cairo_text_extents_t extents;
    // Measured before the rotation, so the advance is the length along the text: at 40 wide, a
    // middle anchor starts the text at -20.
    cairo_text_extents(cr, t.text.c_str(), &extents);
    double shift = t.anchor == Anchor::start    ? 0
                   : t.anchor == Anchor::middle ? extents.x_advance / 2
                                                : extents.x_advance;
    cairo_save(cr);
    // Moving the origin to the anchor before rotating makes the text turn about that point; the
    // save and restore keep both changes from later items.
    cairo_translate(cr, t.at.x, t.at.y);
    cairo_rotate(cr, t.rotation * kPi / 180);
    cairo_move_to(cr, -shift, 0);
    set_color(cr, t.color);
    cairo_show_text(cr, t.text.c_str());
    cairo_restore(cr);
  }
};

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

// Returns false with error set on failure. A PNG reaches the sink only after all items are drawn,
// but a PDF may have passed on some bytes before it fails.
bool draw_with_cairo(const Scene& scene, CairoFormat format, const ByteSink& sink,
                     const WarningSink& warn, std::string& error) {
  std::string family = matched_family();
  // Another family is only worth a warning; the drawing goes on.
  if (family != kFamily) {
    warn(std::string("fontconfig finds no ") + kFamily + " font" +
         (family.empty() ? "" : "; drawing the texts in " + family));
  }
  // Declared before the surface so that it is destroyed after it: a PDF surface dropped on an
  // early return may still write through out as it finishes.
  Output out{&sink};
  // Whole pixels for the PNG, so 640.5 becomes 641; the PDF takes the unrounded size in points.
  int width = static_cast<int>(std::lround(scene.width));
  int height = static_cast<int>(std::lround(scene.height));
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      format == CairoFormat::png
          ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)
          : cairo_pdf_surface_create_for_stream(write_bytes, &out, scene.width, scene.height));
  // cairo reports a failed creation through the surface's status, not a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    error =
        std::string("cannot draw: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
    return false;
  }
  {
    // The inner block ends the context, and its hold on the surface, before the surface is written
    // out.
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    Painter painter{cr.get()};
    for (const Item& item : scene.items) std::visit(painter, item);
    // A cairo context keeps its first error and ignores later drawing, so one check after the loop
    // covers every item.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      error = std::string("cannot draw: ") + cairo_status_to_string(cairo_status(cr.get()));
      return false;
    }
  }
  cairo_status_t status;
  if (format == CairoFormat::png) {
    status = cairo_surface_write_to_png_stream(surface.get(), write_bytes, &out);
  } else {
    // Finishing writes the rest of the PDF, so the status is read only afterwards.
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  // Tested before the status, so that a refusal by the sink is reported as a failed write and not
  // as a drawing error.
  if (out.failed) {
    error = "cannot write the picture";
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot draw: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace chart
