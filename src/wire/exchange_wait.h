#pragma once
// How the wire helper waits while an exchange is outstanding: a frame went out and its
// answer may come within microseconds on a local wire, or an answer was handed over and
// the client's next request may follow at once. Waking the sleeping helper costs more
// than the exchange itself, and through the helper an exchange would wake it twice more
// than a program that sends by itself; so for a bounded while the helper looks for work
// without sleeping, and its client waits as it would for a frame from the wire. Staying
// awake pays only where it is noticed at once and takes a CPU nobody else wants: not for
// a far end that answers slowly, not on a machine busy with more runnable processes than
// CPUs (the client and the far end would wait for the CPU it holds). Where the helper and
// its client share one CPU only, it yields that CPU whenever it finds nothing to do, so
// that the client runs at once and is then woken without a wake-up of a sleeping CPU.
// With nothing outstanding it sleeps: an idle helper costs no CPU.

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

// How to stay awake now: not at all on a machine with more runnable processes than CPUs
// besides this one (/proc/loadavg); yielding when this thread and process `partner` may
// run on one CPU only (their affinities, which anyone may read); else on a CPU of its own.
// Looked up again at most every 20 ms, so that a taskset or a build that starts is
// followed.
enum class Awake { No, Yielding, Alone };
class AwakeWay {
 public:
  Awake now(pid_t partner, std::uint64_t nowNs);

 private:
  pid_t partner_ = 0;
  std::uint64_t nextLookNs_ = 0;
  Awake way_ = Awake::No;
};

}  // namespace zv::wire
