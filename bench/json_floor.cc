// The floor under grf's JSON reader for bench/sources.sh: nlohmann-json's SAX parse of each
// line of an NDJSON file, as grf's reader parses them (one parse per object over its bytes),
// with a handler that keeps nothing but a sum of the numbers: no key scan, no columns, no
// expressions, no sums by group. What grf's NDJSON time can come down to while nlohmann-json
// parses it.
//
//     json_floor FILE.ndjson
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Handler {
  double sum = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t n) { return add(static_cast<double>(n)); }
  bool number_unsigned(std::uint64_t n) { return add(static_cast<double>(n)); }
  bool number_float(double n, const std::string&) { return add(n); }
  bool string(std::string&) { return true; }
  bool binary(std::vector<std::uint8_t>&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool key(std::string&) { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
  bool add(double n) {
    sum += n;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: json_floor FILE.ndjson\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> block(std::size_t{1} << 20);
  std::size_t kept = 0;
  Handler handler;
  long bad = 0;
  for (;;) {
    if (kept == block.size()) block.resize(block.size() * 2);  // a line longer than the block
    ssize_t n = read(fd, block.data() + kept, block.size() - kept);
    if (n < 0) {
      std::perror(argv[1]);
      return 1;
    }
    const char* p = block.data();
    const char* end = p + kept + static_cast<std::size_t>(n);
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (nl == nullptr && n > 0) break;
      if (nl == nullptr) nl = end;
      if (nl > p && !Json::sax_parse(p, nl, &handler)) ++bad;
      p = nl == end ? end : nl + 1;
      if (p == end) break;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(block.data(), p, kept);
    if (n == 0) break;
  }
  close(fd);
  std::printf("sum %.2f, %ld lines not parsed\n", handler.sum, bad);
  return bad == 0 ? 0 : 1;
}
