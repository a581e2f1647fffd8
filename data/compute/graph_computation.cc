// The per-type computations over the rows of a table: the expressions evaluated row by
// row, their missing values counted, and their values handed to the kind's accumulator.
#include "data/compute/graph_computation.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>

#include "data/compute/accumulator.h"
#include "data/compute/aggregate_cells.h"
#include "data/compute/ordered_pipeline.h"
#include "data/source/csv_chunks.h"
#include "data/source/csv_ranges.h"
#include "data/source/csv_source.h"

namespace data {

namespace {

// The rows an expression gave no value for: how many, where the first was and why, and
// how many had each reason.
struct MissingCount {
  std::uint64_t count = 0;
  std::string first_where;
  Missing first_why = Missing::kNone;
  // By Missing's value.
  std::uint64_t by_why[kMissingReasons] = {};

  void note(const Value& v, const TableSource& source) {
    if (count++ == 0) {
      first_where = source.where();
      first_why = v.why;
    }
    ++by_why[static_cast<int>(v.why)];
  }
  // Adds the count of later rows.
  void merge(const MissingCount& later) {
    if (count == 0 && later.count > 0) {
      first_where = later.first_where;
      first_why = later.first_why;
    }
    count += later.count;
    for (std::size_t i = 0; i < std::size(by_why); ++i) by_why[i] += later.by_why[i];
  }
};

// An expression in use, as messages name it.
struct Slot {
  std::string role;
  std::string text;
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// What some rows add up to: the missing values of each expression (x, each y, explode),
// the rows read and the accumulator's sums.
struct RowsRead {
  std::vector<MissingCount> missing;
  std::uint64_t rows = 0;
  std::unique_ptr<Accumulator> accumulator;
};

// The points of a chunk of rows, kept until the chunks before it are merged.
struct ChunkPoints {
  std::size_t width = 0;
  std::vector<double> xs;
  std::vector<std::optional<double>> ys;  // width for each point
  std::vector<std::uint64_t> rows;        // counted from the chunk's first row
  std::vector<unsigned char> x_is_date;
  std::vector<DateTime> dates;  // for each point, its date when x_is_date
};

// What a chunk of rows gave, kept until the chunks before it are merged.
struct ChunkRead {
  RowsRead rows;
  ChunkPoints points;
  bool ok = true;
  bool out_of_memory = false;  // an allocation failed on the way
  DataProblem problem;
};

}  // namespace

// The expressions compiled for one reader of rows: evaluating them uses their own scratch
// space, so each thread has its own.
struct GraphComputation::Evaluator {
  Expression x;
  std::vector<Expression> y;
  Expression explode;
  std::vector<Value> cells;
  // Each term's value for the row: the series' terms in order, then the explode
  // expression's when it has aggregates (see SeriesPlan).
  std::vector<std::optional<double>> y_values;
};

struct GraphComputation::State {
  Accumulation accumulation = Accumulation::kGroupedSums;
  bool has_x = false;
  bool has_explode = false;
  Slot x;
  std::vector<Slot> y;
  Slot explode;
  std::vector<std::string> columns_in_table;
  std::vector<int> columns;  // read for each row
  Evaluator evaluator;
  std::size_t max_categories = 0;

  // Why the rows give more categories or slices than max_categories, with what to do.
  std::string too_many() const {
    bool pie = accumulation == Accumulation::kSlices;
    std::string what = pie ? "slices" : "categories";
    std::string more = "more than " + std::to_string(max_categories) + " " + what +
                       " (the --max-categories limit)";
    if (!has_x) {
      return "without " + std::string(pie ? "a slices" : "an x") +
             " expression every row is its own " + (pie ? "slice" : "category") + ": " + more +
             "; an expression that groups the rows gives fewer, or raise --max-categories";
    }
    return x.role + " expression " + quoted(x.text) + " gives " + more +
           "; a coarser one gives fewer (such as LEFT(X, 3), INT(X / 100) or YEAR(X)), or "
           "raise --max-categories";
  }

  // Whether a's rows give more categories or slices than max_categories allows.
  bool too_many_in(const Accumulator& a) const {
    return max_categories != 0 && a.categories() > max_categories;
  }
  // How each series adds up (then the explode expression, when it has aggregates), over
  // the evaluator's expressions, and where each one's terms start among y_values.
  std::vector<SeriesPlan> plans;
  std::vector<std::size_t> term_first;
  std::size_t terms = 0;

