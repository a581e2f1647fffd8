// Answer reading, questions, listing texts and the program's end.
#include "console/prompts.h"

#include <cstdlib>

#include "console/messages.h"

namespace console {

namespace {

// The pointers are borrowed: what set_console was given must live as long as anything here reads
// or prints. Source and sink are null until then, so set_console comes first.
struct Console {
  ByteSource* source = nullptr;
  ByteSink* sink = nullptr;
  ByteSink* errors = nullptr;
  bool at_end = false;
};
Console console;

[[noreturn]] void exit_process(int status) { std::exit(status); }
ProgramEndHandler end_handler = exit_process;

constexpr int kCtrlZ = 26;

// The next byte of an answer, with bit 7 cleared, or -1 at end of input. Output is
// flushed before a read that may wait for input, and only then: answers already read
// ahead are taken without a write for each question.
int next_byte() {
  if (console.at_end) return -1;
  if (!console.source->buffered()) console.sink->flush();
  int c = console.source->read_byte();
  // Tested with bit 7 off, so 0x9a ends the input as 0x1a does; at_end then keeps the source from
  // being read again.
  if (c < 0 || (c & 0x7f) == kCtrlZ) {
    console.at_end = true;
    return -1;
  }
  return c & 0x7f;
}

}  // namespace

void set_console(ByteSource& source, ByteSink& sink, ByteSink* errors) {
  console.source = &source;
  console.sink = &sink;
  console.errors = errors;
  console.at_end = false;
}

// Arguments are written as they are and not searched, so a "%s" inside one prints as text. Marks
// beyond the last argument also print as they stand, and surplus arguments are dropped.
void say(std::string_view layout, std::initializer_list<std::string_view> args) {
  const std::string_view* arg = args.begin();
  for (;;) {
    std::size_t mark = layout.find("%s");
    if (mark == std::string_view::npos || arg == args.end()) break;
    console.sink->write(layout.substr(0, mark));
    console.sink->write(*arg++);
    layout.remove_prefix(mark + 2);
  }
  console.sink->write(layout);
}

void say_error(std::string_view line) {
  console.sink->flush();
  if (!console.errors) return;
  console.errors->write(line);
  console.errors->write("\n");
  console.errors->flush();
}

std::string read_answer(std::size_t capacity) {
  std::string answer;
  for (int c; (c = next_byte()) >= 0 && c != '\n';) {
    if (c == 0 || c == '\r') continue;
    // Characters past the capacity are still read, so the next answer starts on its own line.
    if (answer.size() < capacity) answer.push_back(static_cast<char>(c));
  }
  return answer;
}

bool ask_yes_no() {
  std::string answer = read_answer();
  std::size_t first = answer.find_first_not_of(' ');
  return first != std::string::npos && (answer[first] == 'Y' || answer[first] == 'y');
}

long parse_number(std::string_view answer) {
  constexpr long kBeyond = 1L << 20;  // well past the 16-bit range, far from overflow
  std::size_t i = 0;
  while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) ++i;
  bool negative = false;
  if (i < answer.size() && (answer[i] == '-' || answer[i] == '+')) negative = answer[i++] == '-';
  long value = 0;
  for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    // Digits after the value reaches 1048576 are skipped, so it stays at or below 10485759 and
    // fits a 32-bit long.
    if (value < kBeyond) value = value * 10 + (answer[i] - '0');
  }
  return negative ? -value : value;
}

int ask_number(int low, int high, std::string_view prompt) {
  for (;;) {
    say("\n%s", {prompt});
    std::string answer = read_answer();
    long n = parse_number(answer);
    if (n >= low && n <= high) {
      say("\n");
      return static_cast<int>(n);
    }
    // Blanks alone are bad input and are asked again. At end of input the answer is empty, so the
    // loop cannot run on.
    if (answer.empty()) return -1;
    say(message(Msg::kBadInput));
  }
}

std::string clip_for_display(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::string clipped(text.substr(0, limit));
  clipped += "...";
  return clipped;
}

void fail_with(Msg entry, std::string_view argument) {
  say("\n%s%s\n", {message(entry), argument});
  end_program(1);
}

void end_program(int status) {
  // Output goes out and unused input goes back before the handler runs, since nothing after it is
  // reached in normal use.
  console.sink->flush();
  console.source->give_back();
  end_handler(status);
  std::abort();  // a handler must not return
}

void set_program_end_handler(ProgramEndHandler handler) { end_handler = handler; }

}  // namespace console
