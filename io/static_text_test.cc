// The texts made at compile time.
#include "io/static_text.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kHead = "from a ";
constexpr std::string_view kTail = " table";
constexpr std::string_view kNothing = "";
constexpr std::array<std::string_view, 1> kOne = {"CSV"};
constexpr std::array<std::string_view, 2> kTwo = {"CSV", "TSV"};
constexpr std::array<std::string_view, 4> kFour = {"CSV", "TSV", "JSON", "DBF"};

// The parts of kJoined are references, so each must be a named object with static storage and not
// a literal.
constexpr std::string_view kList = io::kListed<kFour>;

// Nothing is put between the parts: both spaces here come from the parts themselves.
static_assert(io::kJoined<kHead, kTail> == "from a  table");
static_assert(io::kJoined<kNothing> == "");
static_assert(io::kListed<kOne> == "CSV");
static_assert(io::kListed<kTwo> == "CSV or TSV");
// listed_size gives 13 letters plus 2 * (4 - 2) + 4 for the separators, 21 in all.
static_assert(io::kListed<kFour> == "CSV, TSV, JSON or DBF");

TEST(StaticText, ListsAndJoinsAtCompileTime) {
  EXPECT_EQ((io::kJoined<kHead, kList, kTail>), "from a CSV, TSV, JSON or DBF table");
}

}  // namespace