  // Each slot in the order of RowsRead::missing.
  const Slot& slot(std::size_t i) const { return i == 0 ? x : i <= y.size() ? y[i - 1] : explode; }

  RowsRead start_rows(std::function<void(const Point&)> on_point) const {
    RowsRead r;
    r.missing.resize(y.size() + 2);
    std::vector<std::string> names;
    for (const Slot& slot : y) names.push_back(slot.role + " expression " + quoted(slot.text));
    if (plans.size() > y.size())
      names.push_back(explode.role + " expression " + quoted(explode.text));
    r.accumulator =
        make_accumulator(accumulation, plans, has_x, std::move(on_point), std::move(names));
    return r;
  }

  // Compiles the expressions again for another thread (they compiled once already).
  void compile(Evaluator& e) const {
    ExpressionProblem p;
    if (has_x) e.x.compile(x.text, columns_in_table, p);
    e.y.resize(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) e.y[i].compile(y[i].text, columns_in_table, p);
    if (has_explode) e.explode.compile(explode.text, columns_in_table, p);
    e.cells.assign(columns_in_table.size(), Value{});
    e.y_values.assign(terms, std::nullopt);
  }

  // Counts a missing value of slot i; with strict, the problem that stops the reading.
  bool note_missing(RowsRead& r, std::size_t i, const Value& v, const TableSource& source,
                    bool strict, DataProblem& problem) const {
    MissingCount& m = r.missing[i];
    m.note(v, source);
    if (!strict) return true;
    const Slot& s = slot(i);
    problem = {DataProblem::kForm, s.role + " expression " + quoted(s.text) + ": no value at " +
                                       m.first_where + " (" + std::string(missing_reason(v.why)) +
                                       ")"};
    return false;
  }

  // Puts the row's values for the terms of plan i (those of expression ex) into
  // y_values, counting a missing one as slot's: once for the row, never for COUNT, and
  // never a gap by intent. False when strict refuses it.
  [[gnu::always_inline]] bool take_terms(RowsRead& r, Evaluator& e, std::size_t i, Expression& ex,
                                         std::size_t slot, const TableSource& source, bool strict,
                                         DataProblem& problem) const {
    const Value* cells = e.cells.data();
    std::optional<double>* out = e.y_values.data() + term_first[i];
    if (!ex.has_aggregates()) {
      // A column alone that holds a number is read where it stands, not copied.
      if (int c = ex.only_column(); c >= 0 && cells[c].kind == Value::kNumber) {
        *out = cells[c].number;
        return true;
      }
      Value v = value_number(ex.evaluate(cells));
      if (v.kind != Value::kMissing) {
        *out = v.number;
        return true;
      }
      out->reset();
      return is_deliberate_gap(v.why) || note_missing(r, slot, v, source, strict, problem);
    }
    return take_aggregate_terms(r, cells, out, ex, slot, source, strict, problem);
  }
  // take_terms for an expression with aggregates: each aggregate's argument into out.
  bool take_aggregate_terms(RowsRead& r, const Value* cells, std::optional<double>* out,
                            Expression& ex, std::size_t slot, const TableSource& source,
                            bool strict, DataProblem& problem) const {
    bool noted = false;
    for (std::size_t k = 0; k < ex.aggregate_count(); ++k) {
      Value v = ex.aggregate_argument(k, cells);
      ExpressionOp op = ex.aggregate_op(k);
      if (op == ExpressionOp::kCount || op == ExpressionOp::kCountAll) {
        out[k] = v.kind == Value::kMissing ? std::nullopt : std::optional<double>(0.0);
        continue;
      }
      v = value_number(v);
      if (v.kind != Value::kMissing) {
        out[k] = v.number;
        continue;
      }
      out[k].reset();
      // A row is counted once however many of the expression's aggregates it misses.
      if (noted || is_deliberate_gap(v.why)) continue;
      noted = true;
      if (!note_missing(r, slot, v, source, strict, problem)) return false;
    }
    return true;
  }

