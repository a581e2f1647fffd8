// The checks behind the JSON fuzz target.
#include "fuzz/json_checks.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "form/graph_type.h"
#include "grf/check.h"
#include "grf/diff_command.h"
#include "grf/json_form.h"
#include "grf/set_command.h"

using form::GraphForm;
using form::is_valid_form;
using form::kFormSize;

namespace grf {

namespace {

// Longer than any message names a field, lists the valid keys and echoes a prefix.
constexpr std::size_t kLongestMessage = 1024;

// Whether the text could change a terminal's state: a C0 control, DEL, or a C1 control
// as a raw byte or as UTF-8 (U+0080..U+009F).
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next < 0xA0) return true;
    }
  }
  return false;
}

// Judges the messages, not the refusal: a refusal with acceptable messages returns "", which
// check_json_input passes on as success.
std::string refused_cleanly(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) {
    if (p.empty() || p.size() > kLongestMessage)
      return "a message of " + std::to_string(p.size()) + " bytes";
    if (has_control(p)) return "a message with a control byte: " + p.substr(0, 80);
  }
  return "";
}

// Both validators must accept the record, and step names the stage that produced it in the fault.
std::string sound(const GraphForm& record, const char* step) {
  std::vector<std::string> problems = record_problems(record);
  if (!problems.empty())
    return std::string(step) + " gave a form grf check refuses: " + problems[0];
  if (!is_valid_form(record)) return std::string(step) + " gave a form the editor refuses";
  return "";
}

}  // namespace

std::string check_json_input(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a NUL, end is npos: the whole input is the JSON and the loop adds no words.
  std::size_t end = input.find('\0');
  std::string_view json = input.substr(0, end);
  std::vector<std::string> words;
  while (end != std::string_view::npos) {
    std::size_t next = input.find('\0', end + 1);
    // For {} NUL A=1 NUL B=2, end is 2 and next is 6, so the first word takes 6 - 2 - 1 = 3 bytes
    // from offset 3; the last runs to the end of the input. A trailing NUL or two in a row give an
    // empty word.
    words.emplace_back(
        input.substr(end + 1, next == std::string_view::npos ? next : next - end - 1));
    end = next;
  }

  GraphForm created;
  std::vector<std::string> problems = form_from_json_text(json, created);
  // A refused JSON ends the check here, as there is no form to edit.
  if (!problems.empty()) return refused_cleanly(problems);
  if (std::string fault = sound(created, "the JSON"); !fault.empty()) return fault;

  // The edits work on a copy, because created is still needed for the comparison below.
  GraphForm edited = created;
  problems = apply_edits(edited, words);
  if (!problems.empty()) return refused_cleanly(problems);
  if (std::string fault = sound(edited, "the edits"); !fault.empty()) return fault;
  for (const FieldDifference& d : form_differences(created, kFormSize, edited, kFormSize, true)) {
    if (has_control(d.key) || has_control(d.a) || has_control(d.b)) {
      return "a change shown with a control byte: " + d.key;
    }
  }
  return "";
}

}  // namespace grf
