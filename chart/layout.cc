// Placing titles, axes, marks and the legend.
#include "chart/layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "chart/axis.h"
#include "chart/line_decimation.h"
#include "chart/point_sample.h"
#include "chart/text.h"
#include "chart/time_axis.h"

namespace chart {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLineSpacing = 1.2;
constexpr int kTitleLines = 2;
constexpr double kMinTextSize = 7;

// Sizes keep their pixel size at any picture size: a larger picture gets more room, not
// larger texts. A picture smaller than 800x500 shrinks them, never below what is readable;
// the input's scale then multiplies all of them.
struct Sizes {
  double scale, inset, pad, gap, tick, title, axis_title, label, note, stroke, min_text;
  explicit Sizes(const ChartInput& in) {
    scale = std::clamp(std::sqrt(double(in.width) * in.height / (800.0 * 500.0)), 0.6, 1.0);
    double user = std::clamp(std::isfinite(in.scale) ? in.scale : 1.0, 0.5, 4.0);
    inset = 3 * user;
    pad = std::max(6.0, 10 * scale) * user;
    gap = std::max(4.0, 6 * scale) * user;
    tick = std::max(3.0, 4 * scale) * user;
    title = std::max(10.0, 20 * scale) * user;
    axis_title = std::max(9.0, 13 * scale) * user;
    label = std::max(8.0, 11 * scale) * user;
    note = std::max(kMinTextSize, 10 * scale) * user;
    stroke = std::max(1.0, scale) * user;
    min_text = kMinTextSize * user;
  }
};

struct Area {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct LegendEntry {
  std::string text;
  Rgb color;
  enum { swatch, line, none } key = swatch;
};

// The values of a value axis's labels, and the widest.
struct TickLabels {
  std::vector<std::string> texts;
  double widest = 0;
};

TickLabels tick_labels(const Axis& axis, double size) {
  TickLabels labels;
  for (double v : axis.ticks) {
    labels.texts.push_back(format_number(v, axis.decimals));
    labels.widest = std::max(labels.widest, text_width(labels.texts.back(), size));
  }
  return labels;
}

// The most points of a line or step series that are marked whatever their spacing, and
// the least spacing (in strokes) that marks more.
constexpr std::size_t kMostMarkedPoints = 60;
constexpr double kLeastMarkerSpacing = 8;
// How much of a scatter marker's colour covers what is under it.
constexpr double kScatterOpacity = 0.55;

int tick_target(double length, double spacing) {
  return std::clamp(static_cast<int>(length / spacing), 2, 10);
}

double value_or_nan(const std::vector<Value>& values, std::size_t i) {
  return i < values.size() && values[i] && std::isfinite(*values[i]) ? *values[i] : NAN;
}

// A bar's outline, unless the bar is too thin to show its colour inside one.
Stroke bar_outline(double width, const Stroke& outline) {
  return width < 2 ? Stroke{Paint::none(), 0} : outline;
}

// The note of a line drawn from fewer points than it has.
std::string decimation_note(std::size_t drawn, std::size_t total) {
  return format_number(double(drawn), 0) + " of " + format_number(double(total), 0) +
         " points drawn: the lowest and highest in each pixel column";
}

// Whether a line of this many categories is drawn decimated: when they outnumber the
// pixels across the band the plot lies in.
bool decimated(Kind kind, std::size_t categories, double band_width) {
  return kind == Kind::line && double(categories) > band_width;
}

// How the category labels under the x-axis are drawn.
struct CategoryLabels {
  std::vector<std::string> texts;  // shortened as drawn
  bool turned = false;
  std::size_t every = 1;  // every n-th label, when even turned ones would overlap
  double height = 0;
};

// Whether the graph's x axis is a value axis: always for points, for line and step graphs
// when the input places their categories by value.
bool x_by_value(const ChartInput& in) {
  if (rows_are_points(in.kind)) return true;
  return (in.kind == Kind::line || in.kind == Kind::step) && in.x_scale != XScale::categories &&
         in.category_xs.size() == in.categories.size();
}

// The ticks and labels of a value x axis over range, for about target steps.
void x_value_axis(const ChartInput& in, const Range& range, int target, Axis& axis,
                  TickLabels& labels, double size) {
  double low = range.empty ? 0 : range.low, high = range.empty ? 1 : range.high;
  if (in.x_scale != XScale::time) {
    axis = nice_axis(low, high, target);
    labels = tick_labels(axis, size);
    return;
  }
  TimeAxis time = time_axis(low, high, target);
  axis = Axis{time.low, time.high, 0, 0, std::move(time.ticks)};
  labels = {std::move(time.labels), 0};
  for (const std::string& t : labels.texts)
    labels.widest = std::max(labels.widest, text_width(t, size));
}

std::string fit_name(std::string_view name, std::string_view fallback) {
  return clean_text(name.empty() ? fallback : name);
}

class Builder {
 public:
  explicit Builder(const ChartInput& in) : in_(in), z_(in) {
    scene_.width = in.width;
    scene_.height = in.height;
    scene_.title = clean_text(in.caption);
    scene_.description = clean_text(in.description);
  }

