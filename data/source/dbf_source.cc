// Reading a DBF table through shapelib, its file hooks over the descriptor grf opened.
#include "data/source/dbf_source.h"

#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace data {

namespace {

// shapelib opens files by name, and changes the name's extension first: the descriptor
// travels in the name ("7" opens as "7.dbf"), and any other file it asks for (the code
// page's ".cpg") is not there.
// Reads go through a block of the file, so that a record costs no system call.
struct HookFile {
  int fd;
  SAOffset position = 0;
  std::vector<char> block = {};
  SAOffset block_start = 0;  // where the block's bytes are in the file
};

constexpr std::size_t kDbfBlock = std::size_t{1} << 20;

HookFile* hook_file(SAFile f) { return reinterpret_cast<HookFile*>(f); }

SAFile hook_open(const char* name, const char* access) {
  if (std::strcmp(access, "rb") != 0 && std::strcmp(access, "r") != 0) return nullptr;
  char* end = nullptr;
  long fd = std::strtol(name, &end, 10);
  if (end == name || std::strcmp(end, ".dbf") != 0 || fd < 0) return nullptr;
  return reinterpret_cast<SAFile>(new HookFile{static_cast<int>(fd)});
}

// Fills the block with the file's bytes from start on; false when none can be read.
bool fill_block(HookFile& file, SAOffset start, std::size_t size) {
  file.block.resize(size);
  file.block_start = start;
  std::size_t got = 0;
  while (got < size) {
    ssize_t n =
        pread(file.fd, file.block.data() + got, size - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.block.resize(got);
  return got > 0;
}

SAOffset hook_read(void* p, SAOffset size, SAOffset count, SAFile f) {
  HookFile* file = hook_file(f);
  if (size == 0 || count > static_cast<SAOffset>(-1) / size) return 0;
  SAOffset want = size * count;
  SAOffset end = file->block_start + file->block.size();
  if (file->position < file->block_start || file->position + want > end) {
    if (!fill_block(*file, file->position, std::max<std::size_t>(kDbfBlock, want))) return 0;
    end = file->block_start + file->block.size();
  }
  SAOffset got = std::min(want, end - file->position);
  std::memcpy(p, file->block.data() + (file->position - file->block_start), got);
  file->position += got;
  return got / size;
}

SAOffset hook_write(void*, SAOffset, SAOffset, SAFile) { return 0; }

SAOffset hook_seek(SAFile f, SAOffset offset, int whence) {
  HookFile* file = hook_file(f);
  if (whence == SEEK_SET) {
    file->position = offset;
  } else if (whence == SEEK_CUR) {
    file->position += offset;
  } else {
    struct stat st;
    if (fstat(file->fd, &st) != 0) return static_cast<SAOffset>(-1);
    file->position = static_cast<SAOffset>(st.st_size) + offset;
  }
  return 0;
}

SAOffset hook_tell(SAFile f) { return hook_file(f)->position; }
int hook_flush(SAFile) { return 0; }
int hook_close(SAFile f) {
  delete hook_file(f);
  return 0;
}
int hook_remove(const char*) { return -1; }
// shapelib's own messages would go to standard error: the source says what is wrong.
void hook_error(const char*) {}
double hook_atof(const char* s) { return std::strtod(s, nullptr); }

DBFHandle handle(void* p) { return static_cast<DBFHandle>(p); }

constexpr const char* kDamaged = "not a DBF table, or its header is damaged";

unsigned byte(std::string_view head, std::size_t i) { return static_cast<unsigned char>(head[i]); }

// The file header's size, and the size of each field descriptor after it.
constexpr std::size_t kFileHeader = 32, kDescriptor = 32;
// The most fields a header length (16 bits) can hold with its terminator.
constexpr std::size_t kMostFields = (0xffff - kFileHeader - 1) / kDescriptor;
constexpr char kTerminator = 0x0d;

// Whether the table's header holds as its records are read from it: a known version byte,
// a last-update month and day that can be, field descriptors up to their terminator, a
// header length that takes them all, records of at least the deletion flag, and a record
// count (the header's unsigned 32-bit number) that the file holds. fd is read from its
// start, file_size bytes long; false with the reason in error.
bool header_holds(int fd, unsigned long long file_size, std::string& error) {
  std::string head(
      std::min<unsigned long long>(file_size, kFileHeader + kDescriptor * kMostFields + 1), '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t n = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  error = kDamaged;
  if (head.size() < kFileHeader + 1) return false;
  switch (byte(head, 0)) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8b:
    case 0xcb:
    case 0xf5:
    case 0xfb:
      break;
    default:
      return false;
  }
  unsigned month = byte(head, 2), day = byte(head, 3);
  unsigned long long records = byte(head, 4) | byte(head, 5) << 8 | byte(head, 6) << 16 |
                               static_cast<unsigned long long>(byte(head, 7)) << 24;
  unsigned header_size = byte(head, 8) | byte(head, 9) << 8;
  unsigned record_size = byte(head, 10) | byte(head, 11) << 8;
  if (month > 12 || day > 31 || record_size < 2) return false;
  std::size_t fields = 0;
  while (kFileHeader + kDescriptor * fields < head.size() &&
         head[kFileHeader + kDescriptor * fields] != kTerminator) {
    ++fields;
  }
  if (fields == 0 || kFileHeader + kDescriptor * fields >= head.size()) return false;
  std::size_t needed = kFileHeader + kDescriptor * fields + 1;
  if (header_size < needed) {
    error = "the header says it is " + std::to_string(header_size) + " bytes long, less than its " +
            std::to_string(fields) + " field" + (fields == 1 ? "" : "s") + " take (" +
            std::to_string(needed) + "): it is damaged";
    return false;
  }
  if (header_size + records * record_size > file_size) {
    error = "the header counts " + std::to_string(records) +
            " records, more than the file holds: it is damaged or cut short";
    return false;
  }
  if (records > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
    error = "the header counts " + std::to_string(records) + " records, more than the " +
            std::to_string(std::numeric_limits<int>::max()) + " that are read";
    return false;
  }
  return true;
}

bool all_of(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

std::string_view trimmed(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

DbfSource::~DbfSource() {
  if (dbf_ != nullptr) DBFClose(handle(dbf_));
  if (fd_ >= 0) close(fd_);
}

bool DbfSource::open(int fd, std::string& error) {
  fd_ = fd;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = kDamaged;
    return false;
  }
  if (!header_holds(fd, static_cast<unsigned long long>(st.st_size), error)) return false;
  SAHooks hooks{hook_open,  hook_read,  hook_write,  hook_seek,  hook_tell,
                hook_flush, hook_close, hook_remove, hook_error, hook_atof};
  std::string name = std::to_string(fd);
  DBFHandle dbf = DBFOpenLL(name.c_str(), "rb", &hooks);
  dbf_ = dbf;
  if (dbf == nullptr || dbf->nFields <= 0) {
    error = kDamaged;
    return false;
  }
  records_ = dbf->nRecords;
  for (int i = 0; i < dbf->nFields; ++i) {
    char name_buffer[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf, i, name_buffer, nullptr, nullptr);
    Field f{DBFGetNativeFieldType(dbf, i), dbf->panFieldOffset[i], dbf->panFieldSize[i]};
    if (f.offset < 1 || f.size < 1 || f.offset + f.size > dbf->nRecordLength) {
      error = kDamaged;
      return false;
    }
    columns_.emplace_back(name_buffer);
    fields_.push_back(f);
  }
  dates_.resize(fields_.size());
  return true;
}

TableSource::Status DbfSource::next(std::string& error) {
  while (++record_ < records_) {
    tuple_ = DBFReadTuple(handle(dbf_), record_);
    if (tuple_ == nullptr) {
      error = where() + ": cannot be read";
      return kError;
    }
    if (tuple_[0] != '*') return kRow;
  }
  return kEnd;
}

std::string DbfSource::unreadable(int column) const {
  char type = fields_[static_cast<std::size_t>(column)].type;
  switch (type) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
      return {};
    case 'M':
      return "memo fields are not read";
    default:
      return std::string("fields of type ") + type + " are not read";
  }
}

Value DbfSource::value(int column) {
  const Field& f = fields_[static_cast<std::size_t>(column)];
  std::string_view bytes(tuple_ + f.offset, static_cast<std::size_t>(f.size));
  switch (f.type) {
    case 'N':
    case 'F': {
      std::string_view t = trimmed(bytes);
      if (t.empty() || t.find('*') != std::string_view::npos) return Value::missing(Missing::kNull);
      return field_value(t);
    }
    case 'D': {
      std::string_view t = trimmed(bytes);
      if (t.empty() || all_of(t, '0')) return Value::missing(Missing::kNull);
      if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string_view::npos) {
        return Value::of_text(t);
      }
      std::string& date = dates_[static_cast<std::size_t>(column)];
      date.assign(t.substr(0, 4))
          .append("-")
          .append(t.substr(4, 2))
          .append("-")
          .append(t.substr(6));
      return Value::of_text(date);
    }
    case 'L':
      switch (bytes[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
          return Value::of_logical(true);
        case 'F':
        case 'f':
        case 'N':
        case 'n':
          return Value::of_logical(false);
        case ' ':
        case '?':
          return Value::missing(Missing::kNull);
        default:
          return Value::of_text(bytes.substr(0, 1));
      }
    case 'C': {
      std::size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
      return Value::of_text(end == std::string_view::npos ? std::string_view{}
                                                          : bytes.substr(0, end + 1));
    }
    default:
      return Value::missing(Missing::kNull);
  }
}

}  // namespace data
