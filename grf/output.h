// Buffered output to a descriptor: reports collect in memory and leave in large writes,
// so that checking thousands of forms costs a handful of system calls.
#pragma once

#include <string_view>

#include "io/buffered_writer.h"

namespace grf {

// A buffered writer that also writes reports, and writes out what is left when it goes.
class Output : public io::BufferedWriter {
 public:
  explicit Output(int fd) : io::BufferedWriter(fd) {}
  ~Output() { flush(); }

  // One "NAME: what" line, the name shown as display_name shows it.
  void report(std::string_view name, std::string_view what);
  // The same for a message that carries bytes from outside (a table's names and values, a
  // form's expressions): what is shown as display_name shows it too, so that no control
  // byte reaches the terminal.
  void report_escaped(std::string_view name, std::string_view what);
};

// Where a command writes: its output and its messages.
struct Streams {
  Output& out;
  Output& err;
};

}  // namespace grf