  Scene run() {
    scene_.items.push_back(
        Rect{0, 0, double(in_.width), double(in_.height), Paint::of(in_.background), {}});
    scene_.items.push_back(Rect{z_.inset, z_.inset, in_.width - 2 * z_.inset,
                                in_.height - 2 * z_.inset, Paint::none(),
                                Stroke{Paint::of(in_.border_text), 2 * z_.stroke}});
    double edge = z_.inset + z_.pad;
    Area band{edge, edge, in_.width - edge, in_.height - edge};
    place_heading(band);
    place_foot(band);
    if (in_.kind == Kind::pie) {
      draw_pie(band);
    } else {
      draw_axes_chart(band);
    }
    return std::move(scene_);
  }

 private:
  const ChartInput& in_;
  Sizes z_;
  Scene scene_;
  // The texts of the decimation note, scene_.items[first, end), with its width and size.
  std::size_t note_first_ = 0, note_end_ = 0;
  double note_width_ = 0;
  bool decimate_ = false;  // a line of more categories than the band has pixels across

  Rgb color_of(std::size_t k) const {
    return k < in_.colors.size() ? in_.colors[k] : in_.border_text;
  }

  void text(Point at, std::string s, double size, Anchor anchor, double rotation = 0,
            bool bold = false, bool italic = false) {
    if (s.empty()) return;
    scene_.items.push_back(
        Text{at, std::move(s), size, anchor, rotation, bold, italic, in_.border_text});
  }

  // Lines from top downwards, each anchored at x; returns the height they take.
  double lines_down(const FittedText& fitted, double x, double top, Anchor anchor,
                    bool bold = false) {
    double y = top;
    for (const std::string& line : fitted.lines) {
      text({x, y + font_ascent(fitted.size)}, line, fitted.size, anchor, 0, bold);
      y += fitted.size * kLineSpacing;
    }
    return y - top;
  }

  double height_of(const FittedText& fitted) const {
    return static_cast<double>(fitted.lines.size()) * fitted.size * kLineSpacing;
  }

  // The mark in the top right corner and the page title under it.
  void place_heading(Area& band) {
    if (!in_.mark.empty()) {
      std::string mark = shorten(clean_text(in_.mark), band.width(), z_.note);
      text({band.right, band.top + font_ascent(z_.note)}, mark, z_.note, Anchor::end, 0, false,
           true);
      band.top += z_.note * kLineSpacing;
    }
    FittedText title = fit_text(clean_text(in_.page_title), band.width(), z_.title, z_.min_text,
                                kTitleLines, true);
    if (!title.lines.empty()) {
      band.top += lines_down(title, (band.left + band.right) / 2, band.top, Anchor::middle, true);
      band.top += z_.gap;
    }
  }

