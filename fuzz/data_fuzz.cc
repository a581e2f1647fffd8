// Fuzz target: arbitrary expression text against a small table, and arbitrary bytes as a
// CSV file (see check_data).
#include <cstdio>
#include <cstdlib>

#include "fuzz/data_checks.h"

using data::check_data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = check_data(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "data: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
