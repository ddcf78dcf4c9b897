#include "wire/exchange_wait.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/file_descriptor.h"

namespace zv::wire {
namespace {

constexpr std::uint64_t kLookEveryNs = 20'000'000;

bool apart(pid_t partner) {
  cpu_set_t own, theirs;
  if (sched_getaffinity(0, sizeof own, &own) != 0 || sched_getaffinity(partner, sizeof theirs, &theirs) != 0)
    return false;
  CPU_OR(&own, &own, &theirs);
  return CPU_COUNT(&own) > 1;
}

// "0.52 0.58 0.59 2/467 12345": the fourth field counts the runnable, the reader included.
// At most as many others as CPUs: a machine busy beyond that (a build) would take the CPU
// from whoever waits behind the one that stays awake.
bool idle_cpu() {
  FileDescriptor file(::open("/proc/loadavg", O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  char text[128] = {};
  const ssize_t n = ::read(file.get(), text, sizeof text - 1);
  if (n <= 0) return false;
  const char* field = text;
  for (int skipped = 0; skipped < 3 && field != nullptr; ++skipped) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return false;
  const long running = std::strtol(field, nullptr, 10);
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  // The client and the far end may be among them: they are what staying awake serves.
  return running > 0 && running - 1 <= cpus;
}

}  // namespace

Awake AwakeWay::now(pid_t partner, std::uint64_t nowNs) {
  if (nowNs < nextLookNs_ && partner == partner_) return way_;
  partner_ = partner;
  nextLookNs_ = nowNs + kLookEveryNs;
  if (!idle_cpu()) return way_ = Awake::No;
  return way_ = apart(partner) ? Awake::Alone : Awake::Yielding;
}

}  // namespace zv::wire
