// Turning the name a user gives into the form's file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest file name a form may have (the name buffer holds 80 bytes with its
// terminator).
constexpr std::size_t kMaxFormName = 79;

// Appends ".GRF" when the name holds no "." anywhere, then upper-cases a-z in the last
// path component (after the last "/"); directories keep their case, since the host's
// file system tells cases apart.
void normalise_form_name(std::string& name);

// Whether two names are the same when the case of a-z and A-Z is not told apart (no other
// byte is folded, whatever the locale).
bool same_without_case(std::string_view a, std::string_view b);
