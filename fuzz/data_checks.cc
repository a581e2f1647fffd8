// Checks of the expression language and the CSV reader on arbitrary bytes.
#include "fuzz/data_checks.h"

#include <libpq-fe.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/compute/graph_computation.h"
#include "data/lang/date.h"
#include "data/lang/expression.h"
#include "data/source/csv_reader.h"
#include "data/source/csv_source.h"
#include "data/source/dbf_source.h"
#include "data/source/json_source.h"
#include "data/source/postgres_name.h"
#include "data/source/sql_statement_lexer.h"
#include "io/fd_io.h"
#include "vega/vega_translate.h"

using vega::translate_aggregate_arguments;
using vega::translate_over_aggregates;
using vega::translate_to_vega;
using vega::VegaAggregateArguments;
using vega::VegaTranslation;

namespace data {

namespace {

// Feeds arbitrary bytes to the data library and returns the first broken rule as text, or nothing
// when all held. The first byte picks a family of checks. Expressions are compiled, translated and
// evaluated over the small table below; JSON and DBF tables go through one row reader that checks
// each value; CSV bytes are read several ways and the results compared, first as rows, then as
// graphs flattened to text. Refused input is no fault in itself. Most faults travel up as strings,
// but a point with a non-finite x ends the process inside its callback.
const std::vector<std::string> kColumns = {"A", "B", "T", "D", "Total sales"};
// Each row needs one field per entry of kColumns, because evaluate gets only a pointer to the
// cells and no count. The third row's 1e308 is near the largest double, so A * 10 there leaves the
// range and tests that results stay finite.
const std::vector<std::vector<std::string_view>> kRows = {
    {"3", "4", " abc ", "2024-02-29", "10"},
    {"0", "-1.5", "", "1999-13-01", "x"},
    {"1e308", "007", "T", "2000-01-01T00", "1,5"},
    {"-0", ".5", "\xFF\xFE", "", "2"},
};

// Steps that read only columns and the fields of earlier steps.
std::string check_steps(const VegaTranslation& t) {
  for (std::size_t i = 0; i < t.steps.size(); ++i) {
    const std::string& expression = t.steps[i].expression;
    // The prefix matches the "p" that check_translation passes to the translators, so the two must
    // change together.
    for (std::size_t at = expression.find("datum[\"p_"); at != std::string::npos;
         at = expression.find("datum[\"p_", at + 1)) {
      // The searched text is 9 characters long, so at + 9 is where the step's number begins;
      // strtoul stops at the closing quote.
      std::size_t step = std::strtoul(expression.c_str() + at + 9, nullptr, 10);
      // A step may not read its own field either: step 3 may read p_0 to p_2, and p_3 can first be
      // read by step 4.
      if (step >= i) return "a step that reads a field not yet computed";
    }
  }
  return "";
}

// The translation into Vega's language: a refusal says why, and each step reads only
// columns and the fields of earlier steps. An expression with aggregates is translated in
// its two stages: the arguments for each row, and the steps over the aggregates' fields.
std::string check_translation(const Expression& e) {
  VegaTranslation t;
  std::string error;
  if (e.has_aggregates()) {
    VegaAggregateArguments a;
    if (!translate_aggregate_arguments(e, kColumns, "p", a, error)) {
      return error.empty() ? "a translation refused without a reason" : "";
    }
    // Both lists must match the aggregates one for one.
    if (a.fields.size() != e.aggregate_count() || a.ops.size() != e.aggregate_count()) {
      return "a field for each aggregate was expected";
    }
    if (std::string fault = check_steps(a.rows); !fault.empty()) return fault;
    std::vector<std::string> fields;
    // The second stage gets names of its own, a0, a1 and so on. They do not start with p_, so
    // check_steps does not take them for steps.
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) fields.push_back("a" + std::to_string(k));
    if (!translate_over_aggregates(e, fields, "p", t, error)) {
      return error.empty() ? "a translation refused without a reason" : "";
    }
  } else if (!translate_to_vega(e, kColumns, "p", t, error)) {
    return error.empty() ? "a translation refused without a reason" : "";
  }
  // The empty test comes first because back() on an empty vector is undefined.
  if (t.steps.empty() || t.steps.back().as != t.result) return "a result that is not the last step";
  return check_steps(t);
}

// A value the expressions can take: a finite number, a readable text, a missing value
// with its reason.
std::string check_value(const Value& v) {
  switch (v.kind) {
    case Value::kNumber:
      if (!std::isfinite(v.number)) return "a number that is not finite";
      break;
    case Value::kText: {
      // volatile keeps the compiler from dropping the loop, so each byte of the text is really
      // read and a memory checker can notice text whose storage is gone.
      volatile unsigned sum = 0;
      for (char c : v.text) sum = sum + static_cast<unsigned char>(c);
      break;
    }
    case Value::kLogical:
      break;
    case Value::kMissing:
      if (v.why == Missing::kNone) return "a missing value without a reason";
      break;
  }
  return "";
}

std::string check_expression(std::string_view text) {
  Expression e;
  ExpressionProblem p;
  if (!e.compile(text, kColumns, p)) {
    if (p.message.empty()) return "a refusal without a message";
    // A position equal to the size is allowed, for a problem found at the end: in a text of 3
    // characters, 3 passes and 4 does not.
    if (p.position > text.size()) return "a problem past the end of the expression";
    return "";
  }
  if (std::string fault = check_translation(e); !fault.empty()) return fault;
  for (const auto& row : kRows) {
    std::vector<Value> cells;
    for (std::string_view field : row) cells.push_back(field_value(field));
    // An expression with aggregates is evaluated on single rows too; its aggregates' arguments are
    // then checked one by one.
    Value v = e.evaluate(cells.data());
    if (std::string fault = check_value(v); !fault.empty()) return fault;
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
      if (std::string fault = check_value(e.aggregate_argument(k, cells.data())); !fault.empty())
        return fault;
    }
  }
  // Over aggregates: every one a number, then every one without a value.
  if (e.has_aggregates()) {
    for (Value given : {Value::of_number(2), Value::missing(Missing::kNoValue)}) {
      // combine gets a bare pointer, so the vector must hold one value for each aggregate.
      std::vector<Value> aggregates(e.aggregate_count(), given);
      if (std::string fault = check_value(e.combine(aggregates.data())); !fault.empty())
        return fault;
    }
  }
  return "";
}