  // The footnote at the bottom, the notes above it, as many as there is room for.
  void place_foot(Area& band) {
    std::vector<std::string> notes = in_.notes;
    if (points_kind()) {
      std::uint64_t total = std::max<std::uint64_t>(in_.total_points, in_.xs.size());
      std::uint64_t shown = std::min<std::uint64_t>(in_.xs.size(), kMostPointsDrawn);
      if (shown < total) {
        notes.push_back(format_number(double(shown), 0) + " of " + format_number(double(total), 0) +
                        " points shown");
      }
    }
    auto place = [&](const std::string& text, double size) {
      FittedText fitted = fit_text(clean_text(text), band.width(), size, z_.min_text, kTitleLines);
      if (band.bottom - height_of(fitted) < band.top) return;
      band.bottom -= height_of(fitted);
      lines_down(fitted, band.left, band.bottom, Anchor::start);
    };
    place(in_.footnote, z_.label);
    // A decimated line's note says how many points it was drawn with once it is drawn;
    // its room is kept here with the largest count there can be.
    decimate_ = decimated(in_.kind, in_.categories.size(), band.width());
    if (decimate_) {
      std::size_t total = in_.categories.size() * in_.series.size();
      note_first_ = scene_.items.size();
      place(decimation_note(total, total), z_.note);
      note_end_ = scene_.items.size();
      note_width_ = band.width();
    }
    for (auto note = notes.rbegin(); note != notes.rend(); ++note) place(*note, z_.note);
    band.bottom -= z_.gap;
  }

  // The width of the legend at the right of the band: its widest entry, at most the share
  // of the band; 0 without entries.
  double legend_width(const std::vector<LegendEntry>& entries, double share) const {
    double widest = 0;
    for (const LegendEntry& e : entries) {
      double key = e.key == LegendEntry::none ? 0 : z_.label * 1.5;
      widest = std::max(widest, key + text_width(e.text, z_.label));
    }
    return std::min(widest, band_share(share));
  }
  double band_share(double share) const { return (in_.width - 2 * (z_.inset + z_.pad)) * share; }

  void draw_legend(const std::vector<LegendEntry>& entries, double left, double top, double bottom,
                   double width) {
    if (entries.empty() || width <= 0) return;
    double size = z_.label;
    double line = size * 1.5;
    // Shrink the lines to the room there is, then leave out what still does not fit.
    double needed = line * static_cast<double>(entries.size());
    if (needed > bottom - top) {
      size = std::max(z_.min_text, size * (bottom - top) / needed);
      line = size * 1.5;
    }
    double y = top;
    for (const LegendEntry& e : entries) {
      if (y + line > bottom + size * 0.3) break;
      double key = e.key == LegendEntry::none ? 0 : size * 1.5;
      double mid = y + line / 2;
      if (e.key == LegendEntry::swatch) {
        scene_.items.push_back(Rect{left, mid - size / 2, size, size, Paint::of(e.color),
                                    Stroke{Paint::of(in_.border_text), 0.5 * z_.stroke}});
      } else if (e.key == LegendEntry::line) {
        scene_.items.push_back(
            Line{{left, mid}, {left + size, mid}, Stroke{Paint::of(e.color), 2 * z_.stroke}});
      }
      std::string s = shorten(e.text, width - key, size);
      text({left + key, mid + (font_ascent(size) - font_descent(size)) / 2}, s, size,
           Anchor::start);
      y += line;
    }
  }

  // ---- Pie charts ---------------------------------------------------------------------

