#pragma once
// Reading and safely writing drawing files; the native side moves their text byte for byte.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillary {

inline constexpr std::uintmax_t kMaxDrawingBytes = 26214400;  // 25 MiB

struct Document {
  std::string path, text, stamp;
};
nlohmann::json to_json(const Document& document);

// Extension "quillary", "sketchloom" or "json", ASCII letter case ignored.
bool supported(const std::filesystem::path& path);

// The stamp: SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string digest(std::string_view bytes);

// The whole file as bytes; the system's message on failure.
std::expected<std::string, std::string> read_bytes(const std::filesystem::path& path);

// A supported file of at most 25 MiB, valid UTF-8, with its stamp.
std::expected<Document, std::string> read_drawing(const std::filesystem::path& path);

// Writes `text` only when the file on disk still has `stamp`; gives the new stamp. The caller
// holds the write lock, which makes the comparison and the write one step for this process.
std::expected<std::string, std::string> checked_write(const std::filesystem::path& path, std::string_view stamp,
                                                      std::string_view text);

}  // namespace quillary
