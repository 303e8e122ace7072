#pragma once
#include <string>
#include <string_view>

namespace quillary {

// `text` without white space (Unicode) at either end.
std::string trim(std::string_view text);

// A name the user typed for a new file or folder: not empty, no "/" or "\", no "..".
bool acceptable_name(std::string_view trimmed);

// ASCII-case-insensitive suffix test.
bool ends_with_ci(std::string_view text, std::string_view suffix);
// A drawing's file name: ends with ".quillary" or ".sketchloom", in any case.
bool is_document_name(std::string_view file_name);

// Unicode lower case of UTF-8 text.
std::string lower(std::string_view text);

}  // namespace quillary
