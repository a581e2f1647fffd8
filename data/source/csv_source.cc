// CSV rows as table rows.
#include "data/source/csv_source.h"

#include <unistd.h>

namespace data {

// Members are initialised in declaration order, so input_ must stay declared before reader_, which
// is built on *input_ because the parameter has been moved from.
CsvSource::CsvSource(std::unique_ptr<ByteInput> input, char separator, int owned_fd,
                     std::size_t block_size)
    : input_(std::move(input)), reader_(*input_, separator, block_size), owned_fd_(owned_fd) {}

// The descriptor is closed before input_ is destroyed; a negative one, such as the default -1, is
// not owned.
CsvSource::~CsvSource() {
  if (owned_fd_ >= 0) close(owned_fd_);
}

TableSource::Status CsvSource::next(std::string& error) {
  switch (reader_.next(error)) {
    case CsvReader::kRow:
      return kRow;
    case CsvReader::kEnd:
      return kEnd;
    // Leaves the switch for the final return, so a status without a case would also end as kError.
    case CsvReader::kError:
      break;
  }
  return kError;
}

}  // namespace data
