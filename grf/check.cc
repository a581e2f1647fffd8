// The checks of a form file.
#include "grf/check.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "grf/form_fields.h"
#include "grf/form_source.h"

namespace {

void check_text(std::vector<std::string>& problems, const std::string& name, std::string_view text,
                std::size_t field_size) {
  if (text.size() == field_size) {
    problems.push_back(name + " has no terminator within its " + std::to_string(field_size) +
                       " bytes");
  }
}

void check_color(std::vector<std::string>& problems, const std::string& name, std::uint8_t color) {
  if (color > 15) problems.push_back(name + " is " + std::to_string(color) + ", not 0..15");
}

}  // namespace

bool is_form_size(long long size) {
  return size == static_cast<long long>(kOldFormSize) || size >= static_cast<long long>(kFormSize);
}

std::string size_problem(long long size) {
  return "size is " + std::to_string(size) + " bytes, neither 705 nor at least 768";
}

std::vector<std::string> header_problems(const GraphForm& record) {
  std::vector<std::string> problems;
  if (record.signature != kSignature) {
    problems.push_back("signature is " + std::to_string(record.signature) + ", not 19");
  }
  if (record.graph_type < kBarGraph || record.graph_type > kRegressLine) {
    problems.push_back("graph_type is " + std::to_string(record.graph_type) + ", not 1..6");
  }
  return problems;
}

std::vector<std::string> record_problems(const GraphForm& record) {
  std::vector<std::string> problems = header_problems(record);
  for (const TitleField& title : kTitleFields) {
    check_text(problems, std::string(title.name), field_text(record.*title.text), kTitleSize);
  }
  for (int slot = 0; slot < kExprCount; ++slot) {
    check_text(problems, element_name(kExprField, slot), field_text(record.expr[slot]), kExprSize);
  }
  for (const ColorField& color : kColorFields) {
    check_color(problems, std::string(color.name), record.*color.color);
  }
  for (int k = 0; k < kSeriesCount; ++k) {
    check_color(problems, element_name(kSeriesField, k), record.series_colors[k]);
  }
  int stored = get_y_count(record);
  int derived = derive_y_count(record);
  if (stored != derived) {
    problems.push_back("y_count is " + std::to_string(stored) + ", the expressions give " +
                       std::to_string(derived));
  }
  return problems;
}

std::vector<std::string> form_problems(const std::uint8_t* bytes, std::size_t count) {
  GraphForm record;
  init_new_form(record);
  count = std::min(count, kFormSize);
  if (count > 0) std::memcpy(form_bytes(record), bytes, count);
  if (!is_form_size(static_cast<long long>(count))) {
    std::vector<std::string> problems{size_problem(static_cast<long long>(count))};
    // The signature and the type sit at the same place in both layouts.
    if (count >= 2) {
      std::vector<std::string> header = header_problems(record);
      problems.insert(problems.end(), header.begin(), header.end());
    }
    return problems;
  }
  if (count == kOldFormSize) convert_old_layout(record);
  return record_problems(record);
}

bool check_form(const std::string& path, bool verbose, Output& out, Output& err) {
  FormFile file;
  std::string problem;
  if (!file.open(path, false, problem)) {
    err.report(path, problem);
    return false;
  }
  // One read of what the layout needs; a short read means the file shrank meanwhile.
  std::uint8_t bytes[kFormSize];
  std::size_t want = static_cast<std::size_t>(
      std::min<long long>(file.status().st_size, static_cast<long long>(kFormSize)));
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = pread(file.fd(), bytes + got, want - got, static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err.report(path, failure("cannot read", errno));
      return false;
    }
  }
  std::vector<std::string> problems = form_problems(bytes, got);
  for (const std::string& p : problems) err.report(path, p);
  if (problems.empty() && verbose) out.report(path, "ok");
  return problems.empty();
}
