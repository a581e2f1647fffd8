// The CSV and JSON forms of a graph's numbers.
#include "data/output.h"

#include <nlohmann/json.hpp>

namespace {

// Builds CSV or JSON text in a buffer and passes it to the write callback in pieces of about this
// size. For kinds whose rows are points, begin() opens the output, point() adds each row as it
// comes and finish() closes it. For the other kinds begin() writes nothing and finish() produces
// the whole document. The calls must keep that order, since JSON brackets opened by one are closed
// by another.
constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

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
  buffer_ += number_text(n, buffer);
}

// An empty value becomes an empty CSV field or a JSON null. Callers write the separators
// themselves, so the later columns keep their places.
void NumbersWriter::put_optional(const std::optional<double>& n) {
  if (n) {
    put_number(*n);
  } else if (format_ == OutputFormat::kJson) {
    buffer_ += "null";
  }
}

// Texts are the data's bytes: as they are in CSV; in JSON a byte sequence that is not
// UTF-8 becomes U+FFFD, so that the output is always valid JSON.
void NumbersWriter::put_text(std::string_view text) {
  if (format_ == OutputFormat::kCsv) {
    buffer_ += csv_field(text);
  } else {
    // The dump supplies the surrounding quotes and the escapes; -1 keeps it on one line, and false
    // leaves non-ASCII characters unescaped.
    buffer_ += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

// The size is checked after text is appended, so a piece can exceed the threshold. The callback is
// given the buffer itself, which is cleared next, so it must use or copy the bytes before it
// returns.
void NumbersWriter::maybe_flush() {
  if (buffer_.size() >= kFlushAt) {
    write_(buffer_);
    buffer_.clear();
  }
}

void NumbersWriter::begin(const GraphNumbers& numbers) {
  if (!rows_are_points(numbers.kind)) return;
  if (format_ == OutputFormat::kCsv) {
    buffer_ += "x";
    for (const std::string& s : numbers.series) {
      buffer_ += ',';
      put_text(s);
    }
    buffer_ += '\n';
    return;
  }
  buffer_ += "{\"type\":\"";
  // The type name goes in unescaped, so it must hold nothing that JSON would have to escape.
  buffer_ += numbers.type_name;
  buffer_ += "\",\"series\":[";
  for (std::size_t i = 0; i < numbers.series.size(); ++i) {
    buffer_ += i == 0 ? "{\"expression\":" : ",{\"expression\":";
    put_text(numbers.series[i]);
    buffer_ += '}';
  }
  buffer_ += "],\"points\":[";
}

void NumbersWriter::point(const Point& p) {
  if (format_ == OutputFormat::kCsv) {
    put_number(p.x);
    for (const std::optional<double>& y : p.y) {
      buffer_ += ',';
      put_optional(y);
    }
    buffer_ += '\n';
  } else {
    buffer_ += first_point_ ? "{\"x\":" : ",{\"x\":";
    put_number(p.x);
    buffer_ += ",\"y\":[";
    for (std::size_t i = 0; i < p.y.size(); ++i) {
      if (i > 0) buffer_ += ',';
      put_optional(p.y[i]);
    }
    buffer_ += "]}";
  }
  // Nothing sets this back to true, so one writer serves one document.
  first_point_ = false;
  maybe_flush();
}

void NumbersWriter::finish(const GraphNumbers& numbers) {
  bool csv = format_ == OutputFormat::kCsv;
  if (rows_are_points(numbers.kind)) {
    if (numbers.kind == GraphKind::kRegression) {
      // In CSV a blank line parts the points from a second table with its own header; in JSON the
      // points array closes and a sibling array opens.
      buffer_ += csv ? "\nseries,a,b,r2,n\n" : "],\"fits\":[";
      for (std::size_t i = 0; i < numbers.fits.size(); ++i) {
        const Fit& f = numbers.fits[i];
        if (!csv) buffer_ += i == 0 ? "{\"expression\":" : ",{\"expression\":";
        // Fits and series run in parallel: fits[i] belongs to series[i].
        put_text(numbers.series[i]);
        buffer_ += csv ? "," : ",\"a\":";
        put_optional(f.a);
        buffer_ += csv ? "," : ",\"b\":";
        put_optional(f.b);
        buffer_ += csv ? "," : ",\"r2\":";
        put_optional(f.r2);
        buffer_ += csv ? "," : ",\"n\":";
        buffer_ += std::to_string(f.n);
        buffer_ += csv ? "\n" : "}";
      }
    }
    // This closes whichever array is still open, points or fits, and then the outer object.
    if (!csv) buffer_ += "]}\n";
  } else if (numbers.kind == GraphKind::kPie) {
    if (csv) {
      buffer_ += "slice,size,exploded\n";
    } else {
      buffer_ += "{\"type\":\"";
      buffer_ += numbers.type_name;
      buffer_ += "\",\"slices\":[";
    }
    for (std::size_t i = 0; i < numbers.slices.size(); ++i) {
      const PieSlice& s = numbers.slices[i];
      if (!csv) buffer_ += i == 0 ? "{\"label\":" : ",{\"label\":";
      put_text(s.label);
      buffer_ += csv ? "," : ",\"size\":";
      put_number(s.size);
      if (csv) {
        buffer_ += s.exploded ? ",1\n" : ",0\n";
      } else {
        buffer_ += s.exploded ? ",\"exploded\":true}" : ",\"exploded\":false}";
      }
      maybe_flush();
    }
    if (!csv) buffer_ += "]}\n";
  } else {
    const GroupedNumbers& g = numbers.grouped;
    if (csv) {
      buffer_ += "category";
      for (const std::string& s : numbers.series) {
        buffer_ += ',';
        put_text(s);
      }
      buffer_ += '\n';
      for (std::size_t c = 0; c < g.labels.size(); ++c) {
        put_text(g.labels[c]);
        // Values are indexed by series, then category, so a CSV row takes element c of each
        // series; each must have an entry for every label.
        for (const auto& series : g.values) {
          buffer_ += ',';
          put_optional(series[c]);
        }
        buffer_ += '\n';
        maybe_flush();
      }
    } else {
      buffer_ += "{\"type\":\"";
      buffer_ += numbers.type_name;
      buffer_ += "\",\"categories\":[";
      for (std::size_t c = 0; c < g.labels.size(); ++c) {
        if (c > 0) buffer_ += ',';
        // Numeric categories come out as bare JSON numbers from g.numbers, which runs parallel to
        // the labels; CSV uses the label text either way.
        if (g.numeric) {
          put_number(g.numbers[c]);
        } else {
          put_text(g.labels[c]);
        }
        maybe_flush();
      }
      buffer_ += "],\"series\":[";
      for (std::size_t i = 0; i < numbers.series.size(); ++i) {
        buffer_ += i == 0 ? "{\"expression\":" : ",{\"expression\":";
        put_text(numbers.series[i]);
        buffer_ += ",\"values\":[";
        for (std::size_t c = 0; c < g.values[i].size(); ++c) {
          if (c > 0) buffer_ += ',';
          put_optional(g.values[i][c]);
          maybe_flush();
        }
        buffer_ += "]}";
      }
      buffer_ += "]}\n";
    }
  }
  // The rest goes out whatever its size, and may be empty when the last CSV point has just
  // triggered a flush.
  write_(buffer_);
  buffer_.clear();
}
