// Writing a scene as SVG, directly: one element per item, coordinates to 0.01.
#include "chart/svg.h"

#include <charconv>
#include <cmath>

namespace chart {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends to out and returns itself, so calls chain. Strings go in as they are: whoever writes
// text from a scene must pass it through xml_escape first.
class Writer {
 public:
  std::string out;

  Writer& operator<<(std::string_view s) {
    out += s;
    return *this;
  }
  Writer& operator<<(double v) {
    char buf[64];
    // Two decimals, without the zeros at the end.
    double rounded = std::round(v * 100) / 100;
    if (rounded == 0) rounded = 0;  // no "-0"
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
    // A number too long for buf, such as 1e70, is written as 0.
    if (ec != std::errc()) return *this << "0";
    // There is always a decimal point here, so the trimming of zeros stops at it: 200 goes from
    // "200.00" to "200." to "200", and 3.333 gives "3.33".
    std::string_view s(buf, end - buf);
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
    out += s;
    return *this;
  }
  Writer& operator<<(Rgb c) {
    out += rgb_hex(c);
    return *this;
  }
  // Gives only the colour; the opacity needs an attribute of its own, which fill_and_stroke adds.
  Writer& operator<<(Paint p) {
    if (!p.on) return *this << "none";
    return *this << p.color;
  }

  void fill_and_stroke(Paint fill, const Stroke& stroke) {
    *this << " fill=\"" << fill << "\" stroke=\"" << stroke.paint << "\"";
    // SVG takes a missing opacity as 1, so it is written only below that.
    if (fill.on && fill.opacity < 1) *this << " fill-opacity=\"" << fill.opacity << "\"";
    if (stroke.paint.on) *this << " stroke-width=\"" << stroke.width << "\"";
    if (stroke.paint.on && stroke.paint.opacity < 1) {
      *this << " stroke-opacity=\"" << stroke.paint.opacity << "\"";
    }
  }

  void item(const Rect& r) {
    *this << "<rect x=\"" << r.x << "\" y=\"" << r.y << "\" width=\"" << r.w << "\" height=\""
          << r.h << "\"";
    fill_and_stroke(r.fill, r.stroke);
    *this << "/>\n";
  }
  void item(const Line& l) {
    *this << "<line x1=\"" << l.from.x << "\" y1=\"" << l.from.y << "\" x2=\"" << l.to.x
          << "\" y2=\"" << l.to.y << "\"";
    fill_and_stroke(Paint::none(), l.stroke);
    *this << "/>\n";
  }
  void item(const Polyline& p) {
    *this << "<polyline points=\"";
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      *this << (i ? " " : "") << p.points[i].x << "," << p.points[i].y;
    }
    *this << "\"";
    // SVG fills a polyline with black when it has no fill attribute, so the "none" must be written
    // for it to stay a bare line.
    fill_and_stroke(Paint::none(), p.stroke);
    *this << " stroke-linejoin=\"round\"/>\n";
  }
  void item(const Wedge& w) {
    // Sine goes to x and minus cosine to y because angles start at twelve o'clock and y grows
    // downwards: 0 gives the top of the circle, a quarter turn its right side.
    auto at = [&](double angle) {
      *this << w.centre.x + w.radius * std::sin(angle) << " "
            << w.centre.y - w.radius * std::cos(angle);
    };
    double sweep = w.end - w.start;
    *this << "<path d=\"";
    // The tolerance also catches slices whose angles add up to just under a full turn. Their two
    // ends would print as the same point, and SVG leaves out an arc between equal points.
    if (sweep >= 2 * kPi - 1e-9) {
      // A whole circle: two half arcs, since one arc cannot end where it starts.
      *this << "M ";
      at(0);
      *this << " A " << w.radius << " " << w.radius << " 0 1 1 ";
      at(kPi);
      *this << " A " << w.radius << " " << w.radius << " 0 1 1 ";
      at(0);
    } else {
      *this << "M " << w.centre.x << " " << w.centre.y << " L ";
      // Out from the centre, along the arc, and back by the closing Z. Two arcs of this radius run
      // clockwise or not between the same ends, a short and a long one, so a sweep above half a
      // turn must set the large-arc flag: 1 for three quarters, 0 for one.
      at(w.start);
      *this << " A " << w.radius << " " << w.radius << " 0 " << (sweep > kPi ? "1" : "0") << " 1 ";
      at(w.end);
    }
    *this << " Z\"";
    fill_and_stroke(w.fill, w.stroke);
    *this << " stroke-linejoin=\"round\"/>\n";
  }
  void item(const Circle& c) {
    *this << "<circle cx=\"" << c.centre.x << "\" cy=\"" << c.centre.y << "\" r=\"" << c.radius
          << "\"";
    fill_and_stroke(c.fill, c.stroke);
    *this << "/>\n";
  }
  void item(const Text& t) {
    // Indexed by the value of Anchor, so the order must stay that of the enum.
    static constexpr std::string_view kAnchors[] = {"start", "middle", "end"};
    *this << "<text x=\"" << t.at.x << "\" y=\"" << t.at.y << "\" font-size=\"" << t.size
          << "\" fill=\"" << t.color << "\" text-anchor=\"" << kAnchors[static_cast<int>(t.anchor)]
          << "\"";
    if (t.bold) *this << " font-weight=\"bold\"";
    if (t.italic) *this << " font-style=\"italic\"";
    // Turning about the anchor point leaves that point where x and y put it.
    if (t.rotation != 0) {
      *this << " transform=\"rotate(" << t.rotation << " " << t.at.x << " " << t.at.y << ")\"";
    }
    *this << ">" << xml_escape(t.text) << "</text>\n";
  }
};

}  // namespace

// Going byte by byte is enough, since the bytes of a longer UTF-8 character are all 0x80 or above
// and never match these five. Control characters pass through, so the text has to be cleaned
// before.
std::string xml_escape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string svg_document(const Scene& scene) {
  Writer w;
  w.out.reserve(4096 + scene.items.size() * 96);
  w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << scene.width << "\" height=\""
    << scene.height << "\" viewBox=\"0 0 " << scene.width << " " << scene.height
    << "\" font-family=\"DejaVu Sans, sans-serif\" xml:space=\"preserve\">\n";
  if (!scene.title.empty()) w << "<title>" << xml_escape(scene.title) << "</title>\n";
  if (!scene.description.empty()) w << "<desc>" << xml_escape(scene.description) << "</desc>\n";
  // SVG paints in document order, so later items cover earlier ones.
  for (const Item& item : scene.items) {
    // The type held picks the overload of item; a new type in Item does not compile until Writer
    // has one for it.
    std::visit([&](const auto& i) { w.item(i); }, item);
  }
  w << "</svg>\n";
  // out is a member, not a local variable, so without the move it would be copied.
  return std::move(w.out);
}

}  // namespace chart
