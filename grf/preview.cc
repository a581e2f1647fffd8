// Drawing a form as SVG.
#include "grf/preview.h"

#include <cmath>
#include <cstdio>

#include "console/messages.h"
#include "console/prompts.h"
#include "form/form_fields.h"
#include "grf/palette.h"
#include "grf/text_codec.h"

namespace {

constexpr double kWidth = 720;
constexpr double kHeight = 480;
// The plot area of the five types with axes, and the pie's place in the same box.
constexpr double kPlotLeft = 80;
constexpr double kPlotRight = 500;
constexpr double kPlotTop = 70;
constexpr double kPlotBottom = 390;
constexpr double kLegendLeft = 520;
constexpr double kLegendTop = 90;
constexpr double kLegendLine = 18;
constexpr std::size_t kLegendChars = 26;
constexpr double kNoteLine = 14;

// Made-up values, one row per Y series, one column per x category; 0..80 on the y-axis.
constexpr int kCategories = 6;
constexpr double kAxisTop = 80;
constexpr double kSample[5][kCategories] = {
    {30, 45, 38, 60, 52, 70}, {20, 28, 35, 30, 44, 50}, {62, 48, 55, 40, 34, 26},
    {10, 18, 26, 40, 58, 64}, {42, 52, 46, 56, 49, 60},
};
// Made-up shares of the ten slices, in percent.
constexpr double kSliceShare[kSeriesCount] = {18, 15, 13, 12, 10, 9, 8, 6, 5, 4};
constexpr double kPieX = 290;
constexpr double kPieY = 230;
constexpr double kPieRadius = 140;
constexpr double kExplodeShift = 16;
constexpr double kPi = 3.14159265358979323846;

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The elements of the picture, written in drawing order.
class Svg {
 public:
  // An element without content.
  void element(std::string_view name, std::string_view attributes) {
    out_ += "<" + std::string(name) + " " + std::string(attributes) + "/>\n";
  }
  void rect(double x, double y, double w, double h, std::string_view fill, std::string_view stroke,
            double stroke_width = 1) {
    element("rect", "x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
                        num(h) + "\" fill=\"" + std::string(fill) + "\" stroke=\"" +
                        std::string(stroke) + "\" stroke-width=\"" + num(stroke_width) + "\"");
  }
  void line(double x1, double y1, double x2, double y2, std::string_view stroke,
            double stroke_width) {
    element("line", "x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
                        num(y2) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" +
                        num(stroke_width) + "\"");
  }
  void circle(double x, double y, double r, std::string_view fill, std::string_view stroke) {
    element("circle", "cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\" fill=\"" +
                          std::string(fill) + "\" stroke=\"" + std::string(stroke) + "\"");
  }
  void path(const std::string& d, std::string_view fill, std::string_view stroke,
            double stroke_width) {
    element("path", "d=\"" + d + "\" fill=\"" + std::string(fill) + "\" stroke=\"" +
                        std::string(stroke) + "\" stroke-width=\"" + num(stroke_width) +
                        "\" stroke-linejoin=\"round\"");
  }
  // Text whose content is already XML text; extra holds further attributes.
  void text(double x, double y, double size, std::string_view fill, const std::string& content,
            std::string_view anchor = "start", std::string_view extra = "") {
    out_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) +
            "\" fill=\"" + std::string(fill) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
            (extra.empty() ? "" : " " + std::string(extra)) + ">" + content + "</text>\n";
  }
  void raw(std::string_view s) { out_ += s; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// The colours as drawn, with a stand-in for any number outside the palette.
struct Colors {
  std::string background;
  std::string border_text;
  std::string series[kSeriesCount];
};

std::string resolve(int color, int fallback, const std::string& field,
                    std::vector<std::string>& notes) {
  std::string_view rgb = palette_rgb(color);
  if (!rgb.empty()) return std::string(rgb);
  notes.push_back(field + " " + std::to_string(color) + " is outside 0..15, drawn as " +
                  std::to_string(fallback) + " (" + color_name(fallback) + ")");
  return std::string(palette_rgb(fallback));
}

Colors resolve_colors(const GraphForm& record, int series_drawn, std::vector<std::string>& notes) {
  GraphForm defaults;
  init_new_form(defaults);
  Colors c;
  auto drawn = [&](const FormField& f) {
    return resolve(field_number(record, f), field_number(defaults, f), std::string(f.name), notes);
  };
  c.background = drawn(form_field(FieldId::kBackground));
  c.border_text = drawn(form_field(FieldId::kBorderText));
  for (int k = 0; k < series_drawn; ++k) c.series[k] = drawn(series_color_field(k));
  return c;
}

// A legend line "LABEL VALUE", clipped to fit the legend's width.
std::string legend_text(std::string_view label, std::string_view value) {
  std::string line(label);
  std::size_t room = kLegendChars > line.size() + 1 ? kLegendChars - line.size() - 1 : 0;
  if (!label.empty() && !value.empty()) line += ' ';
  line += clip_for_display(value, room > 3 ? room - 3 : 0);
  return xml_text(line);
}

double category_x(int i) { return kPlotLeft + (i + 0.5) * (kPlotRight - kPlotLeft) / kCategories; }
double value_y(double v) { return kPlotBottom - v / kAxisTop * (kPlotBottom - kPlotTop); }

// One Y series of sample values in its colour: series s of count drawn.
using SeriesDrawing = void (*)(Svg& svg, int s, int count, const std::string& color,
                               const std::string& outline);

void draw_bars(Svg& svg, int s, int count, const std::string& color, const std::string& outline) {
  double slot = (kPlotRight - kPlotLeft) / kCategories;
  double width = slot * 0.8 / count;
  for (int i = 0; i < kCategories; ++i) {
    double x = kPlotLeft + i * slot + slot * 0.1 + s * width;
    double y = value_y(kSample[s][i]);
    svg.rect(x, y, width, kPlotBottom - y, color, outline, 0.5);
  }
}

std::string points(int s) {
  std::string p;
  for (int i = 0; i < kCategories; ++i) {
    p += (i ? " " : "") + num(category_x(i)) + "," + num(value_y(kSample[s][i]));
  }
  return p;
}

void draw_markers(Svg& svg, int s, double r, double shift, const std::string& color,
                  const std::string& outline) {
  for (int i = 0; i < kCategories; ++i) {
    svg.circle(category_x(i) + shift, value_y(kSample[s][i]), r, color, outline);
  }
}

void draw_line(Svg& svg, int s, int, const std::string& color, const std::string& outline) {
  svg.element("polyline", "points=\"" + points(s) + "\" fill=\"none\" stroke=\"" + color +
                              "\" stroke-width=\"2.5\"");
  draw_markers(svg, s, 3, 0, color, outline);
}

void draw_scatter(Svg& svg, int s, int count, const std::string& color,
                  const std::string& outline) {
  // Series side by side within a category, so that equal values stay visible.
  draw_markers(svg, s, 4.5, (s - (count - 1) / 2.0) * 6, color, outline);
}

void draw_steps(Svg& svg, int s, int, const std::string& color, const std::string&) {
  double slot = (kPlotRight - kPlotLeft) / kCategories;
  std::string d = "M " + num(kPlotLeft) + " " + num(value_y(kSample[s][0]));
  for (int i = 0; i < kCategories; ++i) {
    if (i > 0) d += " V " + num(value_y(kSample[s][i]));
    d += " H " + num(kPlotLeft + (i + 1) * slot);
  }
  svg.path(d, "none", color, 2.5);
}

void draw_regression(Svg& svg, int s, int, const std::string& color, const std::string& outline) {
  // The least-squares line through the sample points, over the categories drawn.
  double n = kCategories, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < kCategories; ++i) {
    sx += i;
    sy += kSample[s][i];
    sxx += i * i;
    sxy += i * kSample[s][i];
  }
  double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  double intercept = (sy - slope * sx) / n;
  draw_markers(svg, s, 3.5, 0, color, outline);
  svg.line(category_x(0), value_y(intercept), category_x(kCategories - 1),
           value_y(intercept + slope * (kCategories - 1)), color, 2.5);
}

// By graph type code; the pie chart (2) is drawn by draw_pie.
constexpr SeriesDrawing kSeriesDrawing[] = {nullptr,      draw_bars,  nullptr,        draw_line,
                                            draw_scatter, draw_steps, draw_regression};

void draw_axes(Svg& svg, const GraphForm& record, const Colors& c) {
  svg.line(kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, c.border_text, 1.5);
  svg.line(kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom, c.border_text, 1.5);
  for (int v = 0; v <= kAxisTop; v += 20) {
    svg.line(kPlotLeft - 4, value_y(v), kPlotLeft, value_y(v), c.border_text, 1);
    svg.text(kPlotLeft - 7, value_y(v) + 3.5, 10, c.border_text, std::to_string(v), "end");
  }
  for (int i = 0; i < kCategories; ++i) {
    svg.text(category_x(i), kPlotBottom + 15, 10, c.border_text, std::to_string(i + 1), "middle");
  }
  double middle_x = (kPlotLeft + kPlotRight) / 2;
  double middle_y = (kPlotTop + kPlotBottom) / 2;
  svg.text(middle_x, kPlotBottom + 38, 13, c.border_text, xml_text(field_text(record.x_title)),
           "middle");
  svg.text(30, middle_y, 13, c.border_text, xml_text(field_text(record.y_title)), "middle",
           "transform=\"rotate(-90 30 " + num(middle_y) + ")\"");
}

void draw_series(Svg& svg, const GraphForm& record, const Colors& c, int count) {
  draw_axes(svg, record, c);
  SeriesDrawing draw = kSeriesDrawing[record.graph_type];
  for (int s = 0; s < count; ++s) draw(svg, s, count, c.series[s], c.border_text);

  double y = kLegendTop;
  svg.text(kLegendLeft, y, 11, c.border_text,
           legend_text(message(field_label(expr_field(0), record.graph_type)),
                       field_text(record.expr[0])));
  y += kLegendLine * 1.5;
  if (count == 0) {
    svg.text(kLegendLeft, y, 11, c.border_text, "(no Y expressions)");
    return;
  }
  for (int s = 0; s < count; ++s, y += kLegendLine) {
    svg.rect(kLegendLeft, y - 10, 12, 12, c.series[s], c.border_text);
    svg.text(kLegendLeft + 18, y, 11, c.border_text,
             legend_text("", field_text(record.expr[s + 1])));
  }
}

void draw_pie(Svg& svg, const GraphForm& record, const Colors& c) {
  bool exploded = !field_text(record.expr[2]).empty();
  double start = 0;
  for (int k = 0; k < kSeriesCount; ++k) {
    double end = start + kSliceShare[k] / 100 * 2 * kPi;
    double middle = (start + end) / 2;
    // Angles run clockwise from the top; the first slice stands apart when exploded.
    double shift = exploded && k == 0 ? kExplodeShift : 0;
    double cx = kPieX + shift * std::sin(middle);
    double cy = kPieY - shift * std::cos(middle);
    auto at = [&](double angle) {
      return num(cx + kPieRadius * std::sin(angle)) + " " + num(cy - kPieRadius * std::cos(angle));
    };
    std::string d = "M " + num(cx) + " " + num(cy) + " L " + at(start) + " A " + num(kPieRadius) +
                    " " + num(kPieRadius) + " 0 " + (end - start > kPi ? "1" : "0") + " 1 " +
                    at(end) + " Z";
    svg.path(d, c.series[k], c.border_text, 1);
    start = end;
  }

  double y = kLegendTop;
  for (int slot = 0; slot < 3; ++slot, y += kLegendLine) {
    svg.text(kLegendLeft, y, 11, c.border_text,
             legend_text(message(field_label(expr_field(slot), kPieChart)),
                         field_text(record.expr[slot])));
  }
  y += kLegendLine / 2;
  for (int k = 1; k <= kSeriesCount; ++k, y += kLegendLine) {
    std::string_view label = slice_label(k);
    label.remove_suffix(2);  // " :"
    svg.rect(kLegendLeft, y - 10, 12, 12, c.series[k - 1], c.border_text);
    std::string text(label);
    if (k == 1 && exploded) text += " (exploded)";
    svg.text(kLegendLeft + 18, y, 11, c.border_text, xml_text(text));
  }
}

}  // namespace

