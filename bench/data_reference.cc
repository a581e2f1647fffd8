// The yardstick for bench/data.sh: this one chart (the sums of the three numeric columns
// A, B and C by the text column REGION of the generated file) hard-coded, with no
// expressions and no general CSV rules: the file read in 1 MiB blocks, fields found with
// memchr, numbers parsed with std::from_chars, sums kept in a small map by the text key.
//
//     data_reference FILE.csv
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sums {
  double a = 0, b = 0, c = 0;
};

// One data line: REGION,MONTH,A,B,C
void add_line(const char* p, const char* end, std::map<std::string, Sums, std::less<>>& sums) {
  const char* fields[5];
  const char* ends[5];
  for (int i = 0; i < 5; ++i) {
    const char* comma = i < 4 ? static_cast<const char*>(std::memchr(p, ',', end - p)) : end;
    if (comma == nullptr) return;
    fields[i] = p;
    ends[i] = comma;
    p = comma + 1;
  }
  double v[3];
  for (int i = 0; i < 3; ++i) std::from_chars(fields[i + 2], ends[i + 2], v[i]);
  std::string_view key(fields[0], static_cast<std::size_t>(ends[0] - fields[0]));
  auto it = sums.find(key);
  if (it == sums.end()) it = sums.emplace(std::string(key), Sums{}).first;
  it->second.a += v[0];
  it->second.b += v[1];
  it->second.c += v[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: data_reference FILE.csv\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> buffer(1 << 20);
  std::size_t kept = 0;
  bool header = true;
  std::map<std::string, Sums, std::less<>> sums;
  for (;;) {
    ssize_t n = read(fd, buffer.data() + kept, buffer.size() - kept);
    if (n < 0) return 1;
    std::size_t size = kept + static_cast<std::size_t>(n);
    const char* p = buffer.data();
    const char* end = p + size;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (nl == nullptr) break;
      if (!header) add_line(p, nl, sums);
      header = false;
      p = nl + 1;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
    if (n == 0) break;
  }
  std::printf("category,A,B,C\n");
  for (const auto& [key, s] : sums)
    std::printf("%s,%.17g,%.17g,%.17g\n", key.c_str(), s.a, s.b, s.c);
  return 0;
}