  // Reads the source's rows to its end into r, with e's expressions. False with the
  // problem when the data cannot be read or strict refuses it.
  bool read(TableSource& source, Evaluator& e, RowsRead& r, bool strict,
            DataProblem& problem) const {
    std::string error;
    for (;;) {
      TableSource::Status status = source.next(error);
      if (status == TableSource::kEnd) return true;
      if (status == TableSource::kError) {
        problem = {DataProblem::kData, error};
        return false;
      }
      ++r.rows;
      source.values(columns, e.cells.data());
      const Value* cells = e.cells.data();
      Accumulator& a = *r.accumulator;
      Value xv =
          a.x_value(has_x ? e.x.evaluate(cells) : Value::of_number(static_cast<double>(r.rows)));
      if (xv.kind == Value::kMissing) {
        if (!is_deliberate_gap(xv.why) && !note_missing(r, 0, xv, source, strict, problem))
          return false;
        continue;
      }
      for (std::size_t i = 0; i < y.size(); ++i) {
        if (!take_terms(r, e, i, e.y[i], i + 1, source, strict, problem)) return false;
      }
      bool exploded = false;
      if (has_explode && e.explode.has_aggregates()) {
        if (!take_terms(r, e, y.size(), e.explode, y.size() + 1, source, strict, problem))
          return false;
      } else if (has_explode) {
        Value v = e.explode.evaluate(cells);
        if (v.kind != Value::kMissing) {
          exploded = value_truth(v);
        } else if (!is_deliberate_gap(v.why) &&
                   !note_missing(r, y.size() + 1, v, source, strict, problem)) {
          return false;
        }
      }
      a.add(xv, e.y_values, exploded);
      if (too_many_in(a)) {
        problem = {DataProblem::kForm, too_many()};
        return false;
      }
    }
  }

  // Adds later's rows to r.
  static void merge(RowsRead& r, RowsRead& later) {
    for (std::size_t i = 0; i < r.missing.size(); ++i) r.missing[i].merge(later.missing[i]);
    r.rows += later.rows;
    r.accumulator->merge(*later.accumulator);
  }

  // One warning for each expression that gave no value for some rows.
  void warn_missing(const RowsRead& r, const std::function<void(std::string_view)>& warn) const {
    if (!warn) return;
    for (std::size_t i = 0; i < r.missing.size(); ++i) {
      const MissingCount& m = r.missing[i];
      if (m.count == 0) continue;
      std::string message = missing_message(i, m);
      if (i == 0) message += m.count == 1 ? "; that row is left out" : "; those rows are left out";
      warn(message);
    }
  }

  // What an expression's missing values are: "y1 expression "A": no value for 2 rows, the
  // first at line 3 (division by zero)"; rows added up elsewhere are not known by their
  // place, and the reason is that of the first.
  std::string missing_message(std::size_t i, const MissingCount& m) const {
    const Slot& s = slot(i);
    return s.role + " expression " + quoted(s.text) + ": no value for " + plural(m.count, "row") +
           (m.first_where.empty() ? "" : ", the first at " + m.first_where) + " (" +
           std::string(missing_reason(m.first_why)) + ")";
  }

  // What every reading does once the rows are in: the warnings, and the numbers.
  bool finish(RowsRead& total, bool ordered, const NumbersCallbacks& callbacks, bool strict,
              GraphNumbers& numbers, DataProblem& problem) const;

  // The expressions compiled for a thread that reads chunks, once it reads its first.
  struct ChunkEvaluator {
    Evaluator e;
    bool compiled = false;
  };

  // Reads the rows of a chunk (from the source rows makes, whose first row is the chunk's)
  // into c with the thread's evaluator: the points kept when points is set. Nothing is
  // thrown: a failed allocation, in rows too, is noted in c.
  void read_chunk(ChunkRead& c, ChunkEvaluator& ce, bool points, bool strict,
                  const std::function<TableSource*()>& rows) const;

  // Merges a chunk's rows after the ones before it into total, its points handed out;
  // false with the problem it met. A failed allocation on the chunk's thread is thrown here.
  bool merge_chunk(ChunkRead& c, RowsRead& total, TableSource& source,
                   const NumbersCallbacks& callbacks, DataProblem& problem) const;