  void draw_pie(Area band) {
    double total = 0;
    for (const Slice& s : in_.slices) {
      if (s.size > 0 && std::isfinite(s.size)) total += s.size;
    }
    std::vector<LegendEntry> entries;
    if (total > 0 && std::isfinite(total)) {
      for (std::size_t k = 0; k < in_.slices.size(); ++k) {
        const Slice& s = in_.slices[k];
        if (!(s.size > 0 && std::isfinite(s.size))) continue;
        entries.push_back(
            {fit_name(s.label, "") + "  " + format_number(100 * s.size / total, 1) + "%",
             color_of(k)});
      }
    }
    double legend = legend_width(entries, 0.45);
    Area plot = band;
    if (legend > 0) plot.right -= legend + z_.gap;
    draw_legend(entries, band.right - legend, band.top, band.bottom, legend);
    if (entries.empty()) {
      if (plot.height() >= z_.label * kLineSpacing) {
        text({(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2},
             shorten("Nothing to draw", band.width(), z_.label), z_.label, Anchor::middle);
      }
      return;
    }
    double radius = std::max(1.0, std::min(plot.width(), plot.height()) / 2 / 1.1);
    double shift = radius * 0.08;
    Point centre{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
    double start = 0;
    for (std::size_t k = 0; k < in_.slices.size(); ++k) {
      const Slice& s = in_.slices[k];
      if (!(s.size > 0 && std::isfinite(s.size))) continue;
      double end = start + s.size / total * 2 * kPi;
      double middle = (start + end) / 2;
      double out = s.exploded ? shift : 0;
      Point c{centre.x + out * std::sin(middle), centre.y - out * std::cos(middle)};
      scene_.items.push_back(Wedge{c, radius, start, end, Paint::of(color_of(k)),
                                   Stroke{Paint::of(in_.border_text), 0.75 * z_.stroke}});
      start = end;
    }
  }

  // ---- Graphs with axes ---------------------------------------------------------------

  bool points_kind() const { return rows_are_points(in_.kind); }

  std::vector<LegendEntry> series_entries(const ChartInput& in) const {
    std::vector<LegendEntry> entries;
    for (std::size_t k = 0; k < in.series.size(); ++k) {
      bool line = in.kind == Kind::line || in.kind == Kind::step;
      entries.push_back({fit_name(in.series[k].name, "Y" + std::to_string(k + 1)), color_of(k),
                         line ? LegendEntry::line : LegendEntry::swatch});
      if (in.kind != Kind::regression) continue;
      const data::Fit* fit = k < in.fits.size() ? &in.fits[k] : nullptr;
      std::string equation = "no line";
      if (fit && fit->a && fit->b) {
        double b = *fit->b;
        equation = "y = " + format_significant(*fit->a, 4) + (b < 0 ? " - " : " + ") +
                   format_significant(std::fabs(b), 4) +
                   "x, r\u00B2 = " + (fit->r2 ? format_significant(*fit->r2, 3) : "none");
      }
      entries.push_back({equation, color_of(k), LegendEntry::line});
    }
    return entries;
  }

  // The range the value axis must show.
  Range value_range(const ChartInput& in) const {
    Range range = points_kind() ? in.y_range : Range{};
    for (const Series& s : in.series) {
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        double v = value_or_nan(s.values, i);
        if (!std::isnan(v)) range.add(v);
      }
    }
    if (in.kind == Kind::bar) {
      range.add(0);
    }
    return range;
  }

  // Adds to range where each regression line is at both ends of the x axis.
  static void add_fit_ends(const ChartInput& in, const Axis& x_axis, Range& range) {
    if (in.kind != Kind::regression) return;
    for (const data::Fit& fit : in.fits) {
      if (!fit.a || !fit.b) continue;
      for (double x : {x_axis.low, x_axis.high}) {
        double y = *fit.a + *fit.b * x;
        if (std::isfinite(y)) range.add(y);
      }
    }
  }

  CategoryLabels category_labels(double slot, double depth_room) const {
    CategoryLabels labels;
    double widest = 0;
    for (const std::string& c : in_.categories) {
      labels.texts.push_back(clean_text(c));
      widest = std::max(widest, text_width(labels.texts.back(), z_.label));
    }
    double line = z_.label * kLineSpacing;
    if (widest <= slot * 0.9 || slot >= z_.label * 6) {
      for (std::string& t : labels.texts) t = shorten(t, slot * 0.9, z_.label);
      labels.height = line;
      return labels;
    }
    labels.turned = true;
    labels.every = static_cast<std::size_t>(std::ceil(line / std::max(slot, 1e-9)));
    double depth = std::min(widest, depth_room);
    for (std::string& t : labels.texts) t = shorten(t, depth, z_.label);
    labels.height = depth;
    return labels;
  }

  void draw_axes_chart(Area band) {
    // Points beyond what is drawn are sampled here when the caller has not.
    std::optional<ChartInput> sampled;
    const ChartInput* in = &in_;
    if (points_kind() && in_.xs.size() > kMostPointsDrawn) {
      sampled = in_;
      PointSample sample(in_.series.size());
      std::vector<Value> ys(in_.series.size());
      for (std::size_t i = 0; i < in_.xs.size(); ++i) {
        for (std::size_t k = 0; k < ys.size(); ++k) {
          const auto& v = in_.series[k].values;
          ys[k] = i < v.size() ? v[i] : Value();
        }
        sample.add(in_.xs[i], ys);
      }
      sample.move_into(*sampled);
      sampled->x_range = in_.x_range;
      for (double x : in_.xs) sampled->x_range.add(x);
      in = &*sampled;
    }

    std::vector<LegendEntry> entries = series_entries(*in);
    double legend = legend_width(entries, 0.3);
    Range yr = value_range(*in);
    bool by_value = x_by_value(*in);
    Range xr = in->x_range;
    const std::vector<double> none;
    for (double x : points_kind() ? in->xs : by_value ? in->category_xs : none) {
      if (std::isfinite(x)) xr.add(x);
    }

    FittedText y_title;
    Axis y_axis, x_axis;
    TickLabels y_labels, x_labels;
    CategoryLabels categories;
    FittedText x_title;
    Area plot = band;
    // Twice: the second pass fits the ticks and labels to the plot the first one found.
    for (int pass = 0; pass < 2; ++pass) {
      double half_x_label = 0;
      Range line_yr = yr;
      if (by_value) {
        x_value_axis(*in, xr,
                     tick_target(plot.width(), std::max(x_labels.widest, z_.label * 3) * 1.6),
                     x_axis, x_labels, z_.label);
        half_x_label = x_labels.widest / 2;
        // The fitted lines run across the x axis: the y axis takes in their ends.
        if (!xr.empty) add_fit_ends(*in, x_axis, line_yr);
      }
      y_axis = nice_axis(line_yr.empty ? 0 : line_yr.low, line_yr.empty ? 1 : line_yr.high,
                         tick_target(plot.height(), z_.label * 3));
      y_labels = tick_labels(y_axis, z_.label);
      y_title =
          fit_text(clean_text(in->y_title), band.height(), z_.axis_title, z_.min_text, kTitleLines);
      plot.left = band.left + height_of(y_title) + (y_title.lines.empty() ? 0 : z_.gap) +
                  y_labels.widest + z_.tick + z_.gap / 2;
      plot.left = std::max(plot.left, band.left + half_x_label);
      plot.right =
          band.right - (legend > 0 ? legend + std::max(z_.gap * 2, half_x_label) : half_x_label);
      double axis_room = std::max(1.0, plot.width());
      double label_height;
      if (by_value) {
        label_height = z_.label * kLineSpacing;
      } else {
        double slot = axis_room / std::max<std::size_t>(1, in->categories.size());
        categories = category_labels(slot, band.height() * 0.25);
        label_height = categories.height;
      }
      x_title =
          fit_text(clean_text(in->x_title), axis_room, z_.axis_title, z_.min_text, kTitleLines);
      plot.top = band.top + z_.label * 0.7;
      plot.bottom = band.bottom - height_of(x_title) - (x_title.lines.empty() ? 0 : z_.gap / 2) -
                    label_height - z_.tick - z_.gap / 2;
    }

    draw_legend(entries, band.right - legend, band.top, band.bottom, legend);
    // The y title, turned to read upwards, centred on the plot as far as the band allows.
    double title_length = 0;
    for (const std::string& l : y_title.lines) {
      title_length = std::max(title_length, text_width(l, y_title.size));
    }
    // (Never past either end of the band, the top winning when the title fills it.)
    double mid = std::max(band.top + title_length / 2,
                          std::min((plot.top + plot.bottom) / 2, band.bottom - title_length / 2));
    double x = band.left;
    for (const std::string& l : y_title.lines) {
      text({x + font_ascent(y_title.size), mid}, l, y_title.size, Anchor::middle, -90);
      x += y_title.size * kLineSpacing;
    }
    if (plot.height() < z_.label || plot.width() < z_.label) return;

    // The x title under the labels.
    lines_down(x_title, (plot.left + plot.right) / 2,
               plot.bottom + z_.tick + z_.gap / 2 +
                   (by_value ? z_.label * kLineSpacing : categories.height) + z_.gap / 2,
               Anchor::middle);

    auto to_y = [&](double v) { return plot.bottom - axis_fraction(y_axis, v) * plot.height(); };
    Stroke axis_stroke{Paint::of(in_.border_text), z_.stroke};
    for (std::size_t i = 0; i < y_axis.ticks.size(); ++i) {
      double y = to_y(y_axis.ticks[i]);
      scene_.items.push_back(Line{{plot.left - z_.tick, y}, {plot.left, y}, axis_stroke});
      text({plot.left - z_.tick - z_.gap / 2,
            y + (font_ascent(z_.label) - font_descent(z_.label)) / 2},
           y_labels.texts[i], z_.label, Anchor::end);
    }

    auto to_x = [&](double v) { return plot.left + axis_fraction(x_axis, v) * plot.width(); };
    if (by_value) draw_x_ticks(plot, x_axis, x_labels, to_x);
    if (points_kind()) {
      draw_points(*in, plot, x_axis, to_x, to_y);
    } else if (by_value) {
      std::vector<double> xs;
      for (double x : in->category_xs) xs.push_back(std::isfinite(x) ? to_x(x) : NAN);
      draw_series_lines(*in, plot, xs, 0, true, to_y);
    } else {
      draw_categories(*in, plot, categories, to_y);
    }
    scene_.items.push_back(Line{{plot.left, plot.top}, {plot.left, plot.bottom}, axis_stroke});
    scene_.items.push_back(Line{{plot.left, plot.bottom}, {plot.right, plot.bottom}, axis_stroke});
    if (y_axis.low < 0 && y_axis.high > 0) {
      scene_.items.push_back(Line{{plot.left, to_y(0)}, {plot.right, to_y(0)}, axis_stroke});
    }
    // No category or point at all (every row left out, or none read): the plot says so.
    if ((points_kind() ? in->xs.empty() : in->categories.empty()) &&
        plot.height() >= z_.label * kLineSpacing) {
      text({(plot.left + plot.right) / 2,
            (plot.top + plot.bottom) / 2 + (font_ascent(z_.label) - font_descent(z_.label)) / 2},
           shorten("No data", plot.width(), z_.label), z_.label, Anchor::middle);
    }
  }

  template <class ToY>
  void draw_categories(const ChartInput& in, const Area& plot, const CategoryLabels& labels,
                       ToY to_y) {
    std::size_t n = in.categories.size();
    if (n == 0) return;
    double slot = plot.width() / static_cast<double>(n);
    auto centre = [&](std::size_t i) { return plot.left + (static_cast<double>(i) + 0.5) * slot; };
    double label_top = plot.bottom + z_.tick + z_.gap / 2;
    for (std::size_t i = 0; i < n; i += labels.every) {
      if (labels.turned) {
        text({centre(i) + (font_ascent(z_.label) - font_descent(z_.label)) / 2, label_top},
             labels.texts[i], z_.label, Anchor::end, -90);
      } else {
        text({centre(i), label_top + font_ascent(z_.label)}, labels.texts[i], z_.label,
             Anchor::middle);
      }
    }
    if (in.kind != Kind::bar) {
      std::vector<double> xs;
      for (std::size_t i = 0; i < n; ++i) xs.push_back(centre(i));
      draw_series_lines(in, plot, xs, slot / 2, false, to_y);
      return;
    }
    std::size_t count = in.series.size();
    Stroke outline{Paint::of(in_.border_text), 0.5 * z_.stroke};
    for (std::size_t k = 0; k < count; ++k) {
      const std::vector<Value>& values = in.series[k].values;
      for (std::size_t i = 0; i < n; ++i) {
        double v = value_or_nan(values, i);
        if (std::isnan(v)) continue;
        double y = to_y(v);
        double width = slot * 0.8 / static_cast<double>(count);
        double left =
            plot.left + static_cast<double>(i) * slot + slot * 0.1 + static_cast<double>(k) * width;
        double base = to_y(0);
        scene_.items.push_back(Rect{left, std::min(y, base), width, std::fabs(base - y),
                                    Paint::of(color_of(k)), bar_outline(width, outline)});
      }
    }
  }

  // The lines or steps of each series through the categories at xs (NaN: not drawn). A
  // gap breaks the line. A step holds its value until the next category's x, or for tail
  // past its own x at the end, and before a gap unless over_gap. Points are marked while
  // a series has few of them or they stand well apart. A line of more categories than
  // the band has pixels across is decimated per pixel column, and its note says so.
  template <class ToY>
  void draw_series_lines(const ChartInput& in, const Area& plot, const std::vector<double>& xs,
                         double tail, bool over_gap, ToY to_y) {
    std::size_t n = xs.size();
    Stroke outline{Paint::of(in_.border_text), 0.5 * z_.stroke};
    bool decimate = decimate_ && in.kind == Kind::line;
    std::size_t drawn = 0, total = 0;
    for (std::size_t k = 0; k < in.series.size(); ++k) {
      const std::vector<Value>& values = in.series[k].values;
      auto present = [&](std::size_t i) {
        return i < n && std::isfinite(xs[i]) && !std::isnan(value_or_nan(values, i));
      };
      Rgb color = color_of(k);
      Stroke line{Paint::of(color), 2.5 * z_.stroke};
      std::vector<Point> run, marks;
      ColumnDecimator columns(plot.left, run);
      auto flush = [&] {
        columns.flush();
        drawn += run.size();
        if (run.size() > 1) scene_.items.push_back(Polyline{std::move(run), line});
        run.clear();
      };
      for (std::size_t i = 0; i < n; ++i) {
        if (!present(i)) {
          flush();
          continue;
        }
        Point p{xs[i], to_y(*values[i])};
        ++total;
        if (decimate) {
          columns.add(p);
          continue;
        }
        marks.push_back(p);
        if (in.kind == Kind::line) {
          run.push_back(p);
          continue;
        }
        bool next = i + 1 < n && std::isfinite(xs[i + 1]) && (over_gap || present(i + 1));
        if (run.empty() || run.back().y != p.y) run.push_back(p);
        Point end{next ? xs[i + 1] : xs[i] + tail, p.y};
        if (end.x != p.x) run.push_back(end);
      }
      flush();
      if (!markers_apart(marks)) continue;
      for (const Point& p : marks) {
        scene_.items.push_back(Circle{p, 3 * z_.stroke, Paint::of(color), outline});
      }
    }
    if (decimate) set_decimation_note(drawn, total);
  }

  // The decimation note's texts, now that the counts are known (never wider than the
  // room kept for them).
  void set_decimation_note(std::size_t drawn, std::size_t total) {
    FittedText fitted = fit_text(clean_text(decimation_note(drawn, total)), note_width_, z_.note,
                                 kMinTextSize, kTitleLines);
    std::size_t line = 0;
    for (std::size_t i = note_first_; i < note_end_; ++i) {
      Text* t = std::get_if<Text>(&scene_.items[i]);
      if (t == nullptr || line >= fitted.lines.size()) continue;
      t->text = fitted.lines[line++];
    }
    // A shorter text may take one line fewer.
    if (line < fitted.lines.size() || note_end_ - note_first_ == line) return;
    scene_.items.erase(scene_.items.begin() + static_cast<std::ptrdiff_t>(note_first_ + line),
                       scene_.items.begin() + static_cast<std::ptrdiff_t>(note_end_));
  }

  // Whether the points (in ascending x) are few enough, or far enough apart, to mark.
  bool markers_apart(const std::vector<Point>& points) const {
    if (points.size() <= kMostMarkedPoints) return true;
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (points[i].x - points[i - 1].x < kLeastMarkerSpacing * z_.stroke) return false;
    }
    return true;
  }

