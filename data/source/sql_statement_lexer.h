// What the server's parser sees of a query's statements, found without a server: its ';'
// outside texts, quoted names, dollar-quoted texts and comments.
#pragma once

#include <string>
#include <string_view>

namespace data {

// Why sql is not one statement ("the query must be one statement", "the query is empty"),
// or empty when it is: its ';' are found outside texts, quoted names, dollar-quoted
// texts and comments, as the server's parser finds them.
std::string statement_problem(std::string_view sql);

}  // namespace data
