// The CSV and JSON forms of a graph's numbers.
#include "data/compute/numbers_writer.h"

#include <nlohmann/json.hpp>

using io::BufferedWriter;

namespace data {

namespace {

// Rows of comma-separated fields: the points, then after an empty line the fits; the
// slices; the categories with a column per series. A gap is an empty field.
class CsvWriter : public NumbersWriter {
 public:
  CsvWriter(BufferedWriter& out, TextShown shown) : NumbersWriter(out), shown_(shown) {}

  // A gap keeps its comma, so the columns stay aligned with the heading: x 1 with y values 2, none
  // and 3 gives "1,2,,3". The piece ends after the line break, so out is never offered half a row.
  void point(const Point& p) override {
    put_x(p);
    for (const std::optional<double>& y : p.y) {
      put(",");
      put_optional(y);
    }
    put("\n");
    end_piece();
  }

 protected:
  void begin_points(const GraphNumbers& numbers) override { put_heading("x", numbers.series); }

  // A CSV needs nothing to close its points, so without fits this adds no text. With them, fits[i]
  // is labelled by series[i], so series must be at least as long as fits.
  void finish_points(const GraphNumbers& numbers, bool with_fits) override {
    if (!with_fits) return;
    // The point rows and the heading have ended their own lines, so the leading line break makes
    // the empty line that parts the two tables.
    put("\nseries,a,b,r2,n\n");
    for (std::size_t i = 0; i < numbers.fits.size(); ++i) {
      const Fit& f = numbers.fits[i];
      put_text(numbers.series[i]);
      // The order must match the a,b,r2 heading above. A series y with one point and no line gives
      // "y,,,,1".
      for (const std::optional<double>* n : {&f.a, &f.b, &f.r2}) {
        put(",");
        put_optional(*n);
      }
      put(",");
      put(std::to_string(f.n));
      put("\n");
    }
  }

  void finish_slices(const GraphNumbers& numbers) override {
    const std::vector<PieSlice>& slices = numbers.slices;
    put("slice,size,exploded\n");
    for (const PieSlice& s : slices) {
      put_text(s.label);
      put(",");
      put_number(s.size);
      put(s.exploded ? ",1\n" : ",0\n");
      end_piece();
    }
  }

  // Values are stored by series, then by category, while a row here is one category: the inner
  // loop goes across the series at index c, so each series needs a value or a gap for every label.
  void finish_grouped(const GraphNumbers& numbers) override {
    const GroupedNumbers& g = numbers.grouped;
    put_heading("category", numbers.series);
    for (std::size_t c = 0; c < g.labels.size(); ++c) {
      put_text(g.labels[c]);
      for (const auto& series : g.values) {
        put(",");
        put_optional(series[c]);
      }
      put("\n");
      end_piece();
    }
  }

 private:
  // Quoting comes after shown, so that a comma or quote that shown brings in is quoted as well.
  void put_text(std::string_view text) {
    put(csv_field(shown_ ? shown_(text) : std::string(text)));
  }
  void put_optional(const std::optional<double>& n) {
    if (n) put_number(*n);
  }
  void put_heading(std::string_view first, const std::vector<std::string>& series) {
    put(first);
    for (const std::string& s : series) {
      put(",");
      put_text(s);
    }
    put("\n");
  }

  TextShown shown_;
};

// One JSON object on one line: the type, the series and the points, then the fits; the
// slices; the categories and each series' values. A gap is null.
class JsonWriter : public NumbersWriter {
 public:
  using NumbersWriter::NumbersWriter;

  // The separator goes before a point rather than after it, because the writer can't tell which
  // point is the last.
  void point(const Point& p) override {
    put(first_point_ ? "{\"x\":" : ",{\"x\":");
    first_point_ = false;
    // A date has to be a JSON string, and put_x writes it bare, so the quotes are added here.
    if (p.x_is_date) {
      put("\"");
      put_x(p);
      put("\"");
    } else {
      put_number(p.x);
    }
    put(",\"y\":[");
    for (std::size_t i = 0; i < p.y.size(); ++i) {
      if (i > 0) put(",");
      put_optional(p.y[i]);
    }
    put("]}");
    end_piece();
  }

 protected:
  // Leaves the points array and the outer object open; finish_points closes them, so the output is
  // valid JSON only once finish() has run.
  void begin_points(const GraphNumbers& numbers) override {
    put_type(numbers.type_name);
    put(",\"series\":[");
    for (std::size_t i = 0; i < numbers.series.size(); ++i) {
      put(i == 0 ? "{\"expression\":" : ",{\"expression\":");
      put_text(numbers.series[i]);
      put("}");
    }
    put("],\"points\":[");
  }

  void finish_points(const GraphNumbers& numbers, bool with_fits) override {
    if (with_fits) {
      // Closes the points array and opens the fits in its place, so that the "]}" at the end
      // closes whichever array is open, with or without fits.
      put("],\"fits\":[");
      for (std::size_t i = 0; i < numbers.fits.size(); ++i) {
        const Fit& f = numbers.fits[i];
        put(i == 0 ? "{\"expression\":" : ",{\"expression\":");
        put_text(numbers.series[i]);
        put(",\"a\":");
        put_optional(f.a);
        put(",\"b\":");
        put_optional(f.b);
        put(",\"r2\":");
        put_optional(f.r2);
        put(",\"n\":");
        put(std::to_string(f.n));
        put("}");
      }
    }
    put("]}\n");
  }

