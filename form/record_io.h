// Reading the record from an open form file and writing it back, without any dialogue:
// the editor's open and save and the companion command share these.
#pragma once

#include <cstddef>

#include "form/graph_form.h"

enum class ReadOutcome {
  kRead,       // a valid record, converted if the file held the old layout
  kWrongSize,  // neither 705 nor at least 768 bytes could be read, or reading failed
  kNotValid,   // the signature or the graph type is wrong
};

// Reads up to 768 bytes from the start of the open file into the record and converts the
// old layout. stored_size becomes the size of the layout read: 705 or 768.
ReadOutcome read_record(int fd, GraphForm& record, std::size_t& stored_size);

// Writes the record over the first 768 bytes of the file and syncs it; bytes past 768
// stay. A file whose stored_size is below 768 (a new form's empty file, an old-layout
// form) is first grown to 768, and if that fails it is put back to its old size with its
// old bytes. Returns false on any failure. Does not close the file.
bool write_record(int fd, const GraphForm& record, std::size_t stored_size);