  // Reads the rows in chunks, each parsed by one of the reading's threads, into total.
  // False with the problem when the data cannot be read or strict refuses it; started is
  // false (and nothing read) when no thread could be started. An allocation that fails on
  // a thread is thrown again here, once the chunks before it are merged.
  bool read_in_chunks(TableSource& source, CsvReader& reader, const NumbersCallbacks& callbacks,
                      bool strict, const Reading& reading, RowsRead& total, DataProblem& problem,
                      bool& started) const;
  // read_in_chunks for a file, whose rows from offset start to file_end each thread reads
  // by itself, range by range.
  bool read_file_ranges(TableSource& source, CsvReader& reader, int fd, std::uint64_t start,
                        std::uint64_t file_end, const NumbersCallbacks& callbacks, bool strict,
                        const Reading& reading, RowsRead& total, DataProblem& problem,
                        bool& started) const;
};

void GraphComputation::State::read_chunk(ChunkRead& c, ChunkEvaluator& ce, bool points, bool strict,
                                         const std::function<TableSource*()>& rows) const {
  const std::size_t width = y.size();
  try {
    if (!ce.compiled) compile(ce.e);
    ce.compiled = true;
    std::function<void(const Point&)> on_point;
    if (points) {
      c.points.width = width;
      on_point = [&c, width](const Point& p) {
        c.points.xs.push_back(p.x);
        for (std::size_t i = 0; i < width; ++i)
          c.points.ys.push_back(i < p.y.size() ? p.y[i] : std::nullopt);
        c.points.rows.push_back(c.rows.rows);
        c.points.x_is_date.push_back(p.x_is_date ? 1 : 0);
        c.points.dates.push_back(p.date);
      };
    }
    c.rows = start_rows(std::move(on_point));
    c.ok = read(*rows(), ce.e, c.rows, strict, c.problem);
  } catch (const std::bad_alloc&) {
    c.ok = false;
    c.out_of_memory = true;
  }
}

bool GraphComputation::State::merge_chunk(ChunkRead& c, RowsRead& total, TableSource& source,
                                          const NumbersCallbacks& callbacks,
                                          DataProblem& problem) const {
  if (c.out_of_memory) throw std::bad_alloc();
  if (!c.rows.accumulator) {
    // Never parsed: a chunk before it failed, or its bytes could not be read.
    if (c.ok) return true;
    problem = c.problem;
    return false;
  }
  const ChunkPoints& points = c.points;
  const std::size_t width = points.width;
  for (std::size_t j = 0; j < points.xs.size(); ++j) {
    callbacks.point(Point{
        points.xs[j], std::span<const std::optional<double>>(points.ys.data() + j * width, width),
        total.rows + points.rows[j], points.x_is_date[j] != 0, points.dates[j]});
  }
  merge(total, c.rows);
  source.rows_read_elsewhere(total.rows);
  // A chunk stops at its first problem, so the rows merged come before it: the limit
  // passed in them stops the reading first, as it would in one pass.
  if (too_many_in(*total.accumulator)) {
    problem = {DataProblem::kForm, too_many()};
    return false;
  }
  if (c.ok) return true;
  problem = c.problem;
  return false;
}

// Each worker takes the next range of the file, reads it into its own block and follows
// its quotes; once the ranges before it are followed, which tells where its rows start and
// their line, it parses them in place. Their results are merged here in order.
bool GraphComputation::State::read_file_ranges(TableSource& source, CsvReader& reader, int fd,
                                               std::uint64_t start, std::uint64_t file_end,
                                               const NumbersCallbacks& callbacks, bool strict,
                                               const Reading& reading, RowsRead& total,
                                               DataProblem& problem, bool& started) const {
  struct Work {
    std::uint64_t from = 0, to = 0;
    CsvRange range;
    bool read = false;
    std::string error;
    RangePlace place;  // once placed
    ChunkRead chunk;
  };
  const std::uint64_t chunk = std::max<std::size_t>(reading.chunk_size, 1);
  const std::uint64_t threads = std::max(reading.threads, 1u);
  // The bytes read past a range with it, where its last row most likely ends.
  const std::size_t slack = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, 64 << 10));
  // A range's size when left bytes are left: chunk, and less toward the end (down to slack),
  // so that the threads finish about together.
  auto range_size = [&](std::uint64_t left) {
    return std::min({left, chunk, std::max<std::uint64_t>(left / (2 * threads), slack)});
  };
  const char separator = reader.separator();
  const Deadline deadline = source.deadline();
  // Under the pipeline's lock: where the next range to take starts, and the place of the
  // first range not placed.
  std::uint64_t next_from = start;
  RangePlace next_place{QuoteState::kFieldStart, true, reader.next_line()};
  // The ranges placed in which a row starts: a worker is wanted for each, up to the file's
  // ranges, so a table of one long row takes one.
  std::uint64_t starting_rows = 0;
  const std::uint64_t ranges = (file_end - start + chunk - 1) / chunk;
  // A worker's evaluator, and its block, which goes on from one of its ranges to the next.
  struct Worker {
    ChunkEvaluator ce;
    std::unique_ptr<char[]> block;
    std::size_t capacity = 0;
  };
  using Pipeline = OrderedPipeline<Work, Worker>;
  Pipeline::Stages stages;
  stages.take = [&](Work& w) {
    if (next_from == file_end) return false;
    w.from = next_from;
    w.to = w.from + range_size(file_end - w.from);
    next_from = w.to;
    return true;
  };
  stages.scan = [&](Work& w, Worker& worker) {
    try {
      w.read =
          w.range.read(fd, w.from, w.to, slack, separator, worker.block, worker.capacity, w.error);
    } catch (const std::bad_alloc&) {
      w.chunk.out_of_memory = true;
    }
  };
  stages.place = [&](Work& w) {
    w.place = next_place;
    const Followed& f = w.range.scan().from[static_cast<int>(w.place.state)];
    if (w.place.row_start || f.first_row_end != std::string_view::npos) ++starting_rows;
    next_place = place_after(next_place, w.range.scan(), w.range.size());
  };
  stages.process = [&](Work& w, Worker& worker, bool stop) {
    std::uint64_t rows_from = 0, rows_to = 0;
    long line = 0;
    if (!w.read || !w.range.rows(w.place, rows_from, rows_to, line, w.error)) {
      if (!w.chunk.out_of_memory) {
        w.chunk.ok = false;
        w.chunk.problem = {DataProblem::kData, w.error};
      }
      return;
    }
    if (stop || rows_from >= rows_to) return;
    std::size_t held = w.range.held_from(rows_from, rows_to);
    std::size_t at = static_cast<std::size_t>(rows_from - w.from);
    std::unique_ptr<TableSource> rows;
    CsvReader* rows_reader = nullptr;
    read_chunk(w.chunk, worker.ce, static_cast<bool>(callbacks.point), strict, [&] {
      auto csv = std::make_unique<CsvSource>(
          std::make_unique<FileRangeInput>(fd, rows_from + held, rows_to), separator, -1, 16);
      CsvReader* r = csv->csv_reader();
      r->adopt_block(std::move(worker.block), worker.capacity, at, at + held);
      r->start_rows(reader.header(), line);
      rows = with_deadline(std::move(csv), deadline);
      rows_reader = r;  // alive as long as rows
      return rows.get();
    });
    // The block goes on to the next range, unless it grew for a long row (or went with a
    // reader that could not be made).
    if (rows_reader != nullptr) worker.block = rows_reader->take_block(worker.capacity);
    if (!worker.block || worker.capacity > 2 * (chunk + slack)) {
      worker.block.reset();
      worker.capacity = 0;
    }
  };
  stages.merge = [&](Work& w) { return merge_chunk(w.chunk, total, source, callbacks, problem); };
  stages.wanted = [&](std::size_t) { return std::min(ranges, starting_rows + 1); };
  started = true;
  if (file_end <= start) return true;
  return Pipeline::run(stages, threads, started);
}
// The chunks are cut by this thread, which reads the input in order, and parsed by the
// workers; their results are merged here in the chunks' order. A worker counts its chunk's
// lines first; the counts of the chunks before it tell the line its chunk starts on.
bool GraphComputation::State::read_in_chunks(TableSource& source, CsvReader& reader,
                                             const NumbersCallbacks& callbacks, bool strict,
                                             const Reading& reading, RowsRead& total,
                                             DataProblem& problem, bool& started) const {
  // A file is read by the threads themselves, range by range, from the rows the reader
  // has not parsed yet on.
  int fd = -1;
  std::uint64_t offset = 0;
  struct stat st;
  if (reader.input().file_position(fd, offset) && fstat(fd, &st) == 0 &&
      offset >= reader.unparsed().size()) {
    return read_file_ranges(source, reader, fd, offset - reader.unparsed().size(),
                            static_cast<std::uint64_t>(st.st_size), callbacks, strict, reading,
                            total, problem, started);
  }
  struct Work {
    CsvChunk chunk;
    long lines = 0;  // the chunk's line feeds
    long line = 0;   // the line it starts on, once placed
    ChunkRead read;
  };
  struct Worker {
    ChunkEvaluator ce;
  };
  using Pipeline = OrderedPipeline<Work, Worker>;
  CsvChunker chunker(reader.input(), reader.separator(), reader.unparsed(), reader.input_ended(),
                     reading.chunk_size);
  // The chunks are read here rather than through source.next(), and stop at the source's
  // deadline as it would.
  const Deadline deadline = source.deadline();
  // Chunks' bytes parsed, kept for the chunks cut next: the memory is used again rather
  // than given back and taken anew.
  std::mutex spare_mutex;
  std::vector<std::string> spare;
  long next_line = reader.next_line();  // under the pipeline's lock
  std::string error;

  Pipeline::Stages stages;
  stages.taken_by_caller = true;
  stages.take = [&](Work& w) {
    {
      std::lock_guard lock(spare_mutex);
      if (!spare.empty()) {
        w.chunk.bytes = std::move(spare.back());
        spare.pop_back();
      }
    }
    return chunker.next(w.chunk, error);
  };
  stages.scan = [&](Work& w, Worker&) { w.lines = count_line_feeds(w.chunk.bytes); };
  stages.place = [&](Work& w) {
    w.line = next_line;
    next_line += w.lines;
  };
  stages.process = [&](Work& w, Worker& worker, bool stop) {
    if (!stop) {
      std::unique_ptr<TableSource> rows;
      read_chunk(w.read, worker.ce, static_cast<bool>(callbacks.point), strict, [&] {
        // The reader takes the chunk in small blocks: a block per thread counts in the
        // memory.
        std::size_t block = std::min<std::size_t>(w.chunk.bytes.size() + 1, 64 << 10);
        auto csv = std::make_unique<CsvSource>(std::make_unique<StringInput>(w.chunk.bytes),
                                               reader.separator(), -1, block);
        csv->start_rows(reader.header(), w.line);
        rows = with_deadline(std::move(csv), deadline);
        return rows.get();
      });
    }
    w.chunk.bytes.clear();
    std::lock_guard lock(spare_mutex);
    try {
      spare.push_back(std::move(w.chunk.bytes));
    } catch (const std::bad_alloc&) {
      // The bytes' memory is given back rather than kept.
    }
  };
  stages.merge = [&](Work& w) { return merge_chunk(w.read, total, source, callbacks, problem); };
  // A worker for each chunk in flight: a table of one chunk takes one thread.
  stages.wanted = [](std::size_t in_flight) { return in_flight; };
  if (!Pipeline::run(stages, reading.threads, started)) return false;
  if (!started) return false;
  if (!error.empty()) {
    problem = {DataProblem::kData, error};
    return false;
  }
  return true;
}

