// What must hold after grf's JSON input and its field edits have taken arbitrary bytes,
// shared by the fuzz target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace grf {

// The bytes up to the first NUL are the JSON object `grf new` reads; each NUL-separated
// word after it is a KEY=VALUE word of `grf set`, applied to the form the JSON gave. Each
// step must either give a form that grf check passes and the editor opens, or refuse with
// short messages free of control bytes; what set would print must be free of them too.
// Returns "" when that held, else what went wrong.
std::string check_json_input(const std::uint8_t* data, std::size_t size);

}  // namespace grf
