/*
 * Small text helpers for file names, built on GLib's UTF-8 and ASCII functions.
 */
#include "files/names.hpp"

#include <glib.h>

namespace quillary {

std::string trim(std::string_view text) {
  std::string copy(text);
  // The character functions below need valid UTF-8, so other bytes come back untrimmed.
  if (!g_utf8_validate(copy.data(), static_cast<gssize>(copy.size()), nullptr)) return copy;
  const char* begin = copy.data();
  const char* end = begin + copy.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back by a whole character, since a Unicode space may take several bytes.
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

bool acceptable_name(std::string_view trimmed) {
  // ".." is refused anywhere, so "a..b" fails while "a.b" passes.
  return !trimmed.empty() && trimmed.find('/') == std::string_view::npos &&
         trimmed.find('\\') == std::string_view::npos && trimmed.find("..") == std::string_view::npos;
}

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // Compares only the tail, by length, because a string_view need not end in a NUL.
  return g_ascii_strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

std::string lower(std::string_view text) {
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(down);
  g_free(down);
  return out;
}

bool is_document_name(std::string_view file_name) {
  return ends_with_ci(file_name, ".quillary") || ends_with_ci(file_name, ".sketchloom");
}

}  // namespace quillary
