// The cost of an exact sum against a naive one, side by side in one run: 30 million
// doubles (sales amounts with two decimals, from a fixed seed) summed by a plain loop and
// by ExactSum, the same shared among six categories as a bar graph keeps its sums, and
// values spread over many magnitudes, which need the wide accumulator. Prints the
// medians, the ratios and the bytes each accumulator takes.
//
//     exact_sum [COUNT] [RUNS]
#include "data/compute/exact_sum.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kCategories = 6;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times both sums over values, alternating them run by run; prints one line.
void compare(const char* name, const std::vector<double>& values, int runs) {
  std::vector<double> naive_times, exact_times;
  double naive = 0, exact = 0;
  bool wide = false;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (double v : values) sum += v;
    naive_times.push_back(seconds_since(start));
    naive = sum;
    start = std::chrono::steady_clock::now();
    ExactSum s;
    for (double v : values) s.add(v);
    exact = s.value();
    exact_times.push_back(seconds_since(start));
    wide = s.wide();
  }
  double n = median(naive_times), e = median(exact_times);
  std::printf("%-24s naive %.3f s, exact %.3f s (%s): %.2fx; sums %.17g and %.17g\n", name, n, e,
              wide ? "wide" : "small", e / n, naive, exact);
}

// The same, the values shared among a few categories as a bar graph keeps its sums: one
// sum per category in a vector, the category of each value given.
void compare_grouped(const char* name, const std::vector<double>& values,
                     const std::vector<unsigned char>& category, int runs) {
  std::vector<double> naive_times, exact_times;
  double naive = 0, exact = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    std::vector<double> sums(kCategories, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i) sums[category[i]] += values[i];
    naive_times.push_back(seconds_since(start));
    naive = sums[0];
    start = std::chrono::steady_clock::now();
    std::vector<ExactSum> exact_sums(kCategories);
    for (std::size_t i = 0; i < values.size(); ++i) exact_sums[category[i]].add(values[i]);
    exact = exact_sums[0].value();
    exact_times.push_back(seconds_since(start));
  }
  double n = median(naive_times), e = median(exact_times);
  std::printf("%-24s naive %.3f s, exact %.3f s: %.2fx; first sums %.17g and %.17g\n", name, n, e,
              e / n, naive, exact);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 30'000'000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<long long> cents(0, 100'000'000);
  std::vector<double> values(count);
  for (double& v : values) v = static_cast<double>(cents(random)) / 100;
  std::printf("%zu doubles, median of %d runs\n", count, runs);
  compare("two decimals", values, runs);
  std::vector<unsigned char> category(count);
  std::uniform_int_distribution<int> pick(0, kCategories - 1);
  for (unsigned char& c : category) c = static_cast<unsigned char>(pick(random));
  compare_grouped("two decimals, 6 groups", values, category, runs);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (double& v : values) v = std::ldexp(unit(random), exponent(random));
  compare("spread magnitudes", values, runs);
  std::printf("bytes per accumulator: %zu (naive: %zu); a wide one adds %zu on the heap\n",
              sizeof(ExactSum), sizeof(double), ExactSum::wide_size());
  return 0;
}