GraphComputation::GraphComputation() = default;
GraphComputation::~GraphComputation() = default;

bool GraphComputation::compile(const GraphRequest& request, const std::vector<std::string>& columns,
                               DataProblem& problem) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  numbers_ = GraphNumbers{};
  numbers_.kind = request.kind;
  numbers_.type_name = request.type_name;
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    problem = {DataProblem::kForm, lacks};
    return false;
  }
  s.accumulation = accumulation_of(request.kind);
  s.columns_in_table = columns;
  // A pie has one series, its size, and may explode slices.
  bool pie = s.accumulation == Accumulation::kSlices;

  auto prepare = [&](Slot& slot, Expression& expression, const ExpressionSlot& given, bool is_x) {
    slot.role = given.role;
    slot.text = given.text;
    std::string message;
    if (!compile_slot(request, given, is_x, columns, expression, message)) {
      problem = {DataProblem::kForm, message};
      return false;
    }
    for (int c : expression.columns()) {
      if (std::find(s.columns.begin(), s.columns.end(), c) == s.columns.end()) {
        s.columns.push_back(c);
      }
    }
    return true;
  };
  Evaluator& e = s.evaluator;
  s.has_x = !request.x.text.empty();
  if (s.has_x && !prepare(s.x, e.x, request.x, true)) return false;
  std::size_t series = pie ? 1 : request.y.size();
  s.y.resize(series);
  e.y.resize(series);
  // Each series' terms: its aggregates, or the sum of its values.
  auto plan = [&](Expression& expression) {
    SeriesPlan p;
    if (expression.has_aggregates()) {
      p.terms.clear();
      for (std::size_t k = 0; k < expression.aggregate_count(); ++k)
        p.terms.push_back(expression.aggregate_op(k));
      p.combine = &expression;
    }
    s.term_first.push_back(s.terms);
    s.terms += p.terms.size();
    s.plans.push_back(std::move(p));
  };
  for (std::size_t i = 0; i < series; ++i) {
    if (!prepare(s.y[i], e.y[i], request.y[i], false)) return false;
    if (!pie) numbers_.series.push_back(request.y[i].text);
    plan(e.y[i]);
  }
  s.has_explode = pie && !request.explode.text.empty();
  if (s.has_explode && !prepare(s.explode, e.explode, request.explode, false)) return false;
  if (s.has_explode && e.explode.has_aggregates()) plan(e.explode);

  s.max_categories = request.max_categories;
  e.cells.assign(columns.size(), Value{});
  e.y_values.assign(s.terms, std::nullopt);
  return true;
}

