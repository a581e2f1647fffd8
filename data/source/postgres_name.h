// The names of a PostgreSQL database as --data takes them (a URL or a libpq keyword
// string), and the hiding of the passwords they may hold: from the name as messages,
// pictures and charts show it, and from libpq's and the server's messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

// Whether a --data names a PostgreSQL database: a "postgresql://" or "postgres://" URL, or
// "postgresql:" and a libpq keyword string ("postgresql:host=db dbname=sales").
bool is_postgres_name(std::string_view data);

// Whether the name is a PostgreSQL URL ("postgresql://" or "postgres://").
bool is_postgres_url(std::string_view data);

// The name as messages, pictures and charts show it: a URL's or keyword string's password
// left out ("postgresql://ann@db/sales" for "postgresql://ann:secret@db/sales"); any other
// name as it is.
std::string without_password(std::string_view data);

// What libpq is given for a PostgreSQL name: a URL as it is, a keyword string without its
// prefix.
std::string libpq_conninfo(std::string_view name);

// The passwords the name holds where libpq reads them, each as written and, in a URL, also
// %-decoded: the texts to keep out of every message.
std::vector<std::string> written_passwords(std::string_view name);

// text with every occurrence of each secret replaced by "***".
std::string without_secrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace data
