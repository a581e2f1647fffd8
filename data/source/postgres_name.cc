// Reading a PostgreSQL name as libpq does, far enough to find its passwords.
#include "data/source/postgres_name.h"

#include <algorithm>
#include <cctype>

namespace data {

namespace {

constexpr std::string_view kUrlPrefixes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kKeywordPrefix = "postgresql:";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's %-encoded text decoded (a bad escape kept as it is).
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The parts of a connection name that hold a password, as libpq reads them: a URL's
// userinfo after its first ':' and any "password" query parameter; a keyword string's
// password=VALUE pairs (with the blanks around them).
struct Span {
  std::size_t begin, end;              // what is left out of the shown name
  std::size_t value_begin, value_end;  // the password as written
};

std::vector<Span> url_password_spans(std::string_view url) {
  std::vector<Span> spans;
  std::size_t start = url.find("://") + 3;
  // libpq looks for the userinfo's '@' up to the first '/'.
  std::size_t at = url.find_first_of("@/", start);
  std::size_t after_userinfo = start;
  if (at != std::string_view::npos && url[at] == '@') {
    std::size_t colon = url.find(':', start);
    if (colon < at) spans.push_back({colon, at, colon + 1, at});
    after_userinfo = at + 1;
  }
  std::size_t question = url.find('?', after_userinfo);
  if (question == std::string_view::npos) return spans;
  std::size_t p = question + 1;
  while (p <= url.size()) {
    std::size_t amp = url.find('&', p);
    if (amp == std::string_view::npos) amp = url.size();
    std::string_view pair = url.substr(p, amp - p);
    std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && percent_decoded(pair.substr(0, eq)) == "password") {
      // The pair and the '&' after it; the last one takes the separator before it.
      std::size_t begin = p, end = amp < url.size() ? amp + 1 : amp;
      if (amp == url.size()) begin = p - 1;
      spans.push_back({begin, end, p + eq + 1, amp});
    }
    p = amp + 1;
  }
  return spans;
}

// A blank as libpq's parser takes it: the C locale's white space.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<Span> keyword_password_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t pair_begin = p;
    while (p < text.size() && blank(text[p])) ++p;
    if (p == text.size()) break;
    std::size_t key_begin = p;
    while (p < text.size() && text[p] != '=' && !blank(text[p])) ++p;
    std::string_view key = text.substr(key_begin, p - key_begin);
    while (p < text.size() && blank(text[p])) ++p;
    if (p == text.size() || text[p] != '=') {
      // libpq refuses the rest, and none of it is shown: it may be a password mistyped.
      spans.push_back({pair_begin, text.size(), text.size(), text.size()});
      return spans;
    }
    ++p;
    while (p < text.size() && blank(text[p])) ++p;
    std::size_t value_begin = p;
    if (p < text.size() && text[p] == '\'') {
      ++p;
      while (p < text.size() && text[p] != '\'') p += text[p] == '\\' ? 2 : 1;
      if (p < text.size()) ++p;
    } else {
      while (p < text.size() && !blank(text[p])) p += text[p] == '\\' ? 2 : 1;
    }
    p = std::min(p, text.size());
    if (key == "password") spans.push_back({pair_begin, p, value_begin, p});
  }
  return spans;
}

std::vector<Span> password_spans(std::string_view data) {
  if (is_postgres_url(data)) return url_password_spans(data);
  // Without a '=', the rest is a database's name.
  if (data.starts_with(kKeywordPrefix) && data.find('=') != std::string_view::npos) {
    std::vector<Span> spans = keyword_password_spans(data.substr(kKeywordPrefix.size()));
    for (Span& s : spans) {
      s.begin += kKeywordPrefix.size();
      s.end += kKeywordPrefix.size();
      s.value_begin += kKeywordPrefix.size();
      s.value_end += kKeywordPrefix.size();
    }
    return spans;
  }
  return {};
}

}  // namespace

bool is_postgres_url(std::string_view data) {
  for (std::string_view prefix : kUrlPrefixes) {
    if (data.starts_with(prefix)) return true;
  }
  return false;
}

bool is_postgres_name(std::string_view data) {
  return data.starts_with(kKeywordPrefix) || is_postgres_url(data);
}

std::string without_password(std::string_view data) {
  std::vector<Span> spans = password_spans(data);
  std::string shown;
  std::size_t from = 0;
  for (const Span& s : spans) {
    // Spans may overlap: a last parameter takes the separator before it.
    std::size_t begin = std::max(s.begin, from);
    shown.append(data.substr(from, begin - from));
    from = std::max(from, s.end);
  }
  shown.append(data.substr(from));
  if (!is_postgres_url(data)) {
    while (shown.size() > kKeywordPrefix.size() && blank(shown.back())) shown.pop_back();
  }
  return shown;
}

std::string libpq_conninfo(std::string_view name) {
  if (is_postgres_url(name)) return std::string(name);
  return std::string(name.substr(kKeywordPrefix.size()));
}

std::vector<std::string> written_passwords(std::string_view name) {
  std::vector<std::string> secrets;
  for (const Span& s : password_spans(name)) {
    std::string_view written = name.substr(s.value_begin, s.value_end - s.value_begin);
    secrets.emplace_back(written);
    if (is_postgres_url(name)) secrets.push_back(percent_decoded(written));
  }
  return secrets;
}

std::string without_secrets(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at; (at = text.find(secret)) != std::string::npos;) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

}  // namespace data
