// Tables the tests make: DBF tables written through shapelib as any program that writes
// them does, and bytes compressed through zlib and libzstd.
#pragma once

#include <shapefil.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct DbfField {
  std::string name;
  char type;  // the native type: C, N, F, D, L, M...
  int width = 10;
  int decimals = 0;
};

// The bytes of a DBF table with the fields, its records written by write (through
// DBFWrite*), or empty when shapelib fails.
std::string dbf_bytes(const std::vector<DbfField>& fields,
                      const std::function<void(DBFHandle)>& write);

// The bytes as one gzip member, and as one zstd frame (with its checksum when asked).
std::string gzip_bytes(const std::string& bytes);
std::string zstd_bytes(const std::string& bytes, bool checksum = false);

// A zstd frame of fewer than 256 bytes of content (as zstd_bytes makes it) whose header
// declares size bytes instead.
std::string zstd_declaring(std::string frame, unsigned char size);
// A zstd frame of content as a raw block followed by an empty last one, its header
// declaring size bytes of content.
std::string zstd_raw_frame(const std::string& content, unsigned char size);

}  // namespace e2e
