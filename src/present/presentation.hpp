#pragma once
// The state of live shows: none running until a show starts.
#include <mutex>

namespace quillary {

class Presentation {
 public:
  std::mutex mutex;
};

}  // namespace quillary
