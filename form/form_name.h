// Turning the name a user gives into the form's file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace form {

// The longest file name a form may have (the name buffer holds 80 bytes with its
// terminator).
constexpr std::size_t kMaxFormName = 79;

// Appends ".GRF" when the name holds no "." anywhere, then upper-cases a-z in the last
// path component (after the last "/"); directories keep their case, since the host's
// file system tells cases apart.
void normalise_form_name(std::string& name);

}  // namespace form
