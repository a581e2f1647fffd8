// What `grf check` finds wrong with a form file, from its bytes alone: no file is opened here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "form/graph_form.h"

namespace grf {

// A size the editor reads a form from: 705 bytes, or at least 768.
bool is_form_size(long long size);
std::string size_problem(long long size);

// The problems that make the editor refuse a record: its signature and its type.
std::vector<std::string> header_problems(const form::GraphForm& record);

// Every problem of a record in the current layout: header, texts without their
// terminator inside their field, colours outside 0..15, a y_count that is not the one
// the expressions give. Empty for a sound form.
std::vector<std::string> record_problems(const form::GraphForm& record);

// Every problem of a file given by its first bytes: count is the number read, the file's
// size up to 768. A file of a size the editor does not read has only its size and header
// checked, since its other bytes have no layout.
std::vector<std::string> form_problems(const std::uint8_t* bytes, std::size_t count);

}  // namespace grf
