#include <cstdio>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "base/virtual_clock.h"
#include "base/wall_clock.h"
#include "commands.h"
#include "history/device_names.h"
#include "history/history_csv.h"
#include "history/link_history.h"
#include "history/time_text.h"
#include "language/translation.h"
#include "maintenance_cli.h"
#include "monitor_outputs.h"
#include "session/main_page_core.h"

namespace zv {
namespace {

struct MonitorOptions {
  double intervalSeconds = 10;
  bool csv = false;
  long count = 0;  // cycles; 0: until Ctrl-C
  int nic = -1;
  OutputOptionTexts outputs;  // MQTT and Prometheus
};

// One line per station of a cycle: text, CSV row or a JSON document per line.
void print_cycle(const CliContext& c, const MonitorOptions& o, const LinkCycle& cycle, bool adapter,
                 const NameOf& nameOf) {
  if (c.options.json) {
    nlohmann::json stations = nlohmann::json::array();
    for (const LinkSample& s : cycle.samples) {
      nlohmann::json station{{"mac", format_mac(s.mac)}, {"name", nameOf(s.mac)},
                             {"type", device_type_text(s.deviceType)}, {"rateMbps", s.rateMbps}};
      if (s.hasCounters) station.update({{"counterA", s.counterA}, {"counterB", s.counterB}});
      stations.push_back(station);
    }
    const nlohmann::json doc{{"time", iso8601_local(cycle.timeMs)}, {"adapter", adapter}, {"stations", stations}};
    std::printf("%s\n", doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else if (o.csv) {
    for (const LinkSample& s : cycle.samples) std::printf("%s\r\n", csv_row(cycle.timeMs, s, nameOf(s.mac)).c_str());
  } else {
    const std::string time = iso8601_local(cycle.timeMs);
    if (!adapter) std::printf("%s  %s\n", time.c_str(), translate(kNoAdapterText));
    else if (cycle.samples.empty()) std::printf("%s  no station\n", time.c_str());
    for (const LinkSample& s : cycle.samples) {
      const std::string rate = s.rateMbps != 0 ? std::to_string(s.rateMbps) + " Mbps" : "?";
      std::printf("%s  %s  %-16s %-12s %9s\n", time.c_str(), format_mac(s.mac).c_str(),
                  escape_for_terminal(nameOf(s.mac)).c_str(), device_type_text(s.deviceType).c_str(), rate.c_str());
    }
  }
  std::fflush(stdout);
}

// Runs the scan cycle headless and prints each cycle's stations until `count` cycles have
// run or Ctrl-C; the cycles go into the link history like the window's. The state is
// saved at the end.
int run_monitor(CliContext& c, const MonitorOptions& o) {
  std::unique_ptr<CycleOutputs> outputs;
  if (wants_outputs(o.outputs) && !(outputs = make_cycle_outputs(o.outputs))) return kExitUsage;
  Session* session = c.start_page(o.nic);
  if (session == nullptr) return c.exitCode;
  // Simulated adapters answer in real time: the cycles keep to the wall's pace. A run
  // started back in time (--simulated-since) runs at once until it reaches now, so that it
  // fills the history up to now and never stamps a time still to come.
  auto* virtualClock = dynamic_cast<VirtualClock*>(&c.clock());
  const auto pace_once_caught_up = [&c, &virtualClock] {
    if (virtualClock != nullptr && c.wall_clock().now_ms() >= SystemWallClock().now_ms()) {
      virtualClock->pace_with_real_time();
      virtualClock = nullptr;
    }
  };
  pace_once_caught_up();
  InterruptGuard interrupt(true);
  Clock& clock = c.clock();
  const auto intervalUs = static_cast<std::uint64_t>(o.intervalSeconds * 1e6);
  if (o.csv && !c.options.json) std::printf("%s\r\n", std::string(kHistoryCsvHeader).c_str());
  std::string toldError;
  bool stop = false;
  for (long round = 0; !stop && !InterruptGuard::take(); ++round) {
    pace_once_caught_up();
    const std::uint64_t startUs = clock.now_us();
    if (!c.timer().running()) c.page().begin_scan();  // no adapter yet: look again
    const int before = c.page().full_scans();
    if (c.timer().running()) c.run_cycles(1);
    const StationBlock& block = session->current_block();
    const bool adapter = block.localPresent != 0 && c.page().full_scans() > before;
    const NameOf nameOf = names_of_records(session->records());
    const std::int64_t timeMs = c.wall_clock().now_ms();
    print_cycle(c, o, adapter ? cycle_of(block, timeMs) : LinkCycle{timeMs, {}}, adapter, nameOf);
    if (outputs) {
      const int nic = session->transport.currentNic;
      const InterfaceInfo* card = session->transport.nic_list_entry(nic);
      outputs->publish(cycle_view(session->records(), nic, card != nullptr ? card->name : "", timeMs, adapter));
    }
    if (const std::string& error = session->history.last_error(); !error.empty() && error != toldError) {
      std::fprintf(stderr, "zv350ctl: link history: %s\n", error.c_str());
      toldError = error;
    }
    if (o.count != 0 && round + 1 >= o.count) break;
    // Without an adapter a round takes no time: wait at least a cycle's length.
    const std::uint64_t wait = std::max<std::uint64_t>(intervalUs, adapter ? 0 : 2'000'000);
    const std::uint64_t until = startUs + wait;
    while (const std::uint64_t step = clock.left_until(until, 100'000)) {
      clock.sleep_us(step);
      if ((stop = InterruptGuard::take())) break;
    }
  }
  session->cycle.stop_scan_timer();
  if (outputs) outputs->close();
  c.save();
  session->transport.close_all_nics();
  return kExitOk;
}

}  // namespace

void add_monitor_command(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<MonitorOptions>();
  CLI::App* monitor = app.add_subcommand(
      "monitor", "run the scan cycle and print one line per station per cycle until Ctrl-C or SIGTERM (for "
                 "a log); the cycles go into the link history");
  monitor->add_option("--interval", options->intervalSeconds,
                      "seconds from the start of one cycle to the next at least (default 10; a cycle takes about "
                      "3 s)")
      ->check(CLI::Range(0.0, 86400.0));
  monitor->add_flag("--csv", options->csv, "CSV rows as the history command writes them, after a header row");
  monitor->add_option("--count", options->count, "stop after this many cycles")->check(CLI::Range(1L, 100000000L));
  monitor->add_option("--nic", options->nic, "the current NIC (default: the first with an adapter)")
      ->check(CLI::Range(0, 7));
  add_output_options(*monitor, options->outputs);
  monitor->callback([&context, options] { context.exitCode = run_monitor(context, *options); });
}

}  // namespace zv
