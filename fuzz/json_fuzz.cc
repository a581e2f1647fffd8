// Fuzz target: arbitrary bytes as grf new's JSON and as grf set's KEY=VALUE words.
#include <cstdio>
#include <cstdlib>

#include "fuzz/json_checks.h"

using grf::check_json_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = check_json_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "json: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
