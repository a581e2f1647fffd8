// A gzip- or zstd-compressed table read as a stream: the bytes of another input,
// decompressed block by block, so that nothing holds the whole table.
#pragma once

#include <memory>

#include "data/source/byte_input.h"
#include "data/source/table_format.h"

namespace data {

// The decompressed bytes of inner (which must outlive it) compressed as compression
// (kGzip or kZstd) says. Concatenated gzip members and zstd frames are read one after
// the other; damaged or truncated data is an error ("the gzip data is damaged: ...").
std::unique_ptr<ByteInput> decompressed_input(ByteInput& inner, TableFormat compression);

}  // namespace data
