// Fuzz target: a chart laid out from arbitrary numbers, texts and sizes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/chart_checks.h"

using chart::check_chart_layout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = check_chart_layout(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "chart layout: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
