/*
 * Simulated time: a forward-only now plus a time-ordered queue of callbacks, which sleeps and
 * advance_until run when due. Once paced, reading the time first runs whatever real elapsed time
 * has made due.
 */
#include "base/virtual_clock.h"

#include "base/clock.h"

namespace zv {

void VirtualClock::schedule_at(std::uint64_t at_us, std::function<void()> event) {
  // A time already past is clamped to now_. Equal times run in the order they were scheduled,
  // since the multimap inserts after equal keys.
  events_.emplace(at_us < now_ ? now_ : at_us, std::move(event));
}

std::uint64_t VirtualClock::now_us() {
  if (paced_ && !catchingUp_) {
    // Events that fell due while nobody looked run now, without sleeping.
    catchingUp_ = true;
    const std::uint64_t real = real_now();
    bool stopped = false;
    // run_due must not sleep during catch-up. catchingUp_ keeps an event that reads the time from
    // starting this catch-up again.
    paced_ = false;
    run_due(real, nullptr, stopped);
    paced_ = true;
    if (real > now_) now_ = real;
    catchingUp_ = false;
  }
  return now_;
}

void VirtualClock::pace_with_real_time() {
  RealClock real;
  realOrigin_ = real.now_us();
  virtualOrigin_ = now_;
  paced_ = true;
}

std::uint64_t VirtualClock::real_now() {
  RealClock real;
  // Example: pacing began at now_ 1,000,000 when the monotonic clock read 5,000,000, so a
  // monotonic reading of 5,250,000 gives 1,250,000.
  return virtualOrigin_ + (real.now_us() - realOrigin_);
}

void VirtualClock::sleep_until_real(std::uint64_t at_us) {
  RealClock real;
  const std::uint64_t now = real_now();
  if (at_us > now) real.sleep_us(at_us - now);
}

void VirtualClock::run_due(std::uint64_t deadline_us, const std::function<bool()>& stop, bool& stopped) {
  while (!events_.empty() && events_.begin()->first <= deadline_us) {
    auto next = events_.begin();
    const std::uint64_t at = next->first;
    if (paced_) sleep_until_real(at);
    if (at > now_) now_ = at;
    // The event is moved out and erased before it runs, so events it schedules that fall due by
    // the deadline still run in this loop.
    auto event = std::move(next->second);
    events_.erase(next);
    event();  // may schedule further events
    if (stop && stop()) {
      stopped = true;
      return;
    }
  }
}

void VirtualClock::advance_until(std::uint64_t deadline_us, const std::function<bool()>& stop) {
  bool stopped = false;
  run_due(deadline_us, stop, stopped);
  if (stopped) return;
  if (paced_) sleep_until_real(deadline_us);
  if (deadline_us > now_) now_ = deadline_us;
}

}  // namespace zv
