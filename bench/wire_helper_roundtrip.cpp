// The wire helper against libpcap directly, in one run on a veth pair between two
// namespaces made here: the 64-byte exchange round trip through the transport (median
// and p99), a 1 MiB stop-and-wait transfer (1024 frames of 1056 bytes, each sent when the
// previous one's answer is back), the CPU time each exchange costs (this process, and the
// helper), each with the processes placed three ways: where the scheduler puts them, the
// program and the helper on one CPU, and on two different CPUs (the responder, the far
// end, is left to the scheduler). Then the helper's CPU time while a handle is open and
// nothing is outstanding, and `zv350ctl scan` (a scan and one scan cycle against plcsim)
// run by root (libpcap) and by an unprivileged member of the helper's group (through the
// helper). On a machine busy with other work the helper does not stay awake for answers
// (wire/exchange_wait.h): the figures are then those of its sleeping path. Needs root.
// Usage: wire_helper_roundtrip [exchanges] [scans]

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/user_notice.h"
#include "support/background_process.h"
#include "support/memory_network.h"
#include "support/process.h"
#include "roundtrip_stats.h"
#include "support/veth_network.h"
#include "support/wire_helper_copies.h"
#include "transport/helper_backend.h"
#include "transport/pcap_backend.h"
#include "transport/transport.h"

using namespace zv;
using namespace zv::bench;

namespace {

// Byte 16 of a request that asks for its answer a millisecond late, as an adapter on the
// mains would give it.
constexpr std::size_t kSlowAt = 16;
constexpr std::uint8_t kSlow = 0x5D;
constexpr int kSlowExchanges = 200;

// Answers every 0x88E1 frame addressed to the peer with a 64-byte frame back, until killed.
[[noreturn]] void respond(int fd, const MacAddress& self) {
  std::uint8_t frame[2048];
  for (;;) {
    const long n = test::raw_receive(fd, frame, sizeof frame, 50);
    if (n < 14 || get_be16(frame + 12) != 0x88E1 || !std::equal(self.begin(), self.end(), frame)) continue;
    if (n > static_cast<long>(kSlowAt) && frame[kSlowAt] == kSlow) usleep(1000);
    std::uint8_t answer[64] = {};
    std::copy(frame + 6, frame + 12, answer);
    std::copy(self.begin(), self.end(), answer + 6);
    put_be16(answer + 12, 0x88E1);
    answer[15] = frame[15] | 1;
    std::copy(frame + 20, frame + 24, answer + 20);
    test::raw_send(fd, answer, sizeof answer);
  }
}

// CPU time a process has used (ns), from the scheduler's own account.
std::uint64_t cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  std::uint64_t ns = 0;
  in >> ns;
  return ns;
}

// Where the processes run: the scheduler's choice, or pinned.
struct Placement {
  const char* name;
  int programCpu;  // -1: not pinned
  int helperCpu;
};
constexpr Placement kPlacements[] = {
    {"as scheduled", -1, -1}, {"one CPU", 0, 0}, {"two CPUs", 0, 1}};

// Pins `pid` to `cpu`, or (-1) gives it back the CPUs this program was started on (all,
// unless it was started under taskset).
void pin(pid_t pid, int cpu) {
  static const cpu_set_t started = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
  }();
  cpu_set_t set = started;
  if (cpu >= 0) {
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
  }
  sched_setaffinity(pid, sizeof set, &set);
}

struct Timings {
  Stats roundTrip;
  double transferMs;
  double cpuPerExchangeUs;  // this process and the helper together
  double helperCpuPerExchangeUs;
  double slowRoundTripUs;  // median, the far end answering a millisecond late
  double slowCpuPerExchangeUs;
  double slowHelperCpuPerExchangeUs;
};

