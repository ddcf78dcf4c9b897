#pragma once
// How the wire helper waits while an exchange is outstanding: a frame went out and its
// answer may come within microseconds on a local wire, or an answer was handed over and
// the client's next request may follow at once. Waking the sleeping helper costs more
// than the exchange itself, and through the helper an exchange would wake it twice more
// than a program that sends by itself; so for a bounded while the helper looks for work
// without sleeping, and its client waits as it would for a frame from the wire. Staying
// awake pays only where it is noticed at once: not for a far end that answers slowly, not
// on a CPU so busy that the helper is not running while it stays awake, not where the
// helper and its client may share one CPU only. With nothing outstanding it sleeps: an
// idle helper costs no CPU.

#include <sched.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>

namespace zv::wire {

// Longer than an answer on a local wire takes; short enough that a station that does not
// answer costs little CPU.
inline constexpr std::uint64_t kExchangeAwakeNs = 150'000;

// Whether staying awake pays. Each answer is judged by when the kernel took it in: later
// than the awake time after its frame went out (an adapter on the mains answers in
// milliseconds), or not at all, or (while awake) noticed long after it came because the
// CPU was busy with others, it counts as a miss. After kMisses in a row the helper sleeps,
// and stays awake again only every kProbeEvery-th exchange, to find out whether it pays
// again; one that pays ends the misses.
class AwakeChoice {
 public:
  static constexpr unsigned kMisses = 2;
  static constexpr unsigned kProbeEvery = 16;
  static constexpr std::uint64_t kLateNoticeNs = 30'000;

  // Whether to stay awake for the exchange that starts now.
  bool stay_awake() { return pays() || ++sinceProbe_ % kProbeEvery == 0; }
  // Whether staying awake paid lately.
  bool pays() const { return misses_ < kMisses; }
  // The frame that went out at `sentNs` was answered at `arrivalNs` and that was noticed
  // at `noticedNs` (all realtime_ns()), `awake` or not.
  void answered(std::uint64_t sentNs, std::uint64_t arrivalNs, std::uint64_t noticedNs, bool awake) {
    if (arrivalNs > sentNs + kExchangeAwakeNs || (awake && noticedNs > arrivalNs + kLateNoticeNs))
      missed();
    else if (awake)
      misses_ = 0;
  }
  void missed() {
    if (misses_ < kMisses) ++misses_;
  }

 private:
  unsigned misses_ = 0;
  unsigned sinceProbe_ = 0;
};

inline std::uint64_t clock_ns(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}
inline std::uint64_t monotonic_ns() { return clock_ns(CLOCK_MONOTONIC); }
// The clock of the kernel's arrival stamps.
inline std::uint64_t realtime_ns() { return clock_ns(CLOCK_REALTIME); }

// Whether this thread and process `partner` may run on different CPUs, from their CPU
// affinities (anyone may read them); looked up again at most every 100 ms, so that a
// taskset of either is followed.
class CpuApart {
 public:
  bool apart(pid_t partner, std::uint64_t nowNs) {
    if (nowNs < nextLookNs_ && partner == partner_) return apart_;
    partner_ = partner;
    nextLookNs_ = nowNs + kLookEveryNs;
    cpu_set_t own, theirs;
    if (sched_getaffinity(0, sizeof own, &own) != 0 || sched_getaffinity(partner, sizeof theirs, &theirs) != 0)
      return apart_ = true;
    CPU_OR(&own, &own, &theirs);
    return apart_ = CPU_COUNT(&own) > 1;
  }

 private:
  static constexpr std::uint64_t kLookEveryNs = 100'000'000;
  pid_t partner_ = 0;
  std::uint64_t nextLookNs_ = 0;
  bool apart_ = true;
};

}  // namespace zv::wire
