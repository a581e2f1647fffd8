// When the buffered writer writes, and what it does once a write has failed.
#include "io/buffered_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace io {

namespace {

// Asks the descriptor, since the temporary file has no name to look up. The -1 of a failed fstat
// matches no expected size, so it fails the check.
off_t size_of(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : -1;
}

TEST(BufferedWriter, WritesOnlyWhenFullOrFlushed) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  int fd = fileno(file);
  BufferedWriter out(fd);
  // Three quarters of kFlushAt and one byte make 49153 bytes, under the limit of 65536, so nothing
  // is out yet. The fourth piece brings 65537, and all of them go out at once.
  std::string piece(BufferedWriter::kFlushAt / 4, 'a');
  for (int i = 0; i < 3; ++i) out.put(piece);
  out.put("b");
  EXPECT_EQ(size_of(fd), 0);
  // The piece that reaches the limit goes out with everything before it.
  out.put(piece);
  EXPECT_EQ(size_of(fd), static_cast<off_t>(4 * piece.size() + 1));
  out.put("tail");
  EXPECT_EQ(size_of(fd), static_cast<off_t>(4 * piece.size() + 1));
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(size_of(fd), static_cast<off_t>(4 * piece.size() + 5));
  EXPECT_TRUE(out.flush());  // nothing left: nothing written
  EXPECT_FALSE(out.failed());
  std::string back(static_cast<std::size_t>(size_of(fd)), '\0');
  // Reads at offset 0 explicitly: the writes have left the file position at the end.
  ASSERT_EQ(pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(back, piece + piece + piece + "b" + piece + "tail");
  std::fclose(file);
}

TEST(BufferedWriter, ARecordAppendedInPiecesIsWrittenWholeOrDiscarded) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  int fd = fileno(file);
  BufferedWriter out(fd);
  std::string piece(BufferedWriter::kFlushAt, 'a');
  out.append(piece);
  out.append("end");
  EXPECT_EQ(size_of(fd), 0);
  out.flush_when_full();
  EXPECT_EQ(size_of(fd), static_cast<off_t>(piece.size() + 3));
  out.append("dropped");
  out.discard();
  // Discarding is no failure: flush() finds an empty buffer, writes nothing and still returns
  // true.
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(size_of(fd), static_cast<off_t>(piece.size() + 3));
  std::fclose(file);
}

TEST(BufferedWriter, AFailedWriteDropsTheRest) {
  // A descriptor open only for reading makes the write fail at once with EBADF.
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  BufferedWriter out(fd);
  out.put("lost");
  EXPECT_FALSE(out.failed());  // not written yet
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), EBADF);
  // Dropped on arrival, so the buffer stays empty however much is put and the first errno is kept.
  out.put(std::string(BufferedWriter::kFlushAt, 'x'));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), EBADF);
  close(fd);
}

}  // namespace

}  // namespace io
