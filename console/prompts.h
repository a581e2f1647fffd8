// The question operations every screen is built from, the layout printer, and the two
// ways the program ends: normally, or through a fatal error.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/messages.h"

namespace console {

// Characters an answer keeps: name, yes/no and number answers; titles; expressions.
constexpr std::size_t kAnswerCapacity = 79;
constexpr std::size_t kTitleAnswerCapacity = 80;
constexpr std::size_t kExprAnswerCapacity = 255;
constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

// Puts the console on a source and sinks (the program's are standard input, output and
// error; without an error sink, error lines are dropped) and forgets any end of input met
// before.
void set_console(ByteSource& source, ByteSink& sink, ByteSink* errors = nullptr);

// Prints a layout string, each "%s" replaced by the next argument in turn.
void say(std::string_view layout, std::initializer_list<std::string_view> args = {});

// Writes one line, and its line end, to the error sink; the output is flushed first, so
// the two streams interleave in the order things happened.
void say_error(std::string_view line);

// Reads one answer line, without its line end. Output is flushed before any read that
// may wait for input (the source has nothing buffered), so a question is always out
// before the program waits for its answer. Bit 7 is
// cleared, NUL and CR are dropped, Ctrl-Z or the end of the stream is end of input, after
// which every read gives the empty answer at once. At most `capacity` characters are
// kept; the rest of the line is read and dropped.
std::string read_answer(std::size_t capacity = kAnswerCapacity);

// Reads one answer (the caller has printed the question): yes when its first character
// after leading blanks is Y or y.
bool ask_yes_no();

// Asks until the answer is a number from low to high, or empty (-1).
int ask_number(int low, int high, std::string_view prompt);

// The integer an answer stands for: blanks and tabs skipped, one optional sign, the
// digits up to the first non-digit (none gives 0). Values beyond what fits are kept
// beyond the 16-bit range instead of wrapping, so they match no range asked for.
long parse_number(std::string_view answer);

// The text as a listing shows it: whole up to `limit` characters, else its first
// `limit` characters and "...".
std::string clip_for_display(std::string_view text, std::size_t limit);

// Prints the message entry and the argument on a line of their own and ends the program
// with status 1.
[[noreturn]] void fail_with(Msg entry, std::string_view argument);

// Flushes output, gives back unread input and ends the program with the status.
[[noreturn]] void end_program(int status);

// What end_program finally calls; std::exit unless a test puts a handler that throws.
using ProgramEndHandler = void (*)(int status);
void set_program_end_handler(ProgramEndHandler handler);

}  // namespace console
