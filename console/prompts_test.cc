#include "console/prompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace console {

namespace {

struct ProgramEnded {
  int status;
};
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

// A console on a string of input, with the program's end turned into an exception.
class Dialogue : public ::testing::Test {
 protected:
  void given(std::string input) {
    source_ = std::make_unique<StringSource>(std::move(input));
    sink_.text.clear();
    set_console(*source_, sink_);
    set_program_end_handler(throw_end);
  }
  const std::string& shown() const { return sink_.text; }
  std::size_t consumed() const { return source_->consumed(); }

 private:
  std::unique_ptr<StringSource> source_;
  StringSink sink_;
};

TEST_F(Dialogue, ReadAnswerCleansBytes) {
  const struct {
    std::string input;
    std::string wanted;
  } cases[] = {
      {"abc\n", "abc"},
      {"abc\r\n", "abc"},
      {std::string("a\0b\rc\n", 6), "abc"},
      {"\xd9\xe5s\n", "Yes"},  // bit 7 cleared
      {"tail", "tail"},        // end of stream ends the answer
      {"ab\x1a"
       "cd\n",
       "ab"},  // Ctrl-Z is end of input
      {"ab\x9a"
       "cd\n",
       "ab"},  // so is Ctrl-Z with bit 7 set
      {"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    given(c.input);
    EXPECT_EQ(read_answer(), c.wanted) << c.input;
  }
}

TEST_F(Dialogue, EndOfInputStaysEnded) {
  given(
      "a\x1a"
      "b\nc\n");
  EXPECT_EQ(read_answer(), "a");
  EXPECT_EQ(read_answer(), "");
  EXPECT_EQ(read_answer(), "");
  EXPECT_EQ(consumed(), 2u);  // nothing after the Ctrl-Z is taken
}

TEST_F(Dialogue, LongLineIsCutAndItsRestDropped) {
  given(std::string(100, 'a') + "\nnext\n");
  EXPECT_EQ(read_answer(79), std::string(79, 'a'));
  EXPECT_EQ(read_answer(79), "next");
  EXPECT_EQ(consumed(), 106u);  // up to the line end of the last answer, no further
}

TEST_F(Dialogue, WholeLineKeepsEverything) {
  given(std::string(5000, 'n') + "\n");
  EXPECT_EQ(read_answer(kWholeLine).size(), 5000u);
}

TEST_F(Dialogue, YesIsAFirstYAfterBlanks) {
  const struct {
    const char* input;
    bool yes;
  } cases[] = {
      {"y\n", true},    {"yes\n", true},   {"  Yup\n", true}, {"Y\r\n", true},
      {"\xd9\n", true}, {"n\n", false},    {"\n", false},     {"\tY\n", false},
      {"", false},      {"no y\n", false}, {"   \n", false},
  };
  for (const auto& c : cases) {
    given(c.input);
    EXPECT_EQ(ask_yes_no(), c.yes) << c.input;
  }
}

TEST(ParseNumber, ConvertsLikeADecimalReader) {
  const struct {
    const char* answer;
    long value;
  } cases[] = {
      {"4", 4},   {" 4", 4}, {"\t+4", 4}, {"4x", 4},  {"-1", -1},       {"abc", 0},         {"", 0},
      {"   ", 0}, {"+", 0},  {"- 3", 0},  {"007", 7}, {"32767", 32767}, {"-32768", -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.answer), c.value) << c.answer;
  // Values beyond 16 bits never wrap round into a small number.
  EXPECT_GT(parse_number("65539"), 32767);
  EXPECT_GT(parse_number("99999999999999999999999"), 32767);
  EXPECT_LT(parse_number("-65535"), -32768);
}

TEST_F(Dialogue, AskNumberRetriesBadAnswersUntilInRangeOrEmpty) {
  const struct {
    std::string input;
    int result;
    std::string shown;
  } cases[] = {
      {"4\n", 4, "\nPick: \n"},
      {" 4\n", 4, "\nPick: \n"},
      {"+4\n", 4, "\nPick: \n"},
      {"4x\n", 4, "\nPick: \n"},
      {"\n", -1, "\nPick: "},
      {"", -1, "\nPick: "},
      {"9\nabc\n\n", -1,
       "\nPick: Bad input.  Please try again.\nPick: Bad input.  Please try again.\nPick: "},
      {"-1\n6\n", 6, "\nPick: Bad input.  Please try again.\nPick: \n"},
      {"   \n", -1, "\nPick: Bad input.  Please try again.\nPick: "},
      {"65539\n", -1, "\nPick: Bad input.  Please try again.\nPick: "},
      {"1\n", 1, "\nPick: \n"},
  };
  for (const auto& c : cases) {
    given(c.input);
    EXPECT_EQ(ask_number(1, 6, "Pick: "), c.result) << c.input;
    EXPECT_EQ(shown(), c.shown) << c.input;
  }
}

TEST(ClipForDisplay, ShowsAtMostTheLimitThenDots) {
  EXPECT_EQ(clip_for_display(std::string(40, 'e'), 40), std::string(40, 'e'));
  EXPECT_EQ(clip_for_display(std::string(41, 'e'), 40), std::string(40, 'e') + "...");
  EXPECT_EQ(clip_for_display("", 45), "");
  EXPECT_EQ(clip_for_display(std::string(50, 't'), 45), std::string(45, 't') + "...");
}

TEST_F(Dialogue, FailWithPrintsEntryAndArgumentAndEndsWithStatusOne) {
  given("");
  try {
    fail_with(Msg::kCantRead, "X.GRF");
    FAIL() << "fail_with returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(shown(), "\nCan't read file: X.GRF\n");
}

TEST_F(Dialogue, SayFillsPlaceholdersInTurn) {
  given("");
  say("%s ... %s %s\n", {"1", "Label", "Value"});
  say("no placeholders\n");
  EXPECT_EQ(shown(), "1 ... Label Value\nno placeholders\n");
}

}  // namespace

// Records each write a flush would make, what has been flushed and what is pending.
class FlushLog : public ByteSink {
 public:
  void write(std::string_view bytes) override { pending.append(bytes); }
  void flush() override {
    if (pending.empty()) return;
    writes.push_back(pending);
    flushed += pending;
    pending.clear();
  }
  std::vector<std::string> writes;
  std::string flushed;
  std::string pending;
};

// Serves its input in the chunks given, as successive reads of a descriptor would, and
// notes what output had been flushed whenever it had to read.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::vector<std::string> chunks, const FlushLog& log)
      : chunks_(std::move(chunks)), log_(log) {}
  int read_byte() override {
    if (pos_ == current_.size()) {
      if (next_ == chunks_.size()) return -1;
      flushed_at_reads.push_back(log_.flushed);
      current_ = chunks_[next_++];
      pos_ = 0;
    }
    return static_cast<unsigned char>(current_[pos_++]);
  }
  bool buffered() const override { return pos_ < current_.size(); }
  std::vector<std::string> flushed_at_reads;

 private:
  std::vector<std::string> chunks_;
  const FlushLog& log_;
  std::string current_;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
};

TEST(Flushing, OutputGoesOutOnlyBeforeAReadThatMayWait) {
  FlushLog log;
  ChunkSource source({"a\nb\n", "c\n"}, log);
  set_console(source, log);
  for (const char* question : {"Q1? ", "Q2? ", "Q3? ", "Q4? "}) {
    say(question);
    read_answer();
  }
  say("done");
  // The first read waits for Q1; Q2's answer is already in memory, so Q2 and Q3 go out
  // together before the second read, Q4 before the read that meets the end of input.
  EXPECT_EQ(source.flushed_at_reads, (std::vector<std::string>{"Q1? ", "Q1? Q2? Q3? "}));
  EXPECT_EQ(log.writes, (std::vector<std::string>{"Q1? ", "Q2? Q3? ", "Q4? "}));
  EXPECT_EQ(log.pending, "done");
}

}  // namespace console
