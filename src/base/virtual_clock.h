#pragma once
// A clock that only moves when somebody sleeps. Events scheduled on it (the simulated
// adapters' answers) run in time order as it advances, so a wait of 20 s in the code
// under test costs no real time and runs the production code path.

#include <cstdint>
#include <functional>
#include <map>

#include "base/clock.h"

namespace zv {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::uint64_t start_us = 1'000'000) : now_(start_us) {}

  std::uint64_t now_us() override;
  void sleep_us(std::uint64_t us) override { advance_until(now_us() + us, nullptr); }

  // From now on time moves with the monotonic clock (a program running on simulated
  // adapters for a person): reading the time catches up with real time, running the events
  // that fell due meanwhile, and advancing sleeps for real until each event and the
  // deadline. Scheduling is unchanged.
  void pace_with_real_time();

  // Runs `event` when time reaches `at_us` (at once, on the next advance, when due).
  void schedule_at(std::uint64_t at_us, std::function<void()> event);
  void schedule_after_us(std::uint64_t us, std::function<void()> event) {
    schedule_at(now_ + us, std::move(event));
  }

  // Advances to `deadline_us`, running due events in order; stops early, at the time of
  // the event, as soon as `stop` (when given) is true after an event ran.
  void advance_until(std::uint64_t deadline_us, const std::function<bool()>& stop);

  std::size_t pending_events() const { return events_.size(); }

 private:
  // Runs the events due by `deadline_us` in time order; with `paced`, sleeps for real
  // until each one's time first.
  void run_due(std::uint64_t deadline_us, const std::function<bool()>& stop, bool& stopped);
  std::uint64_t real_now();
  void sleep_until_real(std::uint64_t at_us);

  std::uint64_t now_;
  bool paced_ = false;
  bool catchingUp_ = false;
  std::uint64_t realOrigin_ = 0;     // the monotonic clock when pacing began
  std::uint64_t virtualOrigin_ = 0;  // now_ then
  std::multimap<std::uint64_t, std::function<void()>> events_;
};

}  // namespace zv