// What one reading of a CSV gave. The rows are copies that own their text, since the reader and
// its block are gone when read_csv returns.
struct Table {
  std::vector<std::vector<std::string>> rows;  // the header first
  std::string error;
  std::vector<std::pair<long, std::uint64_t>> facts;  // where each kind was first met
};

// Small blocks, so that rows longer than a block make it grow.
constexpr std::size_t kSmallBlock = 64;

// Reads the whole input with the given read and block sizes, so that two calls with different
// sizes can be compared. When the header fails, the table comes back with the error and neither
// rows nor facts.
Table read_csv(std::string_view bytes, char separator, std::size_t chunk, std::size_t block,
               bool plain_split = true) {
  Table t;
  StringInput input(bytes, chunk);
  CsvReader reader(input, separator, block);
  reader.set_plain_split(plain_split);
  if (!reader.read_header(t.error)) return t;
  t.rows.push_back(reader.header());
  long line = 0;
  // Any status but kRow ends the loop; the rows read up to then are kept and compared along with
  // the error.
  while (reader.next(t.error) == CsvReader::kRow) {
    if (reader.fields().size() != reader.header().size()) {
      t.error = "a row as wide as the header was expected";
      return t;
    }
    if (reader.line() <= line) {
      t.error = "line numbers that do not grow";
      return t;
    }
    line = reader.line();
    t.rows.emplace_back(reader.fields().begin(), reader.fields().end());
  }
  const CsvFacts& f = reader.facts();
  // The fixed order matters: check_data compares two such lists entry by entry.
  for (const CsvFact* fact : {&f.byte_order_mark, &f.empty_line, &f.bare_cr, &f.after_quote,
                              &f.not_utf8, &f.beyond_ascii, &f.beyond_bmp}) {
    t.facts.emplace_back(fact->line, fact->offset);
  }
  return t;
}

