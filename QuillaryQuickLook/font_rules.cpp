/*
 * Turns a CSS font text into a family, a size and two style flags. The text is cut at the first
 * "px ": the words before it give the size and style, and the comma list after it gives the
 * family, of which the first non-empty name is used. Parts that are missing or unreadable fall
 * back to defaults.
 */
#include "font_rules.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace quicklook {
namespace {

// Runs of spaces yield no empty tokens. After the last word, end is the text's size, so start
// moves past it and the loop stops.
std::vector<std::string_view> split_spaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The whole token must be a number: "28" gives 28, while "28a" gives nothing.
std::optional<double> number(std::string_view token) {
  double value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// Admitting digits alone keeps out forms such as "1e3", which number would accept.
bool whole_number_above_599(std::string_view token) {
  if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto value = number(token);
  return value && *value > 599;
}

std::string_view trim_family(std::string_view piece) {
  auto junk = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\'' || c == '"'; };
  while (!piece.empty() && junk(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && junk(piece.back())) piece.remove_suffix(1);
  return piece;
}

std::string generic_family(std::string family) {
  std::string lower = family;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The comparison ignores case, but a family that is not generic is returned in its own spelling.
  if (lower == "sans-serif") return "Helvetica Neue";
  if (lower == "serif") return "Times";
  if (lower == "monospace") return "Menlo";
  return family;
}

}  // namespace

FontRequest font_request(std::string_view css) {
  FontRequest font;
  std::vector<std::string_view> tokens;
  std::string family;
  if (size_t px = css.find("px "); px != std::string_view::npos) {
    tokens = split_spaces(css.substr(0, px));
    if (!tokens.empty()) font.size = number(tokens.back()).value_or(16);
    std::string_view rest = css.substr(px + 3);
    while (!rest.empty() && family.empty()) {
      size_t comma = rest.find(',');
      family = trim_family(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
  }
  if (!(font.size >= 1)) font.size = 1;  // also catches NaN
  font.size = std::min(font.size, 4096.0);
  font.family = family.empty() ? "Helvetica Neue" : generic_family(family);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "italic" || tokens[i] == "oblique") font.italic = true;
    // The last token is the size, so it is not tested as a weight: "700px Arial" is large, not
    // bold.
    if (tokens[i] == "bold" || (i + 1 < tokens.size() && whole_number_above_599(tokens[i]))) font.bold = true;
  }
  return font;
}

}  // namespace quicklook