  // The ticks and labels under a value x axis.
  template <class ToX>
  void draw_x_ticks(const Area& plot, const Axis& x_axis, const TickLabels& x_labels, ToX to_x) {
    Stroke axis_stroke{Paint::of(in_.border_text), z_.stroke};
    for (std::size_t i = 0; i < x_axis.ticks.size(); ++i) {
      double x = to_x(x_axis.ticks[i]);
      scene_.items.push_back(Line{{x, plot.bottom}, {x, plot.bottom + z_.tick}, axis_stroke});
      text({x, plot.bottom + z_.tick + z_.gap / 2 + font_ascent(z_.label)}, x_labels.texts[i],
           z_.label, Anchor::middle);
    }
  }

  template <class ToX, class ToY>
  void draw_points(const ChartInput& in, const Area& plot, const Axis& x_axis, ToX to_x, ToY to_y) {
    // Seen through, so that the points of one series do not hide another's.
    for (std::size_t k = 0; k < in.series.size(); ++k) {
      Rgb color = color_of(k);
      for (std::size_t i = 0; i < in.xs.size(); ++i) {
        double y = value_or_nan(in.series[k].values, i);
        if (std::isnan(y) || !std::isfinite(in.xs[i])) continue;
        scene_.items.push_back(Circle{{to_x(in.xs[i]), to_y(y)},
                                      2.5 * z_.stroke,
                                      Paint::of(color, kScatterOpacity),
                                      {Paint::of(color), 0.75 * z_.stroke}});
      }
      if (in.kind != Kind::regression || k >= in.fits.size()) continue;
      const data::Fit& fit = in.fits[k];
      if (!fit.a || !fit.b) continue;
      if (auto segment = clip_line(*fit.a, *fit.b, x_axis, plot, to_x, to_y)) {
        scene_.items.push_back(
            Line{segment->first, segment->second, Stroke{Paint::of(color), 2 * z_.stroke}});
      }
    }
  }

