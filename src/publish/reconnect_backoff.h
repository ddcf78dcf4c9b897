#pragma once
// The pauses between attempts to reach a server that is away: doubling from the first
// up to the longest, and back to the first once a connection was made, so that a broker
// that is down for a day costs a try a minute, and one that restarts is back in seconds.

#include <algorithm>
#include <chrono>

namespace zv {

class ReconnectBackoff {
 public:
  using Duration = std::chrono::milliseconds;
  ReconnectBackoff(Duration first, Duration longest) : first_(first), longest_(std::max(first, longest)), next_(first) {}

  // The pause before the next attempt; the one after it is twice as long, up to the longest.
  Duration next() {
    const Duration pause = next_;
    next_ = std::min(longest_, next_ * 2);
    return pause;
  }
  void reset() { next_ = first_; }

 private:
  Duration first_, longest_, next_;
};

}  // namespace zv
