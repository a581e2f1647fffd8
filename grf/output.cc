// Reports on buffered output.
#include "grf/output.h"

#include <string>

#include "grf/display_text.h"

namespace grf {

// Builds a report as one whole line before a single put; report_escaped converts only the message,
// as report already converts the name.
void Output::report(std::string_view name, std::string_view what) {
  std::string line;
  append_display_name(line, name);
  line += ": ";
  line += what;
  line += '\n';
  put(line);
}

void Output::report_escaped(std::string_view name, std::string_view what) {
  report(name, display_name(what));
}

}  // namespace grf