  void finish_slices(const GraphNumbers& numbers) override {
    const std::vector<PieSlice>& slices = numbers.slices;
    put_type(numbers.type_name);
    put(",\"slices\":[");
    for (std::size_t i = 0; i < slices.size(); ++i) {
      const PieSlice& s = slices[i];
      put(i == 0 ? "{\"label\":" : ",{\"label\":");
      put_text(s.label);
      put(",\"size\":");
      put_number(s.size);
      put(s.exploded ? ",\"exploded\":true}" : ",\"exploded\":false}");
      end_piece();
    }
    put("]}\n");
  }

  void finish_grouped(const GraphNumbers& numbers) override {
    const GroupedNumbers& g = numbers.grouped;
    put_type(numbers.type_name);
    // Indexed by the value of CategoryKind, so the names must stay in the order of the enum's
    // values, and a new kind needs a name here.
    static constexpr std::string_view kKinds[] = {"number", "date", "text"};
    put(",\"category_kind\":\"");
    put(kKinds[static_cast<int>(g.category_kind)]);
    put("\",\"categories\":[");
    for (std::size_t c = 0; c < g.labels.size(); ++c) {
      if (c > 0) put(",");
      // Numeric categories come from numbers as bare JSON numbers; the other kinds come from
      // labels as strings.
      if (g.category_kind == CategoryKind::kNumber) {
        put_number(g.numbers[c]);
      } else {
        put_text(g.labels[c]);
      }
      end_piece();
    }
    put("],\"series\":[");
    for (std::size_t i = 0; i < numbers.series.size(); ++i) {
      put(i == 0 ? "{\"expression\":" : ",{\"expression\":");
      put_text(numbers.series[i]);
      put(",\"values\":[");
      // Unlike the CSV rows, this writes one series whole before the next, in the order of the
      // categories array, so a reader pairs values[c] with categories[c].
      for (std::size_t c = 0; c < g.values[i].size(); ++c) {
        if (c > 0) put(",");
        put_optional(g.values[i][c]);
        end_piece();
      }
      put("]}");
    }
    put("]}\n");
  }

 private:
  // Texts are the data's bytes; a byte sequence that is not UTF-8 becomes U+FFFD, so that
  // the output is always valid JSON.
  void put_text(std::string_view text) {
    // The dump brings its own quotes and escapes, so callers add none. With -1 it stays on one
    // line, and with false non-ASCII characters are left as UTF-8. The library's default handler
    // would throw on invalid bytes.
    put(nlohmann::json(std::string(text))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  void put_optional(const std::optional<double>& n) {
    if (n) {
      put_number(*n);
    } else {
      put("null");
    }
  }
  // The name is put as it is, so it must hold nothing that JSON would escape.
  void put_type(std::string_view type_name) {
    put("{\"type\":\"");
    put(type_name);
    put("\"");
  }

  // Never set back to true, so one writer serves one graph.
  bool first_point_ = true;
};

}  // namespace

// The text 5" pipe becomes "5"" pipe". An empty text stays an empty field, which looks the same as
// a gap.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string q = "\"";
  for (char c : text) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

void NumbersWriter::put_number(double n) {
  char buffer[kNumberTextSize];
  put(number_text(n, buffer));
}

void NumbersWriter::put_x(const Point& p) {
  if (!p.x_is_date) return put_number(p.x);
  char buffer[kDateTextSize];
  put(date_text(p.date, buffer));
}

// Slices and grouped sums get no text here: their headings are written by finish(), so calling
// this for those kinds does nothing.
void NumbersWriter::begin(const GraphNumbers& numbers) {
  Accumulation a = accumulation_of(numbers.kind);
  if (a == Accumulation::kPoints || a == Accumulation::kPointsAndFits) begin_points(numbers);
}

// The kind must be the one begin() saw, since the points branch closes what begin_points opened.
void NumbersWriter::finish(const GraphNumbers& numbers) {
  switch (Accumulation a = accumulation_of(numbers.kind)) {
    case Accumulation::kPoints:
    case Accumulation::kPointsAndFits:
      finish_points(numbers, a == Accumulation::kPointsAndFits);
      break;
    case Accumulation::kSlices:
      finish_slices(numbers);
      break;
    case Accumulation::kGroupedSums:
      finish_grouped(numbers);
      break;
  }
  end_piece();
}

// The writer keeps a reference to out, which must outlive it. JSON ignores shown, as its own
// escaping applies to the texts.
std::unique_ptr<NumbersWriter> numbers_writer(NumbersFormat format, BufferedWriter& out,
                                              TextShown shown) {
  if (format == NumbersFormat::kJson) return std::make_unique<JsonWriter>(out);
  return std::make_unique<CsvWriter>(out, shown);
}

}  // namespace data
