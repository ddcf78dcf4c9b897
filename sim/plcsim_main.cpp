// plcsim: the simulated adapters of one scenario NIC, answering on a real interface.
//   plcsim --iface IF --scenario FILE [--nic NAME] [--pcap FILE] [--dump DIR]
// Prints "plcsim: ready on IF" once it listens; stops on SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/packet_daemon.h"
#include "sim/scenario.h"
#include "sim/write_record_dump.h"

namespace {

// Set by the signal handler and polled by PacketDaemon::run, which returns once it is true.
std::atomic<bool> stopRequested{false};

// Only stores the atomic flag; the loop notices it within one poll wait.
void on_signal(int) { stopRequested.store(true); }

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: plcsim --iface IF --scenario FILE [--nic NAME] [--pcap FILE] [--dump DIR] [--flood N]\n"
               "  --iface IF       interface to answer on (in its own network namespace)\n"
               "  --scenario FILE  scenario JSON; its first NIC, or the one named by --nic,\n"
               "                   gives the adapters\n"
               "  --pcap FILE      write both directions of the traffic to a pcap file\n"
               "  --dump DIR       on stopping, write what the local adapter was written\n"
               "                   (modules, memory, loader modules, writes.json) into DIR\n"
               "  --flood N        also send N unrelated 0x88E1 frames a second (as the\n"
               "                   scenario's \"hostile\": {\"floodPerSecond\": N})\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name. A repeated option overwrites its earlier value.
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string interface, scenarioPath, nicName, pcapPath, dumpFolder, flood;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    // Every option takes a value, so one table maps each to the string it fills. Null means the
    // argument is unknown.
    std::string* target = arg == "--iface"      ? &interface
                          : arg == "--scenario" ? &scenarioPath
                          : arg == "--nic"      ? &nicName
                          : arg == "--pcap"     ? &pcapPath
                          : arg == "--dump"     ? &dumpFolder
                          : arg == "--flood"    ? &flood
                                                : nullptr;
    // An unknown argument, or an option given as the last argument with no value after it. Both
    // exit with 2, like the other usage errors.
    if (target == nullptr || i + 1 == args.size()) {
      std::fprintf(stderr, "plcsim: %s %s\n", target ? "missing value for" : "unknown argument", arg.c_str());
      usage(stderr);
      return 2;
    }
    *target = args[++i];
  }
  // Both are required; everything else has a default.
  if (interface.empty() || scenarioPath.empty()) {
    usage(stderr);
    return 2;
  }
  try {
    const zv::sim::Scenario scenario = zv::sim::load_scenario_file(scenarioPath);
    const zv::sim::NicConfig* nic = nullptr;
    for (const auto& candidate : scenario.nics)
      if (nicName.empty() ? nic == nullptr : candidate.name == nicName) nic = &candidate;
    if (nic == nullptr) {
      std::fprintf(stderr, "plcsim: the scenario has no NIC %s\n", nicName.empty() ? "at all" : nicName.c_str());
      return 2;
    }
    // A copy, so --flood overrides the NIC's hostile setting without touching the loaded scenario.
    zv::sim::NicConfig served = *nic;
    if (!flood.empty()) {
      char* end = nullptr;
      const unsigned long perSecond = std::strtoul(flood.c_str(), &end, 10);
      // Rejects an empty value, trailing characters and anything above 100000, the same bound
      // parse_hostile puts on floodPerSecond.
      if (end == flood.c_str() || *end != '\0' || perSecond > 100000) {
        std::fprintf(stderr, "plcsim: --flood takes 0..100000 frames a second\n");
        return 2;
      }
      served.hostile.floodPerSecond = static_cast<std::uint32_t>(perSecond);
    }
    zv::sim::PacketDaemon daemon(zv::sim::PacketSocket::open(interface), served, scenario.seed, pcapPath);
    // The handlers are installed only after the socket opened. An opening failure therefore still
    // ends through the catch below.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Flushed at once, so a process reading stdout through a pipe sees the ready line before any
    // traffic.
    std::printf("plcsim: ready on %s with %zu adapter(s) of %s\n", interface.c_str(),
                daemon.segment().adapters().size(), nic->name.c_str());
    std::fflush(stdout);
    const unsigned long answered = daemon.run(stopRequested);
    std::printf("plcsim: stopped after answering %lu frame(s)\n", answered);
    if (!dumpFolder.empty()) {
      // Without a local adapter there is nothing to dump, and the folder is left alone.
      if (zv::sim::SimulatedAdapter* local = daemon.segment().local())
        zv::sim::dump_write_record(local->writes(), dumpFolder);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plcsim: %s\n", e.what());
    return 1;
  }
}
