// One ordered pipeline for reading a table on several threads: items (chunks of a stream,
// ranges of a file) are taken in order, each is scanned on a worker thread, placed in
// order once the items before it are (where its rows start), processed on its thread,
// and merged in order on the caller's thread, so that what comes out does not depend on
// the number of threads or on their timing. At most two items per worker are in flight,
// so the memory held does not grow with the table.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace data {

// Work is what an item holds from its taking to its merge; Worker, what a worker thread
// keeps from one item to the next (its evaluator, its block), made by each worker.
template <class Work, class Worker>
class OrderedPipeline {
 public:
  struct Stages {
    // Takes the next item into the work; false when there is none. On the caller's thread
    // when taken_by_caller (it may read the input there), else on a worker, one at a time
    // under the pipeline's lock (it must be quick).
    std::function<bool(Work&)> take;
    bool taken_by_caller = false;
    // On a worker: what an item needs before it can be placed (its bytes read, its lines
    // counted).
    std::function<void(Work&, Worker&)> scan;
    // In order, under the pipeline's lock: what the items before it tell the item (the
    // line or the quote state its bytes start in).
    std::function<void(Work&)> place;
    // On a worker, once placed: the item's work; stopping when the pipeline is ending.
    std::function<void(Work&, Worker&, bool stopping)> process;
    // In order, on the caller's thread: false stops the pipeline.
    std::function<bool(Work&)> merge;
    // Under the pipeline's lock: how many workers the items could keep busy, given how many
    // are taken and not yet merged.
    std::function<std::size_t(std::size_t in_flight)> wanted;
  };

  // Runs the items through the stages with up to threads workers, started as wanted says
  // (each worker's stack takes memory). False when a merge returns false; started is
  // false, and nothing taken, when no worker could be started. An allocation that fails
  // under the pipeline, on the caller's thread or a worker's, is thrown again here; the
  // items merged before it are merged in order.
  static bool run(const Stages& stages, std::size_t threads, bool& started) {
    OrderedPipeline p(stages, threads);
    return p.go(started);
  }

 private:
  struct Item {
    Work work;
    bool scanned = false;
    bool placed = false;
    bool done = false;
  };

  OrderedPipeline(const Stages& stages, std::size_t threads)
      : stages_(stages), threads_(threads == 0 ? 1 : threads) {}

