#pragma once
#include <string>

namespace quicklook {

// The renderer's error: one of the four preview failures, or a system error (opening or
// reading a file) whose own message is passed on unchanged.
struct Failure {
  enum class Kind { invalidFile, unavailable, rendering, invalidArtwork, system };
  Kind kind;
  std::string message;  // rendering and system only

  static Failure invalidFile() { return {Kind::invalidFile, {}}; }
  static Failure unavailable() { return {Kind::unavailable, {}}; }
  static Failure rendering(std::string text) { return {Kind::rendering, std::move(text)}; }
  static Failure invalidArtwork() { return {Kind::invalidArtwork, {}}; }
  static Failure system(std::string text) { return {Kind::system, std::move(text)}; }

  std::string description() const {
    switch (kind) {
      case Kind::invalidFile: return "Unable to read the Quillary document.";
      case Kind::unavailable: return "Unable to start the Quillary preview renderer.";
      case Kind::invalidArtwork: return "Unable to display the contents of this Quillary document.";
      case Kind::rendering:
      case Kind::system: return message;
    }
    return message;
  }
};

}  // namespace quicklook
