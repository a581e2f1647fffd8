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

// The bytes as one gzip member, and as one zstd frame.
std::string gzip_bytes(const std::string& bytes);
std::string zstd_bytes(const std::string& bytes);

}  // namespace e2e