// What a graph's computation gave: its numbers, points, warnings and problem, as text.
struct Outcome {
  // Stays false when the file, the source or the compile step fails, that is, before there is
  // anything to compare.
  bool compiled = false;
  // One string holds the whole result in order, so a single comparison covers two readings.
  std::string text;
  std::string failure;  // what must never happen
};

// The bar after each number keeps neighbours apart: 1 then 23 gives 1|23| and 12 then 3 gives
// 12|3|. A missing number is written as a dash, so it differs from 0.
void put_number(std::string& text, std::optional<double> n) {
  text += n ? number_text(*n) + "|" : "-|";
}

// The bytes in a file of their own, read from its start, or -1.
int file_of(std::string_view bytes) {
  // The file lives in memory without a path and disappears once its last descriptor is closed.
  int fd = memfd_create("csv", MFD_CLOEXEC);
  if (fd < 0) return -1;
  // Writing leaves the offset at the end, so it is set back to 0 before a source reads from the
  // descriptor. On failure the descriptor is closed here, as the caller gets only -1.
  if (!io::write_all(fd, bytes.data(), bytes.size()) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The graph's computation over the bytes, read from memory or, with from_file, from a
// file (which threads read by ranges).
Outcome compute(std::string_view bytes, char separator, const GraphRequest& request,
                const Reading& reading, bool from_file = false) {
  Outcome o;
  std::unique_ptr<CsvSource> source;
  if (from_file) {
    int fd = file_of(bytes);
    if (fd < 0) return o;
    // The descriptor goes in twice: as the input read in sequence, and as the file whose ranges
    // threads can read. The in-memory source below passes -1 for the second.
    source = std::make_unique<CsvSource>(std::make_unique<FdInput>(fd), separator, fd, kSmallBlock);
  } else {
    source = std::make_unique<CsvSource>(std::make_unique<StringInput>(bytes), separator, -1,
                                         kSmallBlock);
  }
  std::string error;
  if (!source->start(error)) return o;
  GraphComputation computation;
  DataProblem problem;
  if (!computation.compile(request, source->columns(), problem)) return o;  // a keyword name
  o.compiled = true;
  NumbersCallbacks callbacks;
  // The row number and the order of the calls become part of the text, so a reading by threads
  // must deliver its points in the same order as one pass.
  callbacks.point = [&](const Point& p) {
    if (!std::isfinite(p.x)) std::abort();
    o.text += "point " + std::to_string(p.row) + " ";
    put_number(o.text, p.x);
    for (const std::optional<double>& y : p.y) put_number(o.text, y);
  };
  callbacks.warning = [&](std::string_view w) { o.text += "warning " + std::string(w) + "\n"; };
  if (!computation.run(*source, callbacks, false, problem, reading)) {
    // A failed run is compared too: the same points and warnings must come before the same
    // message. The numbers are not looked at then.
    o.text += "problem " + problem.message;
    return o;
  }
  const GraphNumbers& n = computation.numbers();
  for (std::size_t c = 0; c < n.grouped.labels.size(); ++c) {
    o.text += "category " + n.grouped.labels[c] + " ";
    for (const auto& series : n.grouped.values) {
      // Checked before series[c] is read, since a shorter series would be indexed past its end.
      if (series.size() != n.grouped.labels.size()) {
        o.failure = "a series without a value or gap for each category";
        return o;
      }
      put_number(o.text, series[c]);
    }
  }
  if (n.slices.size() > kMaxPieSlices) o.failure = "more than ten slices";
  for (const PieSlice& s : n.slices) {
    // The negated test also catches NaN, which size <= 0 would let through; infinity passes it and
    // is caught by isfinite.
    if (!(s.size > 0) || !std::isfinite(s.size)) o.failure = "a slice whose size is not above 0";
    o.text += "slice " + s.label + " " + number_text(s.size) + (s.exploded ? " exploded" : "");
  }
  for (const Fit& f : n.fits) {
    // A fit without an r2 is accepted. NaN fails both comparisons and so counts as outside.
    if (f.r2 && !(*f.r2 >= 0 && *f.r2 <= 1)) o.failure = "an r2 outside [0, 1]";
    o.text += "fit ";
    for (std::optional<double> v : {f.a, f.b, f.r2}) put_number(o.text, v);
  }
  return o;
}

// Each kind's numbers read in one pass, and by threads in chunks of chunk bytes from memory
// and by ranges of chunk bytes from a file: the same,
// the category limit (0: none) stopping both alike.
std::string check_graphs(std::string_view bytes, char separator, std::size_t chunk,
                         std::size_t max_categories) {
  std::vector<std::string> columns;
  {
    // This source is opened only to learn the column names, from which the expressions below are
    // built; compute opens its own each time.
    CsvSource source(std::make_unique<StringInput>(bytes), separator, -1, kSmallBlock);
    std::string error;
    if (!source.start(error)) return "";
    columns = source.columns();
  }
  // The second column summed as it is, and through aggregates in the grouped kinds.
  std::string y = columns.size() > 1 ? column_reference(columns[1]) : "1";
  // The aggregates take in different rows: the IIF hides values above 0 from MAX, while COUNT(*)
  // counts rows without a y. For y of 2, 4 and -1 in one category it gives 5/3 + -1/3 - (-1 * 3) =
  // 13/3.
  std::string aggregated = "AVG(" + y + ") + MIN(" + y + ") / COUNT(*) - MAX(IIF(" + y +
                           " > 0, NULL, " + y + ")) * COUNT(" + y + ")";
  for (GraphKind kind : {GraphKind::kBar, GraphKind::kPie, GraphKind::kRegression}) {
    GraphRequest request;
    request.kind = kind;
    request.x = {"x", column_reference(columns[0])};
    request.y = {{"y1", y}};
    if (kind == GraphKind::kBar) request.y.push_back({"y2", aggregated});
    // For a pie the condition is over a slice's total: 0.4 and 0.8 under one label sum to 1.2,
    // which is above 1. The other kinds get a condition on the row's x.
    request.explode = {"explode",
                       kind == GraphKind::kPie ? "SUM(" + y + ") > 1" : request.x.text + " > 0"};
    request.max_categories = max_categories;
    // The default Reading is the yardstick for the two readings below.
    Outcome one = compute(bytes, separator, request, Reading{});
    if (!one.failure.empty()) return one.failure;
    // Without a compiled request there is no result to compare, so the next kind is tried.
    if (!one.compiled) continue;
    Outcome many = compute(bytes, separator, request, Reading{3, chunk});
    if (many.text != one.text) return "reading with threads in chunks differs from one pass";
    Outcome ranges = compute(bytes, separator, request, Reading{3, chunk}, true);
    // compiled is asked first because the file itself may fail to be made, which says nothing
    // about the numbers.
    if (ranges.compiled && ranges.text != one.text)
      return "reading a file with threads by ranges differs from one pass";
  }
  return "";
}

// The columns, each row's values as text and the error a source gave, read to its end.
struct SourceRows {
  std::vector<std::string> columns;
  std::vector<std::string> rows;
  std::string error;
  std::string fault;
};

// Stops at the end, at an error or at the first bad value. A row with a bad value is not kept, but
// the ones before it are.
void read_rows(TableSource& source, SourceRows& out) {
  out.columns = source.columns();
  for (;;) {
    TableSource::Status status = source.next(out.error);
    if (status != TableSource::kRow) return;
    // The row's text starts with its place in the source, so the comparison covers places as well
    // as values.
    std::string row = source.where();
    for (std::size_t c = 0; c < out.columns.size(); ++c) {
      Value v = source.value(static_cast<int>(c));
      if (std::string fault = check_value(v); !fault.empty()) {
        out.fault = fault;
        return;
      }
      char buffer[kNumberTextSize];
      // The leading byte tells a missing value from a text that looks like its reason: reason 3
      // gives \x01 and 3, the text 3 gives \x02 and 3. The view from value_text is copied at once,
      // as buffer lasts only for this column.
      row += v.kind == Value::kMissing ? "\x01" + std::to_string(int(v.why))
                                       : "\x02" + std::string(value_text(v, buffer));
    }
    out.rows.push_back(std::move(row));
  }
}

SourceRows read_json(std::string_view bytes, bool lines, std::size_t chunk) {
  SourceRows out;
  JsonSource source(
      [&](std::string&) -> std::unique_ptr<ByteInput> {
        // Each call gives a new input that starts again at the first byte.
        return std::make_unique<StringInput>(bytes, chunk);
      },
      lines, true);
  if (source.start(out.error)) read_rows(source, out);
  return out;
}

std::string check_json(std::string_view bytes, bool lines) {
  SourceRows pieces = read_json(bytes, lines, 1);
  // The cast of -1 gives the largest size_t, so this reading is not cut into pieces.
  SourceRows whole = read_json(bytes, lines, static_cast<std::size_t>(-1));
  if (!pieces.fault.empty()) return pieces.fault;
  if (pieces.columns != whole.columns || pieces.rows != whole.rows || pieces.error != whole.error) {
    return "reading JSON in pieces and whole differ";
  }
  return "";
}

std::string check_dbf(std::string_view bytes) {
  int fd = file_of(bytes);
  // Failing to make the file says nothing about the table, so it is no fault.
  if (fd < 0) return "";
  DbfSource source;
  SourceRows out;
  if (!source.open(fd, out.error)) {
    return out.error.empty() ? "a DBF table refused without a reason" : "";
  }
  read_rows(source, out);
  // The result is dropped; this call can only show a crash.
  for (std::size_t c = 0; c < out.columns.size(); ++c) source.unreadable(static_cast<int>(c));
  return out.fault;
}

// A connection name: what is shown of it, read back by libpq, holds no password; and
// the query check takes the same bytes as SQL.
std::string check_postgres(std::string_view rest, bool url) {
  std::string name = (url ? "postgresql://" : "postgresql:") + std::string(rest);
  std::string shown = without_password(name);
  if (shown.size() > name.size()) return "a name shown longer than it is";
  // libpq parses a URL whole, but does not know the bare "postgresql:" prefix, so that is cut off.
  std::string info = url ? shown : shown.substr(std::string_view("postgresql:").size());
  // A name without '=' is not a list of settings: "postgresql:sales" leaves "sales", which is not
  // parsed, while "postgresql:host=a user=b" is.
  if (url || info.find('=') != std::string::npos) {
    char* problem = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(info.c_str(), &problem)) {
      bool password = false;
      // libpq lists its known options, set or not, and ends the array with a null keyword. So
      // finding "password" means nothing until its value is there and not empty.
      for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
      }
      // The finding is held in a flag so that the array is freed before either way out.
      PQconninfoFree(options);
      if (password) return "a password in the name shown: " + shown;
    }
    // Parsing may leave an allocated message here when it fails; freeing null does nothing.
    PQfreemem(problem);
  }
  statement_problem(rest);
  return "";
}

