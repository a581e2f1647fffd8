// Options that take one of a fixed set of values: the check that holds an option to them,
// and the values read back from the option itself, so that the bash completion offers
// exactly what the check takes.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class Option;
class Validator;
}  // namespace CLI

namespace grf {

// The check that a value is one of values, as CLI::IsMember checks it and --help shows it
// ("TEXT:{a,b}"); the one check one_of_values finds.
CLI::Validator one_of(std::vector<std::string> values);

// The values the option's one_of check takes, in its order; empty when it has none.
std::vector<std::string> one_of_values(CLI::Option& option);

}  // namespace grf