bool GraphComputation::run(TableSource& source, const NumbersCallbacks& callbacks, bool strict,
                           DataProblem& problem, const Reading& reading) {
  State& s = *state_;
  for (int c : s.columns) {
    if (std::string why = source.unreadable(c); !why.empty()) {
      problem = {DataProblem::kData,
                 "column " + source.columns()[static_cast<std::size_t>(c)] + ": " + why};
      return false;
    }
  }
  RowsRead total;
  CsvReader* reader = source.csv_reader();
  bool in_chunks = reading.threads > 1 && s.has_x && reader != nullptr;
  if (in_chunks) {
    total = s.start_rows({});
    bool started = false;
    bool read =
        s.read_in_chunks(source, *reader, callbacks, strict, reading, total, problem, started);
    if (started && !read) return false;
    // Without a thread to read the chunks the rows are read in one pass.
    in_chunks = started;
  }
  if (!in_chunks) {
    std::function<void(const Point&)> on_point;
    if (callbacks.point) {
      on_point = [&](const Point& p) {
        Point numbered = p;
        numbered.row = total.rows;
        callbacks.point(numbered);
      };
    }
    total = s.start_rows(std::move(on_point));
    if (!s.read(source, s.evaluator, total, strict, problem)) return false;
  }

  return s.finish(total, source.ordered(), callbacks, strict, numbers_, problem);
}

