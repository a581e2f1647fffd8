// Decoding fuzz bytes into a chart input, and the checks on its scene.
#include "fuzz/chart_checks.h"

#include <cmath>
#include <cstring>

#include "chart/layout.h"
#include "chart/svg.h"
#include "chart/text.h"

namespace chart {

namespace {

// Bounds the decoding loop, so a long input cannot build an ever larger chart.
constexpr std::size_t kMostItems = 3000;

// Takes the input from front to back and never fails: past the end each byte reads as 0, so any
// input, even an empty one, decodes to some chart, and the same bytes give the same chart again.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int word() { return byte() | byte() << 8; }
  double number() {
    // Mostly small whole numbers, sometimes any double at all (NaN and infinities too).
    std::uint8_t how = byte();
    // A word less 30000 lies in -30000 to 35535, and the divisor is 1 to 4, which also gives
    // fractions: how = 5 and a word of 30011 make 11 / 2 = 5.5.
    if (how < 200) return static_cast<double>(static_cast<int>(word()) - 30000) / (how % 4 + 1);
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = bits << 8 | byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string text() {
    // At most 99 bytes, and fewer when the input ends first: the text is cut there, not filled up
    // with zeros.
    std::size_t n = byte() % 100;
    std::string s;
    for (std::size_t k = 0; k < n && more(); ++k) s += static_cast<char>(byte());
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

chart::ChartInput decode(Bytes& b) {
  chart::ChartInput in;
  in.kind = static_cast<chart::Kind>(b.byte() % 6);
  in.width = 100 + b.word() % 9901;
  in.height = 100 + b.word() % 9901;
  // Few large pictures: they cost the fuzzer nothing but time.
  if (b.byte() % 8 != 0) {
    // Seven of eight selector values bring the size down to 100 to 999: a width of 5000 becomes
    // 100 + 5000 % 900 = 600.
    in.width = 100 + in.width % 900;
    in.height = 100 + in.height % 900;
  }
  std::string* titles[] = {&in.page_title, &in.footnote, &in.x_title, &in.y_title, &in.mark};
  std::size_t items = 0;
  while (b.more() && items++ < kMostItems) {
    // The remainder makes every byte a valid item tag, so no input is rejected.
    switch (b.byte() % 9) {
      case 0:
        *titles[b.byte() % 5] = b.text();
        break;
      case 1:
        in.series.push_back({b.text(), {}});
        break;
      case 2:
        in.categories.push_back(b.text());
        break;
      case 3:
        // A value needs a series to go into; the test also keeps the remainder below from dividing
        // by zero.
        if (!in.series.empty()) {
          auto& values = in.series[b.byte() % in.series.size()].values;
          // A byte divisible by 5 makes a gap, and then no number is taken from the input.
          values.push_back(b.byte() % 5 ? chart::Value(b.number()) : chart::Value());
        }
        break;
      case 4:
        in.xs.push_back(b.number());
        break;
      case 5:
        // A braced list is evaluated from left to right, so the label, the size and the flag are
        // taken from the input in that order.
        in.slices.push_back({b.text(), b.number(), (b.byte() & 1) != 0});
        break;
      case 6:
        in.fits.push_back({b.number(), b.number(), b.number(), b.byte()});
        break;
      case 7:
        in.notes.push_back(b.text());
        break;
      case 8:
        // Widened before multiplying, since 65535 * 65535 = 4294836225 does not fit a 32-bit int.
        in.total_points = static_cast<std::uint64_t>(b.word()) * b.word();
        break;
    }
  }
  in.colors.resize(b.byte() % 11);
  // Line and step categories placed by value take their x from the points' xs.
  in.x_scale = static_cast<chart::XScale>(b.byte() % 3);
  if (in.x_scale != chart::XScale::categories) {
    in.category_xs = in.xs;
    in.category_xs.resize(in.categories.size(), 0);
  }
  return in;
}

bool finite(double v) { return std::isfinite(v); }

// The visitor for a scene item. std::visit needs a call for each alternative of the variant, so a
// new shape that no overload accepts does not compile.
struct Finite {
  bool operator()(const chart::Rect& r) const {
    return finite(r.x) && finite(r.y) && finite(r.w) && finite(r.h);
  }
  bool operator()(const chart::Line& l) const {
    return finite(l.from.x) && finite(l.from.y) && finite(l.to.x) && finite(l.to.y);
  }
  bool operator()(const chart::Polyline& p) const {
    for (const chart::Point& q : p.points) {
      if (!finite(q.x) || !finite(q.y)) return false;
    }
    return true;
  }
  bool operator()(const chart::Wedge& w) const {
    return finite(w.centre.x) && finite(w.centre.y) && finite(w.radius) && finite(w.start) &&
           finite(w.end);
  }
  bool operator()(const chart::Circle& c) const {
    return finite(c.centre.x) && finite(c.centre.y) && finite(c.radius);
  }
  bool operator()(const chart::Text& t) const {
    return finite(t.at.x) && finite(t.at.y) && finite(t.size);
  }
};

}  // namespace

std::string check_chart_layout(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  chart::ChartInput in = decode(bytes);
  chart::Scene scene = chart::layout(in);
  for (const chart::Item& item : scene.items) {
    // Comes before the frame test because a comparison with NaN is false, so a box made of NaN
    // would pass as inside the frame.
    if (!std::visit(Finite{}, item)) {
      // The index tells which alternative of the variant the item is, not its place in the scene.
      return "item " + std::to_string(item.index()) + " has a coordinate that is not finite";
    }
    const auto* t = std::get_if<chart::Text>(&item);
    if (!t) continue;
    if (t->text.empty()) return "an empty text";
    // Cleaning must change nothing here, so the layout has to clean its texts itself, and cleaning
    // twice has to equal cleaning once.
    if (chart::clean_text(t->text) != t->text) return "a text is not clean: " + t->text;
    chart::Box box = chart::text_box(*t);
    // Keeps a margin of 3 on each side: in a picture 100 wide the box must lie between 3 and 97.
    if (box.left < 3 || box.top < 3 || box.right > in.width - 3 || box.bottom > in.height - 3) {
      return "text leaves the " + std::to_string(in.width) + "x" + std::to_string(in.height) +
             " frame: " + t->text + " at " + std::to_string(box.left) + "," +
             std::to_string(box.top) + ".." + std::to_string(box.right) + "," +
             std::to_string(box.bottom) + ", turned " + std::to_string(t->rotation);
    }
  }
  std::string svg = chart::svg_document(scene);
  if (svg.compare(svg.size() - 7, 7, "</svg>\n") != 0) return "the SVG is not closed";
  return "";
}

}  // namespace chart
