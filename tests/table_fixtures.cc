// Writing a DBF table to a temporary file and reading its bytes back; compressing.
#include "tests/table_fixtures.h"

#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <fstream>
#include <sstream>

namespace e2e {

// Builds the table in a fresh temporary folder, which is removed again whether or not shapelib
// succeeds. write runs only once all fields are added, and must not close the handle.
std::string dbf_bytes(const std::vector<DbfField>& fields,
                      const std::function<void(DBFHandle)>& write) {
  char dir[] = "/tmp/grf-dbf-XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  std::string path = std::string(dir) + "/t.dbf";
  std::string bytes;
  if (DBFHandle dbf = DBFCreate(path.c_str())) {
    bool ok = true;
    for (const DbfField& f : fields) {
      ok = ok && DBFAddNativeFieldType(dbf, f.name.c_str(), f.type, f.width, f.decimals) >= 0;
    }
    if (ok) write(dbf);
    // Closing writes out the pending record and header, so the file is read only afterwards.
    DBFClose(dbf);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (ok) bytes = s.str();
  }
  unlink(path.c_str());
  rmdir(dir);
  return bytes;
}

std::string gzip_bytes(const std::string& bytes) {
  z_stream z{};
  // Window bits of 15 give the largest window, and the added 16 selects a gzip wrapper instead of
  // zlib's.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // One call finishes the stream because deflateBound sized the buffer for the worst case; the
  // resize then drops the unused tail.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string zstd_bytes(const std::string& bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

}  // namespace e2e