  ~OrderedPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ended_ = true;
      abandoned_ = true;
    }
    room_.notify_all();
    placed_cv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Under the lock: how many items may be taken and not yet merged.
  std::size_t in_flight_limit() const { return 2 * running_; }

  // Under the lock: places the items scanned, in order, from the first not placed.
  void place_scanned() {
    bool any = false;
    while (placed_ < taken_ && in_order_[placed_ - merged_]->scanned) {
      Item& item = *in_order_[placed_ - merged_];
      stages_.place(item.work);
      item.placed = true;
      ++placed_;
      any = true;
    }
    if (any) {
      placed_cv_.notify_all();
      done_.notify_all();
    }
  }

  // A worker's next item, or null when the pipeline ends.
  std::shared_ptr<Item> next_item() {
    std::unique_lock lock(mutex_);
    if (stages_.taken_by_caller) {
      room_.wait(lock, [&] { return ended_ || abandoned_ || !queued_.empty(); });
      if (abandoned_ || queued_.empty()) return nullptr;
      std::shared_ptr<Item> item = std::move(queued_.front());
      queued_.pop_front();
      return item;
    }
    room_.wait(lock, [&] {
      return stopping_ || ended_ || abandoned_ || taken_ - merged_ < in_flight_limit();
    });
    if (stopping_ || ended_ || abandoned_) return nullptr;
    std::shared_ptr<Item> item;
    try {
      item = std::make_shared<Item>();
      if (!stages_.take(item->work)) {
        ended_ = true;
        room_.notify_all();
        done_.notify_all();
        return nullptr;
      }
      in_order_.push_back(item);
    } catch (const std::bad_alloc&) {
      // The item is taken by no one: the reading cannot go on.
      stopping_ = true;
      room_.notify_all();
      done_.notify_all();
      return nullptr;
    }
    ++taken_;
    return item;
  }

  // A worker's loop. An allocation that fails on it (its Worker, a stage, a placing) ends
  // the pipeline: no item is taken or placed any more, the item it held is never done, and
  // the caller throws again at the first item not done.
  void work() {
    try {
      work_items();
    } catch (const std::bad_alloc&) {
      {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
      }
      room_.notify_all();
      placed_cv_.notify_all();
      done_.notify_all();
    }
  }

  void work_items() {
    Worker worker;
    while (std::shared_ptr<Item> item = next_item()) {
      stages_.scan(item->work, worker);
      bool stop;
      {
        std::unique_lock lock(mutex_);
        item->scanned = true;
        place_scanned();
        placed_cv_.wait(lock, [&] { return item->placed || abandoned_; });
        if (!item->placed) return;
        stop = stopping_;
      }
      stages_.process(item->work, worker, stop);
      {
        std::lock_guard lock(mutex_);
        item->done = true;
      }
      done_.notify_all();
    }
  }

  // False when the thread could not be started: the ones running go on alone.
  bool start_worker() {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      std::lock_guard lock(mutex_);
      most_workers_ = running_;
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      ++running_;
    }
    room_.notify_all();
    return true;
  }

  // Under the lock: whether another worker is wanted.
  bool more_workers() const {
    return running_ < most_workers_ && running_ < stages_.wanted(taken_ - merged_);
  }

  // Merges the first item in flight once done (waiting for it with wait); false when a
  // merge stops the pipeline, with none set when there was nothing to merge.
  bool merge_first(bool wait, bool& none) {
    std::shared_ptr<Item> item;
    {
      std::unique_lock lock(mutex_);
      none = in_order_.empty();
      if (none) return true;
      if (wait) done_.wait(lock, [&] { return abandoned_ || in_order_.front()->done; });
      if (!in_order_.front()->done && abandoned_) throw std::bad_alloc();
      if (!in_order_.front()->done) {
        none = true;
        return true;
      }
      item = std::move(in_order_.front());
      in_order_.pop_front();
      ++merged_;
    }
    room_.notify_all();
    return stages_.merge(item->work);
  }

  bool go(bool& started) {
    {
      std::lock_guard lock(mutex_);
      most_workers_ = threads_;
    }
    started = start_worker();
    if (!started) return false;
    if (stages_.taken_by_caller) return go_taking();
    for (;;) {
      std::shared_ptr<Item> item;
      {
        std::unique_lock lock(mutex_);
        auto all_merged = [&] { return ended_ && in_order_.empty(); };
        done_.wait(lock, [&] {
          return stopping_ || abandoned_ || more_workers() || all_merged() ||
                 (!in_order_.empty() && in_order_.front()->done);
        });
        if (!stopping_ && !abandoned_ && more_workers()) {
          lock.unlock();
          start_worker();
          continue;
        }
        if (!stopping_ && all_merged()) return true;
        if (in_order_.empty() || !in_order_.front()->done) throw std::bad_alloc();
      }
      bool none = false;
      if (!merge_first(false, none)) return false;
    }
  }

  // The caller takes the items itself, starting workers as they are wanted and merging
  // those done, and waits for the first when as many are in flight as the workers may hold.
  bool go_taking() {
    bool none = false;
    for (;;) {
      auto item = std::make_shared<Item>();
      if (!stages_.take(item->work)) break;
      {
        std::lock_guard lock(mutex_);
        in_order_.push_back(item);
        queued_.push_back(std::move(item));
        ++taken_;
      }
      bool more;
      {
        std::lock_guard lock(mutex_);
        more = more_workers();
      }
      if (more) start_worker();
      room_.notify_one();
      for (;;) {
        bool full;
        {
          std::lock_guard lock(mutex_);
          full = in_order_.size() >= in_flight_limit();
        }
        if (!merge_first(full, none)) return false;
        if (none) break;
      }
    }
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    room_.notify_all();
    for (;;) {
      if (!merge_first(true, none)) return false;
      if (none) return true;
    }
  }

  const Stages& stages_;
  const std::size_t threads_;
  std::vector<std::thread> workers_;  // started and joined by the caller's thread
  std::mutex mutex_;
  std::size_t most_workers_ = 0;  // under the mutex
  std::size_t running_ = 0;       // workers started, under the mutex
  std::condition_variable room_, placed_cv_, done_;
  // Under the mutex: the items taken and not yet merged, in order; those a worker has yet
  // to pick up (when the caller takes them); how many were taken, merged and placed.
  std::deque<std::shared_ptr<Item>> in_order_;
  std::deque<std::shared_ptr<Item>> queued_;
  std::size_t taken_ = 0, merged_ = 0, placed_ = 0;
  bool ended_ = false;     // no item is left to take, or the pipeline is ending
  bool stopping_ = false;  // the items in flight are not processed
  // A worker's allocation failed, or the pipeline is ending: an item not yet placed never
  // will be.
  bool abandoned_ = false;
};

}  // namespace data
