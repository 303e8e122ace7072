#pragma once
// Reading and safely writing drawing files; the native side moves their text byte for byte.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quillary {

inline constexpr std::uintmax_t kMaxDrawingBytes = 26214400;  // 25 MiB

struct Document {
  std::string path, text, stamp;
};

// Extension "quillary", "sketchloom" or "json", ASCII letter case ignored.
bool supported(const std::filesystem::path& path);

// The stamp: SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string digest(std::string_view bytes);

// The whole file as bytes; the system's message on failure. `piece` (when given) sees each piece
// read, in order, while it is still in the cache.
std::expected<std::string, std::string> read_bytes(const std::filesystem::path& path,
                                                   const std::function<void(std::string_view)>& piece = {});

// A supported file of at most 25 MiB, valid UTF-8, with its stamp.
std::expected<Document, std::string> read_drawing(const std::filesystem::path& path);

// Writes `text` only when the file on disk still has `stamp`; gives the new stamp. The text is
// staged beside the file first; `write_lock` (when given) is held only for the comparison and the
// rename, which makes them one step for this process without blocking others for the whole write.
std::expected<std::string, std::string> checked_write(const std::filesystem::path& path, std::string_view stamp,
                                                      std::string_view text, std::mutex* write_lock = nullptr);

}  // namespace quillary
