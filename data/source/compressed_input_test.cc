// Compressed tables read through decompressed_input: frames made by libzstd, whole,
// cut short and altered, give the same bytes or the same error however they arrive.
#include "data/source/compressed_input.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <string>
#include <vector>

#include "data/source/byte_input.h"
#include "tests/table_fixtures.h"

namespace data {

namespace {

using e2e::zstd_bytes;
using e2e::zstd_declaring;
using e2e::zstd_raw_frame;

// What reading an input to its end gives: the bytes, or the error.
struct Verdict {
  bool ok = true;
  std::string bytes, error;
};

// Reads compressed (kZstd) to its end, the compressed bytes given chunk at a time and the
// decompressed ones taken out bytes at a time.
Verdict read_zstd(const std::string& compressed, std::size_t chunk, std::size_t out) {
  StringInput inner(compressed, chunk);
  std::unique_ptr<ByteInput> input = decompressed_input(inner, TableFormat::kZstd);
  Verdict v;
  std::vector<char> buffer(out);
  for (;;) {
    long n = input->read(buffer.data(), buffer.size(), v.error);
    if (n < 0) {
      v.ok = false;
      return v;
    }
    if (n == 0) return v;
    v.bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

const std::string kTable = [] {
  std::string t = "x,y\n";
  for (int i = 0; i < 12; ++i) t += "row" + std::to_string(i) + "," + std::to_string(i * 7) + "\n";
  return t;
}();

// The ways bytes arrive: one at a time, in large blocks, and out one at a time.
struct Way {
  std::size_t chunk, out;
};
const Way kWays[] = {{1, 1}, {1, 1 << 20}, {1 << 20, 1}, {1 << 20, 1 << 20}, {3, 7}};

// The verdict of every way, which must be the same.
Verdict same_every_way(const std::string& compressed) {
  Verdict first = read_zstd(compressed, kWays[0].chunk, kWays[0].out);
  for (const Way& w : kWays) {
    SCOPED_TRACE("chunks of " + std::to_string(w.chunk) + ", out " + std::to_string(w.out));
    Verdict v = read_zstd(compressed, w.chunk, w.out);
    EXPECT_EQ(v.ok, first.ok);
    EXPECT_EQ(v.error, first.error);
    // (Before an error, a frame decoded in one pass gives nothing, one read in pieces what
    // it held before the damage.)
    if (v.ok && first.ok) {
      EXPECT_EQ(v.bytes, first.bytes);
    }
  }
  return first;
}

TEST(CompressedInput, ZstdFramesAreCheckedWhateverTheirBytesArriveIn) {
  ASSERT_LT(kTable.size(), 256u);
  ASSERT_EQ(ZSTD_getFrameContentSize(zstd_declaring(zstd_bytes(kTable), 200).data(), 6), 200u);
  const std::string plain = zstd_bytes(kTable, false);
  const std::string summed = zstd_bytes(kTable, true);
  std::string bad_sum = summed;
  bad_sum.back() ^= 1;
  const std::string raw89 = kTable.substr(0, 89);
  const std::string damaged = "the zstd data is damaged: a frame cannot be decoded";
  struct Case {
    std::string name, compressed;
    bool ok;
    std::string bytes, error;
  };
  const Case cases[] = {
      {"a frame", plain, true, kTable, ""},
      {"a frame with its checksum", summed, true, kTable, ""},
      {"two frames", plain + summed, true, kTable + kTable, ""},
      {"nothing", "", true, "", ""},
      {"a skippable frame, then a frame", std::string("\x50\x2a\x4d\x18\x03\0\0\0abc", 11) + plain,
       true, kTable, ""},
      {"a frame declaring more than it holds", zstd_declaring(plain, 200), false, "", damaged},
      {"a frame declaring less than it holds", zstd_declaring(plain, 50), false, "", damaged},
      {"a second frame declaring more", plain + zstd_declaring(summed, 255), false, kTable,
       damaged},
      {"a raw block and an empty last one", zstd_raw_frame(raw89, 89), true, raw89, ""},
      {"them declaring 200 bytes", zstd_raw_frame(raw89, 200), false, "", damaged},
      {"them declaring 50 bytes", zstd_raw_frame(raw89, 50), false, "", damaged},
      {"two empty blocks declaring 200 bytes", zstd_raw_frame("", 200), false, "", damaged},
      {"a checksum that does not match", bad_sum, false, "",
       "the zstd data is damaged: a frame's checksum does not match"},
      {"a frame cut short", plain.substr(0, plain.size() - 1), false, "",
       "the zstd data ends too early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Verdict v = same_every_way(c.compressed);
    EXPECT_EQ(v.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(v.bytes, c.bytes);
    }
    EXPECT_EQ(v.error, c.error);
  }
}

// Every frame cut short and every frame with one bit altered: the same verdict every way,
// and with a checksum, nothing but the table's bytes.
TEST(CompressedInput, EveryCutAndAlterationOfAZstdFrameGivesOneVerdict) {
  for (bool checksum : {false, true}) {
    const std::string frame = zstd_bytes(kTable, checksum);
    for (std::size_t n = 0; n < frame.size(); ++n) {
      SCOPED_TRACE("the first " + std::to_string(n) + " bytes");
      Verdict v = same_every_way(frame.substr(0, n));
      EXPECT_EQ(v.ok, n == 0);
    }
    for (std::size_t at = 0; at < frame.size(); ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit) +
                     (checksum ? ", checksum" : ""));
        std::string altered = frame;
        altered[at] = static_cast<char>(altered[at] ^ (1 << bit));
        Verdict v = same_every_way(altered);
        // (Some bits mean nothing, or the same content.)
        if (checksum && v.ok) {
          EXPECT_EQ(v.bytes, kTable);
        }
      }
    }
  }
}

}  // namespace

}  // namespace data