std::string xml_text(std::string_view bytes) {
  struct Escape {
    char c;
    std::string_view entity;
  };
  static constexpr Escape kEscapes[] = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
  };
  std::string out;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    const Escape* escape = nullptr;
    for (const Escape& e : kEscapes) {
      if (e.c == ch) escape = &e;
    }
    if (escape) {
      out += escape->entity;
    } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += "\xEF\xBF\xBD";  // U+FFFD: XML 1.0 cannot carry the other controls
    } else {
      out += latin1_to_utf8(std::string_view(&ch, 1));
    }
  }
  return out;
}

Preview preview_svg(const GraphForm& record) {
  bool pie = record.graph_type == kPieChart;
  int series = pie ? kSeriesCount : derive_y_count(record);
  Preview p;
  Colors c = resolve_colors(record, series, p.notes);
  std::string type_name(type_name_entry(record.graph_type));

  // Notes take lines of their own above the footnote, the picture growing to hold them.
  double height = kHeight + kNoteLine * static_cast<double>(p.notes.size());
  Svg svg;
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
          num(height) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
          "\" font-family=\"monospace\" xml:space=\"preserve\">\n");
  svg.raw("<title>" + xml_text(type_name) + " preview with sample data</title>\n");
  svg.raw(
      "<desc>Drawn from a graph form's type, expressions, titles and colours; the values "
      "are made-up sample data, not the result of the expressions.</desc>\n");
  svg.rect(0, 0, kWidth, height, c.background, c.background);
  svg.rect(4, 4, kWidth - 8, height - 8, "none", c.border_text, 2);
  svg.text(kWidth - 14, 22, 11, c.border_text, "SAMPLE DATA: values are made up", "end",
           "font-style=\"italic\"");
  svg.text(kWidth / 2, 46, 20, c.border_text, xml_text(field_text(record.page_title)), "middle",
           "font-weight=\"bold\"");
  svg.text(16, height - 12, 12, c.border_text, xml_text(field_text(record.footnote)));
  for (std::size_t i = 0; i < p.notes.size(); ++i) {
    svg.text(16, kHeight - 20 + kNoteLine * static_cast<double>(i), 10, c.border_text,
             xml_text("Note: " + p.notes[i]));
  }

  if (pie) {
    draw_pie(svg, record, c);
  } else {
    draw_series(svg, record, c, series);
  }
  svg.raw("</svg>\n");
  p.svg = svg.take();
  return p;
}