bool GraphComputation::State::finish(RowsRead& total, bool ordered,
                                     const NumbersCallbacks& callbacks, bool strict,
                                     GraphNumbers& numbers, DataProblem& problem) const {
  const State& s = *this;
  if (strict) {
    // Rows added up elsewhere: what reading them would have stopped at.
    for (std::size_t i = 0; i < total.missing.size(); ++i) {
      if (total.missing[i].count == 0) continue;
      problem = {DataProblem::kForm, missing_message(i, total.missing[i])};
      return false;
    }
  }
  s.warn_missing(total, callbacks.warning);
  // Every row left out by its X: the graph has nothing to show.
  const MissingCount& x_missing = total.missing[0];
  if (s.has_x && total.rows > 0 && x_missing.count == total.rows) {
    std::string message =
        "nothing to draw: every row was left out (" + plural(total.rows, "row") + ":";
    const char* separator = " ";
    for (int why = 0; why < kMissingReasons; ++why) {
      if (x_missing.by_why[why] == 0) continue;
      message += separator + std::to_string(x_missing.by_why[why]) + " " +
                 std::string(missing_reason(static_cast<Missing>(why)));
      separator = ", ";
    }
    message += ")";
    if (strict) {
      problem = {DataProblem::kForm, message};
      return false;
    }
    if (callbacks.warning) callbacks.warning(message);
  }
  std::string message;
  // A database table's rows come in no order, so neither do the categories they first
  // appear in: they are put in byte order, which any reading of the table gives alike.
  if (!ordered) total.accumulator->sort_texts();
  if (!total.accumulator->finish(numbers, strict, callbacks.warning, message)) {
    problem = {DataProblem::kForm, message};
    return false;
  }
  return true;
}

namespace {

std::uint64_t count_of(std::optional<std::string_view> field) {
  std::uint64_t n = 0;
  if (field) std::from_chars(field->data(), field->data() + field->size(), n);
  return n;
}

double number_of(std::optional<std::string_view> field) {
  double n = 0;
  if (field && !text_to_number(*field, n)) {
    // A whole sum beyond the range of a double: its sign's infinity, which makes it a gap.
    n = field->starts_with('-') ? -HUGE_VAL : HUGE_VAL;
  }
  return n;
}

// A group's rows, kept until every group is in.
struct Group {
  Value::Kind kind = Value::kText;
  std::string x;
  bool exploded = false;
  bool other = false;     // a pie's: its slice goes to Other
  std::size_t cells = 0;  // its category in the cells
};

}  // namespace

