#pragma once
// How often one viewer may comment: a few at once, then one every two seconds. Every comment
// wakes every waiting viewer and runs in the presenter's page, so one viewer must not be able to
// flood either. Viewers are told apart by their viewer id; the table is bounded.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillary {

class CommentRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kBurst = 5;
  static constexpr auto kEvery = std::chrono::seconds(2);
  // Viewers remembered at once; beyond it, those that are back to a full allowance are forgotten.
  static constexpr std::size_t kViewers = 4096;

  // Whether `viewer` may comment now; counts the comment when it may.
  bool admit(std::string_view viewer, Clock::time_point now);

 private:
  struct Allowance {
    double left = kBurst;
    Clock::time_point at;
  };
  static double refilled(const Allowance& allowance, Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Allowance> viewers_;
};

}  // namespace quillary
