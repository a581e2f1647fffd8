// Buffered output to a descriptor: reports collect in memory and leave in large writes,
// so that checking thousands of forms costs a handful of system calls.
#pragma once

#include <string>
#include <string_view>

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view text);
  // One "NAME: what" line, the name shown as display_name shows it.
  void report(std::string_view name, std::string_view what);
  // Writes out what is buffered. False once any write has failed (the rest is dropped).
  bool flush();
  bool failed() const { return error_ != 0; }
  // The errno of the failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};