Timings run_exchanges(CaptureBackend& backend, const test::VethNetwork& veth, int exchanges, std::uint32_t base,
                      const Placement& placement) {
  RealClock clock;
  RecordingNotice notice;
  Transport transport(backend, clock, notice);
  pin(0, placement.programCpu);
  transport.open_all_nics();
  auto* helper = dynamic_cast<HelperBackend*>(&backend);
  const pid_t helperPid = helper != nullptr ? helper->helper_pid() : -1;
  if (helperPid > 0) pin(helperPid, placement.helperCpu);
  std::uint8_t buffer[1514];
  int length = 0;
  auto exchange = [&](std::size_t size, std::uint32_t sequence, bool slow = false) {
    auto frame = test::make_frame(veth.peerMac, veth.programMac, 0x88E1, size);
    put_le32(frame.data() + 20, sequence);
    if (slow) frame[kSlowAt] = kSlow;
    transport.send_frame(0, frame.data(), frame.size());
    const auto deadline = clock.deadline_after_ms(1000);
    while (!clock.reached(deadline)) {
      if (transport.poll_management_frame(buffer, length)) {
        if (get_le32(buffer + 20) == sequence) return true;
        continue;
      }
      transport.pause(deadline);
    }
    return false;
  };
  for (int i = 0; i < 100; ++i) exchange(64, base + static_cast<std::uint32_t>(i));
  const std::uint64_t ownBefore = cpu_ns(getpid());
  const std::uint64_t helperBefore = helperPid > 0 ? cpu_ns(helperPid) : 0;
  std::vector<double> samples;
  for (int i = 0; i < exchanges; ++i) {
    const auto t0 = Steady::now();
    if (!exchange(64, base + 100000 + static_cast<std::uint32_t>(i))) std::printf("lost exchange %d\n", i);
    samples.push_back(micros(Steady::now() - t0));
  }
  const auto t0 = Steady::now();
  for (int i = 0; i < 1024; ++i) exchange(1056, base + 200000 + static_cast<std::uint32_t>(i));
  const double transfer = micros(Steady::now() - t0) / 1000;
  const double count = exchanges + 1024;
  const double helperUs = helperPid > 0 ? static_cast<double>(cpu_ns(helperPid) - helperBefore) / 1000 : 0;
  const double ownUs = static_cast<double>(cpu_ns(getpid()) - ownBefore) / 1000;

  const std::uint64_t ownBeforeSlow = cpu_ns(getpid());
  const std::uint64_t helperBeforeSlow = helperPid > 0 ? cpu_ns(helperPid) : 0;
  std::vector<double> slowSamples;
  for (int i = 0; i < kSlowExchanges; ++i) {
    const auto t = Steady::now();
    if (!exchange(64, base + 300000 + static_cast<std::uint32_t>(i), true)) std::printf("lost slow exchange %d\n", i);
    slowSamples.push_back(micros(Steady::now() - t));
  }
  const std::uint64_t slowHelperNs = helperPid > 0 ? cpu_ns(helperPid) - helperBeforeSlow : 0;
  const std::uint64_t slowNs = cpu_ns(getpid()) - ownBeforeSlow + slowHelperNs;
  transport.close_all_nics();
  pin(0, -1);
  return {stats_of(samples), transfer, (ownUs + helperUs) / count, helperUs / count, stats_of(slowSamples).median,
          static_cast<double>(slowNs) / 1000 / kSlowExchanges, static_cast<double>(slowHelperNs) / 1000 / kSlowExchanges};
}

