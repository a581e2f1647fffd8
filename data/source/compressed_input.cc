// Decompressing through zlib and libzstd, a block of compressed bytes at a time.
#include "data/source/compressed_input.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace data {

namespace {

constexpr std::size_t kCompressedBlock = std::size_t{1} << 18;

class GzipInput : public ByteInput {
 public:
  explicit GzipInput(ByteInput& inner) : inner_(inner), block_(new char[kCompressedBlock]) {
    // 15 + 16: a gzip stream with the largest window.
    ok_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
  }
  ~GzipInput() override {
    if (ok_) inflateEnd(&stream_);
  }

  long read(char* buffer, std::size_t size, std::string& error) override {
    if (!ok_) {
      error = "cannot start decompressing: out of memory";
      return -1;
    }
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    const uInt want = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    stream_.avail_out = want;
    while (stream_.avail_out == want && want > 0) {
      if (stream_.avail_in == 0 && !at_end_) {
        long n = inner_.read(block_.get(), kCompressedBlock, error);
        if (n < 0) return -1;
        if (n == 0) at_end_ = true;
        stream_.next_in = reinterpret_cast<Bytef*>(block_.get());
        stream_.avail_in = static_cast<uInt>(n);
      }
      if (stream_.avail_in == 0 && at_end_) {
        if (member_done_) return 0;
        error = "the gzip data ends too early";
        return -1;
      }
      if (member_done_) {
        // Another member follows.
        inflateReset(&stream_);
        member_done_ = false;
      }
      int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        member_done_ = true;
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        error = std::string("the gzip data is damaged: ") + (stream_.msg ? stream_.msg : "");
        return -1;
      }
    }
    return static_cast<long>(want - stream_.avail_out);
  }

 private:
  ByteInput& inner_;
  std::unique_ptr<char[]> block_;
  z_stream stream_{};
  bool ok_ = false;
  bool at_end_ = false;
  bool member_done_ = false;
};

// The reason a zstd frame cannot be read (code from libzstd, or 0 for content of another
// size than its header declares), the same whichever way libzstd decoded it: a frame that
// arrives whole may be decoded in one pass, which finds the same damage under other names,
// or none where a frame's last block is empty.
std::string zstd_damage(std::size_t code) {
  const char* reason = code != 0 && ZSTD_getErrorCode(code) == ZSTD_error_checksum_wrong
                           ? "a frame's checksum does not match"
                           : "a frame cannot be decoded";
  return std::string("the zstd data is damaged: ") + reason;
}

// The most bytes a frame's header takes (magic number, descriptor, window, dictionary
// and content size).
constexpr std::size_t kLongestFrameHeader = 18;

class ZstdInput : public ByteInput {
 public:
  explicit ZstdInput(ByteInput& inner)
      : inner_(inner), block_(new char[kCompressedBlock]), stream_(ZSTD_createDStream()) {}
  ~ZstdInput() override { ZSTD_freeDStream(stream_); }

  long read(char* buffer, std::size_t size, std::string& error) override {
    if (stream_ == nullptr) {
      error = "cannot start decompressing: out of memory";
      return -1;
    }
    ZSTD_outBuffer out{buffer, size, 0};
    while (out.pos == 0 && size > 0) {
      if (in_.pos == in_.size && !at_end_) {
        long n = inner_.read(block_.get(), kCompressedBlock, error);
        if (n < 0) return -1;
        if (n == 0) at_end_ = true;
        in_ = {block_.get(), static_cast<std::size_t>(n), 0};
      }
      const bool no_input = in_.pos == in_.size;
      if (no_input && frame_done_) return 0;
      // Without input, what libzstd holds decoded is still given out.
      const std::size_t in_before = in_.pos, out_before = out.pos;
      std::size_t hint = ZSTD_decompressStream(stream_, &out, &in_);
      if (ZSTD_isError(hint)) {
        error = zstd_damage(hint);
        return -1;
      }
      keep_header(in_before);
      decoded_ += out.pos - out_before;
      frame_done_ = hint == 0;
      if (frame_done_ && !frame_whole(error)) return -1;
      if (no_input && out.pos == 0 && !frame_done_) {
        // The last frame must be whole.
        error = "the zstd data ends too early";
        return -1;
      }
    }
    return static_cast<long>(out.pos);
  }

 private:
  // Keeps the first bytes of the frame being read, from those libzstd took from in_.pos
  // at in_before on.
  void keep_header(std::size_t in_before) {
    const char* taken = static_cast<const char*>(in_.src) + in_before;
    std::size_t n = std::min(in_.pos - in_before, kLongestFrameHeader - header_.size());
    header_.append(taken, n);
  }

  // At the end of a frame: whether it held the content size its header declares (a
  // skippable frame holds none); false with the reason in error. Then the next frame
  // starts.
  bool frame_whole(std::string& error) {
    unsigned long long declared = ZSTD_getFrameContentSize(header_.data(), header_.size());
    const bool whole = declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == decoded_;
    header_.clear();
    decoded_ = 0;
    if (!whole) error = zstd_damage(0);
    return whole;
  }

  ByteInput& inner_;
  std::unique_ptr<char[]> block_;
  ZSTD_DStream* stream_;
  ZSTD_inBuffer in_{nullptr, 0, 0};
  bool at_end_ = false;
  bool frame_done_ = true;
  std::string header_;         // the first bytes of the frame being read
  std::uint64_t decoded_ = 0;  // the bytes its content has given so far
};

}  // namespace

std::unique_ptr<ByteInput> decompressed_input(ByteInput& inner, TableFormat compression) {
  if (compression == TableFormat::kGzip) return std::make_unique<GzipInput>(inner);
  return std::make_unique<ZstdInput>(inner);
}

}  // namespace data
