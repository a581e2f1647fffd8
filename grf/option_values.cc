// The options of a fixed set of values.
#include "grf/option_values.h"

#include <CLI/CLI.hpp>

namespace grf {

namespace {

// Ties the two functions together: one_of gives its check this name, and one_of_values looks the
// check up by it.
constexpr const char* kOneOf = "one of";

}  // namespace

CLI::Validator one_of(std::vector<std::string> values) {
  return CLI::IsMember(std::move(values)).name(kOneOf);
}

std::vector<std::string> one_of_values(CLI::Option& option) {
  const CLI::Validator* check = nullptr;
  try {
    // CLI11 throws when no check has the name, so an option with other checks, or with none, gives
    // an empty list.
    check = option.get_validator(kOneOf);
  } catch (const CLI::OptionNotFound&) {
    return {};
  }
  // The description IsMember gives its set: "{a,b,c}".
  std::string set = check->get_description();
  std::vector<std::string> values;
  // The length test also keeps size() - 2 below from wrapping.
  if (set.size() < 2 || set.front() != '{' || set.back() != '}') return values;
  std::string_view rest(set.data() + 1, set.size() - 2);
  while (!rest.empty()) {
    // "{a,b}" leaves "a,b": the first pass takes "a", and the second finds no comma and takes "b".
    std::size_t comma = rest.find(',');
    values.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return values;
}

}  // namespace grf