bool GraphComputation::run_groups(GroupRows& rows, const GroupLayout& query, bool ordered,
                                  const NumbersCallbacks& callbacks, bool strict,
                                  DataProblem& problem, std::uint64_t& inexact) {
  State& s = *state_;
  inexact = 0;
  RowsRead total = s.start_rows({});
  // Where each expression's first missing value was: its row times 16 plus its reason, or
  // without an order its reason alone (the least).
  std::vector<std::uint64_t> first(total.missing.size(), UINT64_MAX);
  auto note = [&](std::size_t slot, std::uint64_t count, std::uint64_t where) {
    if (count == 0) return;
    MissingCount& m = total.missing[slot];
    m.count += count;
    if (where < first[slot]) {
      first[slot] = where;
      m.first_why = static_cast<Missing>(where % 16);
    }
  };
  AggregateCells cells(std::vector<ExpressionOp>(query.terms));
  bool unread = false;  // some term cannot be given by the query's aggregates
  std::vector<Group> groups;
  const std::size_t slots = query.series + (query.explode_by_rows || query.explode_by_terms);
  std::string error;
  for (;;) {
    TableSource::Status status = rows.next(error);
    if (status == TableSource::kEnd) break;
    if (status == TableSource::kError) {
      problem = {DataProblem::kData, error};
      return false;
    }
    int at = GroupLayout::kFixedColumns;
    std::uint64_t kind = count_of(rows.field(0)), n = count_of(rows.field(3));
    std::uint64_t first_row = count_of(rows.field(4));
    total.rows += n;
    inexact += count_of(rows.field(5));
    if (kind == 0) {
      std::uint64_t why = count_of(rows.field(2));
      if (why >= static_cast<std::uint64_t>(kMissingReasons) ||
          is_deliberate_gap(static_cast<Missing>(why)))
        continue;
      note(0, n, ordered ? first_row * 16 + why : why);
      total.missing[0].by_why[why] += n;
      continue;
    }
    for (std::size_t i = 0; i < slots; ++i, at += 2) {
      std::uint64_t where = count_of(rows.field(at + 1));
      note(i + 1, count_of(rows.field(at)), where);
    }
    Group g;
    g.kind = kind == 1 ? Value::kText : kind == 2 ? Value::kNumber : Value::kLogical;
    g.x = std::string(rows.field(1).value_or(""));
    g.cells = groups.size();
    cells.add_category();
    for (std::size_t t = 0; t < query.terms.size(); ++t) {
      std::uint64_t count = count_of(rows.field(at++));
      Sum sum;
      double extreme = 0, upper = 0;
      switch (term_keeps(query.terms[t])) {
        case TermKeeps::kSum:
        case TermKeeps::kMean:
          sum.add(number_of(rows.field(at++)));
          sum.add(std::ldexp(number_of(rows.field(at++)), 64));
          sum.add(number_of(rows.field(at++)));
          break;
        case TermKeeps::kLeast:
        case TermKeeps::kGreatest:
          extreme = number_of(rows.field(at++));
          break;
        case TermKeeps::kValues:
          extreme = number_of(rows.field(at++));
          upper = number_of(rows.field(at++));
          break;
        case TermKeeps::kCount:
        case TermKeeps::kNone:
          break;
      }
      // A term that is no aggregate cannot be given: every row is to be read.
      if (!cells.add_aggregate(g.cells, t, count, sum, extreme, upper)) unread = true;
    }
    if (query.slices) {
      g.other = rows.field(at + 1).value_or("f") == "t";
      g.exploded = rows.field(at + 2).value_or("f") == "t";
    }
    groups.push_back(std::move(g));
  }
  if (unread) inexact = std::max<std::uint64_t>(total.rows, 1);
  if (inexact > 0) return false;
  // The groups come in the graph's order, Other and explode decided.
  Accumulator& a = *total.accumulator;
  for (const Group& g : groups) {
    Value x = g.kind == Value::kText      ? Value::of_text(g.x)
              : g.kind == Value::kLogical ? Value::of_logical(g.x == "t")
                                          : field_value(g.x);
    a.add_group(x, cells, g.cells, {g.exploded, g.other});
    if (s.too_many_in(a)) {
      problem = {DataProblem::kForm, s.too_many()};
      return false;
    }
  }
  return s.finish(total, true, callbacks, strict, numbers_, problem);
}

bool compute_graph_numbers(const GraphRequest& request, TableSource& source,
                           const NumbersCallbacks& callbacks, bool strict, GraphNumbers& numbers,
                           DataProblem& problem, const Reading& reading) {
  GraphComputation computation;
  if (!computation.compile(request, source.columns(), problem)) return false;
  if (!computation.run(source, callbacks, strict, problem, reading)) return false;
  numbers = computation.numbers();
  return true;
}

}  // namespace data