  // The part of y = a + b·x inside the plot.
  template <class ToX, class ToY>
  static std::optional<std::pair<Point, Point>> clip_line(double a, double b, const Axis& x_axis,
                                                          const Area& plot, ToX to_x, ToY to_y) {
    Point p{to_x(x_axis.low), to_y(a + b * x_axis.low)};
    Point q{to_x(x_axis.high), to_y(a + b * x_axis.high)};
    if (!std::isfinite(p.y) || !std::isfinite(q.y)) return std::nullopt;
    double t0 = 0, t1 = 1;
    // Both ends are finite, but their difference may not be: it is taken in halves, and
    // the points in between as weighted means, which stay between the ends.
    double half_dy = q.y / 2 - p.y / 2;
    double dy = half_dy;
    for (double limit : {plot.top, plot.bottom}) {
      if (dy == 0) {
        if (p.y < plot.top || p.y > plot.bottom) return std::nullopt;
        continue;
      }
      double t = (limit / 2 - p.y / 2) / half_dy;
      bool entering = (limit == plot.top) == (dy > 0);
      if (entering) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
    if (t0 > t1) return std::nullopt;
    auto at = [&](double t) { return Point{p.x + (q.x - p.x) * t, p.y * (1 - t) + q.y * t}; };
    Point from = at(t0), to = at(t1);
    if (!std::isfinite(from.y) || !std::isfinite(to.y)) return std::nullopt;
    return std::pair{from, to};
  }
};

}  // namespace

Scene layout(const ChartInput& input) { return Builder(input).run(); }

}  // namespace chart
