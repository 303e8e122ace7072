/*
 * Keeps a fractional token count that starts full and is topped up only when `take` is called, so
 * no timer is needed.
 */
#pragma once
// A rate limit: `burst` at once, refilled at `rate` per second.
#include <algorithm>
#include <chrono>

namespace quillary::relay {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;
  TokenBucket(double rate, double burst, Clock::time_point now = Clock::now())
      : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}

  bool take(Clock::time_point now = Clock::now()) {
    const std::chrono::duration<double> elapsed = now - last_;
    last_ = now;
    // At a rate of 2, a quarter second adds half a token; idle time never saves up more than
    // `burst`.
    tokens_ = std::min(burst_, tokens_ + std::max(0.0, elapsed.count()) * rate_);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double rate_, burst_, tokens_;
  Clock::time_point last_;
};

}  // namespace quillary::relay
