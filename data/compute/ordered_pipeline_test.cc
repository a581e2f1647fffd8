#include "data/compute/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace data {

namespace {

struct Work {
  std::size_t index = 0;
  std::size_t place = 0;
  std::size_t square = 0;
};

struct Worker {
  std::size_t items = 0;
};

using Pipeline = OrderedPipeline<Work, Worker>;

// Items 0..count-1, each placed after the ones before it and squared on its thread, the
// later ones of every few finishing first.
struct Items {
  std::size_t count = 0;
  std::size_t taken = 0;
  std::size_t next_place = 0;
  std::size_t stop_after = SIZE_MAX;  // the merge that stops the pipeline
  std::vector<std::size_t> merged;
  std::atomic<std::size_t> processed = 0;

  Pipeline::Stages stages(bool taken_by_caller) {
    Pipeline::Stages s;
    s.taken_by_caller = taken_by_caller;
    s.take = [this](Work& w) {
      if (taken == count) return false;
      w.index = taken++;
      return true;
    };
    s.scan = [](Work& w, Worker& worker) {
      ++worker.items;
      if (w.index % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    s.place = [this](Work& w) { w.place = next_place++; };
    s.process = [this](Work& w, Worker&, bool stopping) {
      if (stopping) return;
      if (w.index % 4 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300));
      w.square = w.index * w.index;
      ++processed;
    };
    s.merge = [this](Work& w) {
      EXPECT_EQ(w.place, w.index);
      EXPECT_EQ(w.square, w.index * w.index);
      merged.push_back(w.index);
      return merged.size() != stop_after;
    };
    s.wanted = [](std::size_t in_flight) { return in_flight; };
    return s;
  }
};

TEST(OrderedPipeline, MergesEveryItemInOrderWhoeverTakesThem) {
  for (bool by_caller : {false, true}) {
    for (std::size_t threads : {1, 2, 3, 8}) {
      for (std::size_t count : {0, 1, 2, 7, 100}) {
        SCOPED_TRACE(testing::Message() << "by caller " << by_caller << ", threads " << threads
                                        << ", items " << count);
        Items r;
        r.count = count;
        Pipeline::Stages stages = r.stages(by_caller);
        bool started = false;
        EXPECT_TRUE(Pipeline::run(stages, threads, started));
        EXPECT_TRUE(started);
        ASSERT_EQ(r.merged.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(r.merged[i], i);
      }
    }
  }
}

TEST(OrderedPipeline, AMergeThatFailsStopsTheItemsAfterIt) {
  for (bool by_caller : {false, true}) {
    Items r;
    r.count = 1000;
    r.stop_after = 5;
    Pipeline::Stages stages = r.stages(by_caller);
    bool started = false;
    EXPECT_FALSE(Pipeline::run(stages, 4, started));
    EXPECT_TRUE(started);
    EXPECT_EQ(r.merged, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // At most two items per worker were in flight past the one that stopped it.
    EXPECT_LE(r.taken, 5u + 2 * 4 + 1);
  }
}

TEST(OrderedPipeline, StartsNoMoreWorkersThanTheItemsWant) {
  Items r;
  r.count = 50;
  Pipeline::Stages stages = r.stages(false);
  std::atomic<int> workers = 0;
  stages.scan = [&](Work&, Worker& worker) {
    if (worker.items++ == 0) ++workers;
  };
  stages.wanted = [](std::size_t) { return std::size_t{1}; };
  bool started = false;
  EXPECT_TRUE(Pipeline::run(stages, 8, started));
  EXPECT_EQ(workers, 1);
  EXPECT_EQ(r.merged.size(), 50u);
}

// An allocation that fails on a worker, at any stage, is thrown again on the caller's
// thread, after the items before it are merged in order, and never ends the process.
TEST(OrderedPipeline, AnAllocationThatFailsOnAWorkerIsThrownToTheCaller) {
  const std::size_t failing = 6;  // the item whose stage throws
  for (const std::string stage : {"scan", "place", "process"}) {
    for (bool by_caller : {false, true}) {
      for (std::size_t threads : {1, 4}) {
        SCOPED_TRACE(testing::Message()
                     << stage << ", by caller " << by_caller << ", threads " << threads);
        Items r;
        r.count = 100;
        Pipeline::Stages stages = r.stages(by_caller);
        // The stage, throwing on the failing item.
        auto fail_at = [failing](auto f) {
          return [f, failing](Work& w, auto&&... rest) {
            if (w.index == failing) throw std::bad_alloc();
            return f(w, rest...);
          };
        };
        if (stage == "scan") stages.scan = fail_at(stages.scan);
        if (stage == "place") stages.place = fail_at(stages.place);
        if (stage == "process") stages.process = fail_at(stages.process);
        bool started = false;
        EXPECT_THROW(Pipeline::run(stages, threads, started), std::bad_alloc);
        EXPECT_TRUE(started);
        ASSERT_LE(r.merged.size(), failing);
        for (std::size_t i = 0; i < r.merged.size(); ++i) EXPECT_EQ(r.merged[i], i);
      }
    }
  }
}

}  // namespace

}  // namespace data
