// Writing a DBF table to a temporary file and reading its bytes back.
#include "tests/dbf_table.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Gives an empty string when the directory, the table or a field cannot be made; write is not
// called then.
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
    // Closing writes out the header and the last record the library may still hold, so it comes
    // before the file is read back.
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
