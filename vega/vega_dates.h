// The dates of the expression language said in Vega's: the date reader of data/lang/date.h and
// the parts and text of a date, as chains of calculate steps that give what grf data gives.
#pragma once

#include <functional>
#include <string>

#include "data/lang/functions.h"

namespace vega {

// Adds a calculate step computing the Vega expression and returns the reference to the
// field it sets.
using VegaStepAdder = std::function<std::string(const std::string& expression)>;

// How the date reader takes a text, as data::read_date does: eight digits as a date or
// not, and the order of day-month-year texts as a Vega expression giving 0 (none), 1 (day
// first), 2 (month first) or null (no date at all); empty for none.
struct VegaDateReading {
  bool eight_digits = false;
  std::string order;
};

// The date in text (a reference to a string or null), read as data::read_date reads it:
// the reference to a field holding null when it is no date, else [day, nanosecond] (see
// data::DateTime).
std::string vega_date_of(const std::string& text, const VegaDateReading& how,
                         const VegaStepAdder& step);

// The date of the year, month and day (references to numbers or null), as
// data::date_from_parts makes it: [day, 0], or null.
std::string vega_date_from_parts(const std::string& year, const std::string& month,
                                 const std::string& day, const VegaStepAdder& step);

// What the date functions give of a date (a reference to null or [day, nanosecond]): a
// number, or null when the date is null, as the function of the part gives it.
std::string vega_date_part(const std::string& date, data::DatePart part, const VegaStepAdder& step);

// The text DATE gives of a date (a reference to null or [day, nanosecond]), or null.
std::string vega_date_text(const std::string& date, const VegaStepAdder& step);

}  // namespace vega
