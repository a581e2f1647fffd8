// Fuzz target: arbitrary standard input against a new form and existing forms.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_checks.h"

using editor::check_dialogue;
using editor::make_scratch_directory;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_scratch_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = check_dialogue(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "dialogue: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