// The helper's CPU time (µs) over `ms` while a handle is open and nothing is outstanding.
double idle_helper_cpu_us(int ms) {
  HelperBackend backend({test::built_wire_helper()});
  RealClock clock;
  RecordingNotice notice;
  Transport transport(backend, clock, notice);
  transport.open_all_nics();
  const pid_t pid = backend.helper_pid();
  // Past any wake it kept after the open.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::uint64_t before = cpu_ns(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return static_cast<double>(cpu_ns(pid) - before) / 1000;
}

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int exchanges = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int scans = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string why = test::VethNetwork::unavailable_reason();
  if (why.empty()) why = test::WireHelperCopies::unavailable_reason();
  if (!why.empty()) {
    std::printf("skipped: %s\n", why.c_str());
    return 0;
  }
  test::VethNetwork veth;
  constexpr std::size_t kCount = std::size(kPlacements);
  Timings direct[kCount]{}, helper[kCount]{};
  double idleUs = 0;
  {
    // The far end is a process of its own, as the simulator or an adapter is: a thread of
    // this process would be woken more cheaply than any real peer.
    const int peer = veth.open_peer_socket();
    const pid_t responder = fork();
    if (responder < 0) return 1;
    if (responder == 0) respond(peer, veth.peerMac);
    veth.enter_program_side();
    // Alternated, twice each, the better of two kept: a stall of the shared machine
    // in one run does not decide the comparison.
    std::uint32_t base = 0;
    auto keep_better = [](Timings& kept, const Timings& run, bool first) {
      if (first || run.roundTrip.median < kept.roundTrip.median) kept.roundTrip = run.roundTrip;
      if (first || run.transferMs < kept.transferMs) kept.transferMs = run.transferMs;
      if (first || run.cpuPerExchangeUs < kept.cpuPerExchangeUs) {
        kept.cpuPerExchangeUs = run.cpuPerExchangeUs;
        kept.helperCpuPerExchangeUs = run.helperCpuPerExchangeUs;
      }
      if (first || run.slowCpuPerExchangeUs < kept.slowCpuPerExchangeUs) {
        kept.slowCpuPerExchangeUs = run.slowCpuPerExchangeUs;
        kept.slowHelperCpuPerExchangeUs = run.slowHelperCpuPerExchangeUs;
        kept.slowRoundTripUs = run.slowRoundTripUs;
      }
    };
    for (std::size_t p = 0; p < kCount; ++p) {
      for (int round = 0; round < 2; ++round) {
        PcapBackend pcap;
        keep_better(direct[p], run_exchanges(pcap, veth, exchanges, 1000000u * ++base, kPlacements[p]), round == 0);
        HelperBackend wire({test::built_wire_helper()});
        keep_better(helper[p], run_exchanges(wire, veth, exchanges, 1000000u * ++base, kPlacements[p]), round == 0);
      }
    }
    idleUs = idle_helper_cpu_us(1000);
    veth.leave();
    kill(responder, SIGKILL);
    waitpid(responder, nullptr, 0);
    close(peer);
  }

  // The scan, as the user runs it, against the simulator.
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim", "--iface",
                                     veth.peerInterface, "--scenario", ZV_SOURCE_DIR "/sim/scenarios/av-home.json"});
  if (!simulator.wait_for("ready", 10000)) {
    std::printf("plcsim did not start: %s\n", simulator.output().c_str());
    return 1;
  }
  test::WireHelperCopies copies({ZV_BINARY_DIR "/app/zv350ctl/zv350ctl"});
  const std::string ctl = copies.program("zv350ctl").string() + " --data " + copies.data.string() + " scan >/dev/null 2>&1";
  const std::string inNamespace = "ip netns exec " + veth.programNamespace + " ";
  std::vector<double> scanDirect, scanHelper;
  for (int i = 0; i < scans; ++i) {
    for (const bool viaHelper : {false, true}) {
      const std::string command =
          inNamespace + (viaHelper ? copies.as_member() + "env -u XDG_RUNTIME_DIR " : std::string()) + ctl;
      const auto t0 = Steady::now();
      const auto result = test::run_command(command);
      const double ms = micros(Steady::now() - t0) / 1000;
      if (result.exitCode != 0) std::printf("scan %s failed (%d)\n", viaHelper ? "through the helper" : "direct", result.exitCode);
      (viaHelper ? scanHelper : scanDirect).push_back(ms);
      // Root's run leaves the state root's: the user's next run must be able to write it.
      test::run_command("chmod -R a+rwX " + copies.data.string());
    }
  }

  std::printf("64-byte round trip through the transport, %d exchanges (microseconds; goal: median ratio <= 1.5)\n",
              exchanges);
  std::printf("  %-13s %-22s %-22s %s\n", "placement", "libpcap median / p99", "helper median / p99", "ratio median / p99");
  for (std::size_t p = 0; p < kCount; ++p) {
    const Stats& d = direct[p].roundTrip;
    const Stats& h = helper[p].roundTrip;
    std::printf("  %-13s %9.1f / %-10.1f %9.1f / %-10.1f %5.2f / %.2f\n", kPlacements[p].name, d.median, d.p99, h.median,
                h.p99, h.median / d.median, h.p99 / d.p99);
  }
  std::printf("1 MiB stop-and-wait, 1024 frames of 1056 bytes (ms; goal: ratio <= 1.3)\n");
  std::printf("  %-13s %9s %9s %7s\n", "placement", "libpcap", "helper", "ratio");
  for (std::size_t p = 0; p < kCount; ++p)
    std::printf("  %-13s %9.1f %9.1f %7.2f\n", kPlacements[p].name, direct[p].transferMs, helper[p].transferMs,
                helper[p].transferMs / direct[p].transferMs);
  std::printf("CPU time per exchange, this process and the helper (microseconds)\n");
  std::printf("  %-13s %9s %9s %16s\n", "placement", "libpcap", "helper", "of which helper");
  for (std::size_t p = 0; p < kCount; ++p)
    std::printf("  %-13s %9.1f %9.1f %16.1f\n", kPlacements[p].name, direct[p].cpuPerExchangeUs,
                helper[p].cpuPerExchangeUs, helper[p].helperCpuPerExchangeUs);
  std::printf("the far end answering 1 ms late, %d exchanges: median round trip and CPU per exchange (microseconds)\n",
              kSlowExchanges);
  std::printf("  %-13s %18s %18s %16s\n", "placement", "libpcap rt / cpu", "helper rt / cpu", "of which helper");
  for (std::size_t p = 0; p < kCount; ++p)
    std::printf("  %-13s %9.1f / %-6.1f %9.1f / %-6.1f %16.1f\n", kPlacements[p].name, direct[p].slowRoundTripUs,
                direct[p].slowCpuPerExchangeUs, helper[p].slowRoundTripUs, helper[p].slowCpuPerExchangeUs,
                helper[p].slowHelperCpuPerExchangeUs);
  std::printf("helper CPU time over 1 s with a handle open and nothing outstanding: %.0f microseconds\n", idleUs);
  std::printf("zv350ctl scan (a scan and one cycle, av-home), median of %d (ms)\n", scans);
  std::printf("  libpcap direct : %8.1f\n  wire helper    : %8.1f   ratio %.2f (goal: <= 1.3)\n", median_ms(scanDirect),
              median_ms(scanHelper), median_ms(scanHelper) / median_ms(scanDirect));
  return 0;
}
