// What must hold after the editor has run on arbitrary input, shared by the fuzz targets
// and by the regression tests that replay their corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace editor {

// Makes the private scratch directory (in memory where the host has one) that the runs
// keep their form in, so it can be written and synced cheaply, and returns its path.
// It is removed when the process exits. Call once.
std::string make_scratch_directory();

// Opens the bytes as an existing form and walks through every listing screen without
// changing anything. The run must either save the same record (its y_count derived) or
// end with a read or validity failure and leave the file as it was.
// Returns "" when that held, else what went wrong.
std::string check_form_reader(const std::uint8_t* data, std::size_t size);

// The first byte picks the form to start from (none, a line graph, a pie chart, an old
// 705-byte form); the rest is standard input. The run must save a sound record that keeps
// every byte the dialogue does not own. Returns "" when that held, else what went wrong.
std::string check_dialogue(const std::uint8_t* data, std::size_t size);

}  // namespace editor
