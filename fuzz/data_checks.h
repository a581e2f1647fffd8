// What must hold when the data library reads arbitrary bytes, shared by the fuzz target
// and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace data {

// The first byte picks what the rest is. 'E': an expression, compiled against a small
// table and, when it compiles, evaluated for each of its rows: a problem must point into
// the text, a number must be finite, a text must be readable. 'J': a JSON table (an array
// of objects, or with a second byte 'L' one object per line), read a byte at a time and
// whole (both must give the same columns, rows and error), every value sound. 'F': a DBF
// table, read to its end or its error, every value sound. 'P': a PostgreSQL connection
// name ("postgresql:" and the rest, or with a second byte 'U' "postgresql://" and the
// rest): what is shown of it holds no password that libpq would read; the rest is also
// checked as a query. 'W': a text read as a date in every order, with and without eight
// digits: what reads is a real day and time whose parts are in range and whose text reads
// back as the same instant. Anything else: the second byte picks the separator and the
// third the size of each read (its low six bits) and a category limit (its top two: 0 for
// none, up to 3), the rest is a CSV file, read in
// pieces into a small block and whole into a large one (both must give the same rows,
// each as wide as the header, and meet the same facts at the same places) and summed as a
// bar graph, a pie chart and a regression by its first two columns, in one pass and by
// threads in chunks of that size (both must give the same numbers, warnings and problem).
// Returns "" when that held, else what went wrong.
std::string check_data(const std::uint8_t* data, std::size_t size);

}  // namespace data
