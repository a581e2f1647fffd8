// Writes grf's bash completion: the template with the subcommands and the options of grf's
// command table, the values of the options that take one of a fixed set (from each
// option's own check) and the types' short names filled in, so the completion offers
// exactly what grf takes.
//     generate_completion TEMPLATE OUTPUT
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

#include "form/graph_type.h"
#include "grf/command_table.h"
#include "grf/option_values.h"
#include "grf/replacing_file.h"

using form::GraphTypeInfo;
using form::kGraphTypes;
using grf::add_command;
using grf::Command;
using grf::describe_grf;
using grf::grf_commands;
using grf::one_of_values;
using grf::Output;
using grf::ReplacingFile;

namespace {

// Adds the word to a blank-separated list.
void append_word(std::string& words, std::string_view word) {
  if (!words.empty()) words += ' ';
  words += word;
}

// The spellings of the command's options, as "-o --output", in the order it declares them;
// the help flag as --help alone.
std::string option_words(const CLI::App& command) {
  std::string words;
  for (const CLI::Option* option : command.get_options()) {
    if (!option->nonpositional()) continue;
    if (option != command.get_help_ptr()) {
      for (const std::string& s : option->get_snames()) append_word(words, "-" + s);
    }
    for (const std::string& l : option->get_lnames()) append_word(words, "--" + l);
  }
  return words;
}

// The cases of the command's options that take a value, as "SUB:-o | SUB:--output) echo
// "a b" ;;": the values of one with a fixed set, nothing for any other.
std::string value_cases(CLI::App& command) {
  std::string cases;
  for (CLI::Option* option : command.get_options()) {
    if (!option->nonpositional() || option->get_items_expected_max() == 0) continue;
    std::string names;
    for (const std::string& s : option->get_snames()) {
      names += (names.empty() ? "" : " | ") + command.get_name() + ":-" + s;
    }
    for (const std::string& l : option->get_lnames()) {
      names += (names.empty() ? "" : " | ") + command.get_name() + ":--" + l;
    }
    std::string values;
    for (const std::string& value : one_of_values(*option)) append_word(values, value);
    cases += "    " + names + ")" + (values.empty() ? "" : " echo \"" + values + "\"") + " ;;\n";
  }
  return cases;
}

// Replaces the one place holder in text; false when it is not there.
bool fill(std::string& text, const std::string& holder, const std::string& value) {
  std::size_t at = text.find(holder);
  if (at == std::string::npos) return false;
  text.replace(at, holder.size(), value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Output err(STDERR_FILENO);
  if (argc != 3) {
    err.put("usage: generate_completion TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream template_text;
  if (!in || !(template_text << in.rdbuf())) {
    err.report(argv[1], "cannot read");
    return 1;
  }

  CLI::App app;
  describe_grf(app);
  std::span<const Command* const> commands = grf_commands();
  std::vector<std::any> options(commands.size());
  std::string top_level;
  std::string cases;
  std::string values;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    CLI::App* sub = add_command(app, *commands[i], options[i]);
    append_word(top_level, sub->get_name());
    cases += "    " + sub->get_name() + ") echo \"" + option_words(*sub) + "\" ;;\n";
    values += value_cases(*sub);
  }
  append_word(top_level, option_words(app));
  cases.pop_back();
  values.pop_back();
  std::string type_names;
  for (const GraphTypeInfo& type : kGraphTypes) {
    append_word(type_names, type.short_name);
  }

  std::string text = template_text.str();
  if (!fill(text, "@GRF_TOP_LEVEL_WORDS@", top_level) ||
      !fill(text, "@GRF_SUBCOMMAND_OPTIONS@", cases) ||
      !fill(text, "@GRF_TYPE_NAMES@", type_names) || !fill(text, "@GRF_OPTION_VALUES@", values)) {
    err.report(argv[1], "lacks a place holder");
    return 1;
  }
  ReplacingFile out;
  if (!out.open(argv[2], err)) return 1;
  out.out().put(text);
  return out.commit(err) ? 0 : 1;
}