// The date reader, in every way it reads: what it reads is a day of the years 0 to 9999
// whose parts are in range, and DATE's text of it reads back as the same instant.
std::string check_date(std::string_view text) {
  for (DateOrder order : {DateOrder::kNone, DateOrder::kDayMonthYear, DateOrder::kMonthDayYear}) {
    for (bool eight_digits : {false, true}) {
      DateTime d;
      // A refusal is a fair answer for any of the six settings; only what reads is checked.
      if (!read_date(text, d, order, eight_digits)) continue;
      // The LL makes the product 64 bits wide: a day has 86,400,000,000,000 nanoseconds, too many
      // for a 32-bit int.
      if (d.nanosecond < 0 || d.nanosecond >= 86400LL * 1000000000) return "a time beyond a day";
      CivilDate c = civil_date(d);
      DateTime again;
      // Going to year, month and day and back must land on the same day number, which a date such
      // as 30 February could not do.
      if (!date_from_parts(c.year, c.month, c.day, again) || again.day != d.day) {
        return "a day that is not a calendar day";
      }
      if (date_quarter(d) < 1 || date_quarter(d) > 4 || date_weekday(d) < 1 ||
          date_weekday(d) > 7 || date_iso_week(d) < 1 || date_iso_week(d) > 53 ||
          date_hour(d) < 0 || date_hour(d) > 23 || !std::isfinite(date_days(d))) {
        return "a part of a date out of its range";
      }
      char buffer[kDateTextSize];
      std::string_view shown = date_text(d, buffer);
      // Read back with the default order and digit setting, whichever pair read the input, so the
      // text must be clear without them.
      if (!read_date(shown, again) || again != d) return "DATE's text reads as another instant";
    }
  }
  return "";
}

}  // namespace

