// The per-type computations over the rows of a table: the expressions evaluated row by
// row, their missing values counted, and their values handed to the kind's accumulator.
#include "data/graph_numbers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "data/accumulator.h"
#include "data/csv_chunks.h"
#include "data/csv_source.h"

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
};

}  // namespace

// The expressions compiled for one reader of rows: evaluating them uses their own scratch
// space, so each thread has its own.
struct GraphComputation::Evaluator {
  Expression x;
  std::vector<Expression> y;
  Expression explode;
  std::vector<Value> cells;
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

  // Each slot in the order of RowsRead::missing.
  const Slot& slot(std::size_t i) const { return i == 0 ? x : i <= y.size() ? y[i - 1] : explode; }

  RowsRead start_rows(std::function<void(const Point&)> on_point) const {
    RowsRead r;
    r.missing.resize(y.size() + 2);
    std::vector<std::string> names;
    for (const Slot& slot : y) names.push_back(slot.role + " expression " + quoted(slot.text));
    r.accumulator =
        make_accumulator(accumulation, y.size(), has_x, std::move(on_point), std::move(names));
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
    e.y_values.assign(y.size(), std::nullopt);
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
        if (!note_missing(r, 0, xv, source, strict, problem)) return false;
        continue;
      }
      for (std::size_t i = 0; i < y.size(); ++i) {
        Value v = value_number(e.y[i].evaluate(cells));
        if (v.kind == Value::kMissing) {
          if (!note_missing(r, i + 1, v, source, strict, problem)) return false;
          e.y_values[i].reset();
        } else {
          e.y_values[i] = v.number;
        }
      }
      bool exploded = false;
      if (has_explode) {
        Value v = e.explode.evaluate(cells);
        if (v.kind == Value::kMissing) {
          if (!note_missing(r, y.size() + 1, v, source, strict, problem)) return false;
        } else {
          exploded = value_truth(v);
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
      const Slot& s = slot(i);
      std::string message = s.role + " expression " + quoted(s.text) + ": no value for " +
                            plural(m.count, "row") + ", the first at " + m.first_where + " (" +
                            std::string(missing_reason(m.first_why)) + ")";
      if (i == 0) message += m.count == 1 ? "; that row is left out" : "; those rows are left out";
      warn(message);
    }
  }

  // Reads the rows in chunks, each parsed by one of the reading's threads, into total.
  // False with the problem when the data cannot be read or strict refuses it; started is
  // false (and nothing read) when no thread could be started. An allocation that fails on
  // a thread is thrown again here, once the chunks before it are merged.
  bool read_in_chunks(TableSource& source, CsvReader& reader, const NumbersCallbacks& callbacks,
                      bool strict, const Reading& reading, RowsRead& total, DataProblem& problem,
                      bool& started) const;
};