std::string check_data(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Must come before bytes[0], which an empty view does not have.
  if (bytes.empty()) return "";
  if (bytes[0] == 'E') return check_expression(bytes.substr(1));
  if (bytes[0] == 'J') {
    bool lines = bytes.size() > 1 && bytes[1] == 'L';
    return check_json(bytes.substr(lines ? 2 : 1), lines);
  }
  if (bytes[0] == 'F') return check_dbf(bytes.substr(1));
  if (bytes[0] == 'P') {
    bool url = bytes.size() > 1 && bytes[1] == 'U';
    return check_postgres(bytes.substr(url ? 2 : 1), url);
  }
  if (bytes[0] == 'W') return check_date(bytes.substr(1));
  // Any other first byte means CSV, which needs two more bytes for its settings; the CSV text
  // itself may be empty.
  if (bytes.size() < 3) return "";
  static constexpr char kSeparators[] = {',', ';', '\t', '|'};
  // Without the cast a byte above 127 could be a negative char and give a negative index.
  char separator = kSeparators[static_cast<unsigned char>(bytes[1]) % 4];
  // The added 1 keeps the read size from being 0. A byte of 197 gives 197 % 64 + 1 = 6 here and
  // 197 / 64 = 3 as the category limit below.
  std::size_t chunk = static_cast<unsigned char>(bytes[2]) % 64 + 1;
  std::size_t max_categories = static_cast<unsigned char>(bytes[2]) / 64;
  std::string_view csv = bytes.substr(3);
  Table pieces = read_csv(csv, separator, chunk, kSmallBlock);
  Table whole = read_csv(csv, separator, static_cast<std::size_t>(-1), CsvReader::kBlockSize);
  if (pieces.rows != whole.rows || pieces.error != whole.error) {
    return "reading in pieces and whole differ";
  }
  if (pieces.facts != whole.facts) return "what the reader met differs in pieces and whole";
  // Same read and block sizes as whole, so a difference can come only from the way rows are split.
  Table full_rules =
      read_csv(csv, separator, static_cast<std::size_t>(-1), CsvReader::kBlockSize, false);
  if (full_rules.rows != whole.rows || full_rules.error != whole.error ||
      full_rules.facts != whole.facts) {
    return "the quick split of plain rows and the full rules differ";
  }
  return check_graphs(csv, separator, chunk, max_categories);
}

}  // namespace data