// The chunks are cut by this thread, which reads the input in order, and parsed by the
// workers; their results are merged here in the chunks' order, at most a few per worker
// in flight, so the memory held does not grow with the input. A worker counts its chunk's
// lines first, then waits for the counts of the chunks before it, which tell the line its
// chunk starts on (chunks are taken in order, so those are being counted already).
bool GraphComputation::State::read_in_chunks(TableSource& source, CsvReader& reader,
                                             const NumbersCallbacks& callbacks, bool strict,
                                             const Reading& reading, RowsRead& total,
                                             DataProblem& problem, bool& started) const {
  struct Work {
    CsvChunk chunk;
    long lines = -1;  // the chunk's line feeds, once counted (under the mutex)
    long line = 0;    // the line it starts on, once known (under the mutex)
    RowsRead rows;
    ChunkPoints points;
    bool ok = true;
    bool out_of_memory = false;  // an allocation failed on the way
    DataProblem problem;
    bool done = false;  // under the mutex
  };
  CsvChunker chunker(reader.input(), reader.separator(), reader.unparsed(), reader.input_ended(),
                     reading.chunk_size);
  const std::size_t width = y.size();
  // The chunks are read here rather than through source.next(), and stop at the source's
  // deadline as it would.
  const Deadline deadline = source.deadline();
  std::mutex mutex;
  std::condition_variable work_ready, work_done;
  std::deque<std::shared_ptr<Work>> waiting;  // for a worker, under the mutex
  // Chunks' bytes parsed, kept for the chunks cut next (under the mutex): the memory is
  // used again rather than given back and taken anew.
  std::vector<std::string> spare;
  bool closing = false, stopping = false;  // under the mutex
  // Chunks cut whose first line is not known yet, in order, and the line after the ones
  // known (under the mutex).
  std::deque<std::shared_ptr<Work>> unplaced;
  long next_line = reader.next_line();
  std::condition_variable placed;

  auto parse = [&](Work& w, Evaluator& e) {
    std::function<void(const Point&)> on_point;
    if (callbacks.point) {
      w.points.width = width;
      on_point = [&w, width](const Point& p) {
        w.points.xs.push_back(p.x);
        for (std::size_t i = 0; i < width; ++i)
          w.points.ys.push_back(i < p.y.size() ? p.y[i] : std::nullopt);
        w.points.rows.push_back(w.rows.rows);
      };
    }
    w.rows = start_rows(std::move(on_point));
    // The reader takes the chunk in small blocks: a block per thread counts in the memory.
    std::size_t block = std::min<std::size_t>(w.chunk.bytes.size() + 1, 64 << 10);
    auto rows = std::make_unique<CsvSource>(std::make_unique<StringInput>(w.chunk.bytes),
                                            reader.separator(), -1, block);
    rows->start_rows(reader.header(), w.line);
    std::unique_ptr<TableSource> limited = with_deadline(std::move(rows), deadline);
    w.ok = read(*limited, e, w.rows, strict, w.problem);
  };
  auto work = [&] {
    Evaluator e;
    bool compiled = false;
    for (;;) {
      std::shared_ptr<Work> w;
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return closing || !waiting.empty(); });
        if (waiting.empty()) return;
        w = std::move(waiting.front());
        waiting.pop_front();
        if (stopping) w->ok = false;
      }
      long lines = count_line_feeds(w->chunk.bytes);
      {
        std::unique_lock lock(mutex);
        w->lines = lines;
        bool any = false;
        while (!unplaced.empty() && unplaced.front()->lines >= 0) {
          unplaced.front()->line = next_line;
          next_line += unplaced.front()->lines;
          unplaced.pop_front();
          any = true;
        }
        if (any) placed.notify_all();
        placed.wait(lock, [&] { return w->line > 0; });
      }
      if (w->ok) {
        // Nothing may be thrown out of a thread: a failed allocation goes with the chunk.
        try {
          if (!compiled) compile(e);
          compiled = true;
          parse(*w, e);
        } catch (const std::bad_alloc&) {
          w->ok = false;
          w->out_of_memory = true;
        }
      }
      w->chunk.bytes.clear();
      {
        std::lock_guard lock(mutex);
        try {
          spare.push_back(std::move(w->chunk.bytes));
        } catch (const std::bad_alloc&) {
          // The bytes' memory is given back rather than kept.
        }
        w->done = true;
      }
      work_done.notify_all();
    }
  };
  std::vector<std::thread> workers;
  auto finish_workers = [&](bool stop) {
    {
      std::lock_guard lock(mutex);
      closing = true;
      stopping = stopping || stop;
    }
    work_ready.notify_all();
    for (std::thread& t : workers) t.join();
    workers.clear();
  };
  struct Joined {
    std::function<void()> join;
    ~Joined() { join(); }
  } joined{[&] { finish_workers(true); }};
  // A worker is started for each chunk in flight, up to the reading's threads: a table of
  // one chunk takes one thread, and each thread's stack takes memory. False when the
  // thread could not be started.
  auto start_worker = [&] {
    try {
      workers.emplace_back(work);
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  };
  // Without a first worker nothing is read here, and the rows are read in one pass.
  started = start_worker();
  if (!started) return false;
  bool more_workers = true;

  std::deque<std::shared_ptr<Work>> in_order;  // cut and not yet merged
  // The first chunk cut when it is done (or, with wait, once it is).
  auto done_first = [&](bool wait) -> std::shared_ptr<Work> {
    if (in_order.empty()) return nullptr;
    std::unique_lock lock(mutex);
    if (wait) work_done.wait(lock, [&] { return in_order.front()->done; });
    if (!in_order.front()->done) return nullptr;
    std::shared_ptr<Work> w = std::move(in_order.front());
    in_order.pop_front();
    return w;
  };
  // Merges a chunk's rows after the ones before it; false with the problem it met.
  auto merge_chunk = [&](Work& w) {
    if (w.out_of_memory) throw std::bad_alloc();
    if (!w.rows.accumulator) return true;  // never parsed: a chunk before it failed
    const ChunkPoints& points = w.points;
    for (std::size_t j = 0; j < points.xs.size(); ++j) {
      callbacks.point(Point{
          points.xs[j], std::span<const std::optional<double>>(points.ys.data() + j * width, width),
          total.rows + points.rows[j]});
    }
    merge(total, w.rows);
    source.rows_read_elsewhere(total.rows);
    // A chunk stops at its first problem, so the rows merged come before it: the limit
    // passed in them stops the reading first, as it would in one pass.
    if (too_many_in(*total.accumulator)) {
      problem = {DataProblem::kForm, too_many()};
      return false;
    }
    if (w.ok) return true;
    problem = w.problem;
    return false;
  };
  std::string error;
  for (;;) {
    auto w = std::make_shared<Work>();
    {
      std::lock_guard lock(mutex);
      if (!spare.empty()) {
        w->chunk.bytes = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!chunker.next(w->chunk, error)) break;
    in_order.push_back(w);
    {
      std::lock_guard lock(mutex);
      unplaced.push_back(w);
      waiting.push_back(std::move(w));
    }
    if (more_workers && workers.size() < reading.threads && workers.size() < in_order.size()) {
      more_workers = start_worker();
    }
    work_ready.notify_one();
    // At most a few chunks in flight per worker.
    while (std::shared_ptr<Work> done = done_first(in_order.size() >= 2 * workers.size())) {
      if (!merge_chunk(*done)) return false;
    }
  }
  while (std::shared_ptr<Work> done = done_first(true)) {
    if (!merge_chunk(*done)) return false;
  }
  if (!error.empty()) {
    problem = {DataProblem::kData, error};
    return false;
  }
  return true;
}

Accumulation accumulation_of(GraphKind kind) {
  switch (kind) {
    case GraphKind::kPie:
      return Accumulation::kSlices;
    case GraphKind::kScatter:
      return Accumulation::kPoints;
    case GraphKind::kRegression:
      return Accumulation::kPointsAndFits;
    case GraphKind::kBar:
    case GraphKind::kLine:
    case GraphKind::kStep:
      break;
  }
  return Accumulation::kGroupedSums;
}

std::string request_lacks(const GraphRequest& request) {
  if (request.y.empty() || request.y[0].text.empty()) {
    return "has no " + (request.y.empty() ? std::string("y") : request.y[0].role) +
           " expression: nothing to draw";
  }
  return {};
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

  auto prepare = [&](Slot& slot, Expression& expression, const ExpressionSlot& given) {
    slot.role = given.role;
    slot.text = given.text;
    const std::string& text = given.text;
    ExpressionProblem p;
    if (!expression.compile(text, columns, p)) {
      problem = {DataProblem::kForm, slot.role + " expression " + quoted(text) + ", at " +
                                         std::to_string(p.position + 1) + ": " + p.message};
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
  if (s.has_x && !prepare(s.x, e.x, request.x)) return false;
  std::size_t series = pie ? 1 : request.y.size();
  s.y.resize(series);
  e.y.resize(series);
  for (std::size_t i = 0; i < series; ++i) {
    if (!prepare(s.y[i], e.y[i], request.y[i])) return false;
    if (!pie) numbers_.series.push_back(request.y[i].text);
  }
  s.has_explode = pie && !request.explode.text.empty();
  if (s.has_explode && !prepare(s.explode, e.explode, request.explode)) return false;

  s.max_categories = request.max_categories;
  e.cells.assign(columns.size(), Value{});
  e.y_values.assign(series, std::nullopt);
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
  if (!total.accumulator->finish(numbers_, strict, callbacks.warning, message)) {
    problem = {DataProblem::kForm, message};
    return false;
  }
  return true;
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
