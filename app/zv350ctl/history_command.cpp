/*
 * Implements the history subcommand. It reads the link history file in the data folder, can narrow
 * it to one station by MAC and to cycles from a given time on, and prints either every sample as
 * CSV or each station's summary as text or JSON. CLI11 fills a shared HistoryOptions, and the
 * callback hands it to run_history. run_history checks every option before it opens any file, then
 * sorts the cycles by time. Station names come from the saved state's device records, and no names
 * are used when that state cannot be read.
 */
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "base/wall_clock.h"
#include "commands.h"
#include "history/device_names.h"
#include "history/history_csv.h"
#include "history/link_history.h"
#include "history/link_series.h"
#include "history/time_text.h"
#include "state/data_folder.h"
#include "state/state_file.h"

namespace zv {
namespace {

// An empty mac or since means that option was not given.
struct HistoryOptions {
  std::string mac;
  std::string since;
  bool csv = false;
};

// The stations' names from the saved state; none when it cannot be read.
NameOf saved_names(const std::filesystem::path& dataFolder) {
  auto state = std::make_unique<StateFile>();
  const auto fault = read_state_file(state_file_path(dataFolder), *state);
  // An empty optional (no state file) and any read fault both give an empty name table, so the
  // history still prints, just without names.
  if (!fault || *fault != StateFileFault::None) return names_of_records(std::span<const DeviceRecord>());
  // The count comes from the file, so it is clamped to 0..kMaxDeviceRecords before it sizes the
  // span. A count of -3 gives 0, and one above the maximum gives the maximum.
  const auto count = static_cast<std::size_t>(std::clamp(state->deviceCount, 0, kMaxDeviceRecords));
  return names_of_records(std::span<const DeviceRecord>(state->deviceRecords.data(), count));
}

// This is the terminal form of summary_document. Names are escaped here because they come from the
// saved state.
void print_summary(const std::vector<StationSeries>& all, const NameOf& nameOf, std::FILE* out) {
  if (all.empty()) std::fprintf(out, "no samples\n");
  // The samples are those the CSV has, one per cycle that listed the station; the rates
  // are of those that had one.
  for (const StationSeries& s : all) {
    // With no rated samples, the min, median and max fields mean nothing, so each prints as "-".
    const auto rate = [&s](std::uint16_t mbps) { return s.points.empty() ? std::string("-") : std::to_string(mbps); };
    std::fprintf(out,
                 "%s  %-16s %-12s %6zu samples (%zu with a rate)  min %5s  median %5s  max %5s Mbps  %zu drops  "
                 "last %s\n",
                 format_mac(s.mac).c_str(), escape_for_terminal(nameOf(s.mac)).c_str(),
                 device_type_text(s.deviceType).c_str(), s.samples, s.points.size(), rate(s.minMbps).c_str(),
                 rate(s.medianMbps).c_str(), rate(s.maxMbps).c_str(), s.drops, iso8601_local(s.lastSeenMs).c_str());
  }
}

// Unlike the text form, names go out unescaped, and the three rates are always numbers, even when
// ratedSamples is 0.
nlohmann::json summary_document(const std::vector<StationSeries>& all, const NameOf& nameOf) {
  nlohmann::json stations = nlohmann::json::array();
  for (const StationSeries& s : all)
    stations.push_back({{"mac", format_mac(s.mac)},
                        {"name", nameOf(s.mac)},
                        {"type", device_type_text(s.deviceType)},
                        {"samples", s.samples},
                        {"ratedSamples", s.points.size()},
                        {"minMbps", s.minMbps},
                        {"medianMbps", s.medianMbps},
                        {"maxMbps", s.maxMbps},
                        {"drops", s.drops},
                        {"lastSeen", iso8601_local(s.lastSeenMs)}});
  return {{"stations", stations}};
}

// Reads the link history of the data folder (never writes it, takes no lock) and prints
// the CSV, or each station's summary over the chosen time.
int run_history(CliContext& c, const HistoryOptions& o) {
  // The conflict is refused before the MAC, the time or any file is looked at.
  if (o.csv && c.options.json) {
    std::fprintf(stderr, "zv350ctl: --csv and --json each choose how the history is printed; give one of them\n");
    return kExitUsage;
  }
  // Without --mac this stays default-constructed, and it is passed unchanged as the station filter
  // to history_csv and station_series.
  MacAddress only{};
  if (!o.mac.empty()) {
    const auto mac = parse_mac(o.mac);
    if (!mac) {
      std::fprintf(stderr, "zv350ctl: --mac: not a MAC address: %s\n", escape_for_terminal(o.mac).c_str());
      return kExitUsage;
    }
    only = *mac;
  }
  // The lowest int64 value is the lower time bound when --since is absent.
  std::int64_t since = std::numeric_limits<std::int64_t>::min();
  if (!o.since.empty()) {
    // Ages such as 90m or 7d are counted back from the current wall-clock time.
    const auto when = parse_time_text(o.since, SystemWallClock().now_ms());
    if (!when) {
      std::fprintf(stderr,
                   "zv350ctl: --since: not a time: %s (give e.g. 2024-05-01, 2024-05-01T21:00, 90m, 7d)\n",
                   escape_for_terminal(o.since).c_str());
      return kExitUsage;
    }
    since = *when;
  }
  const std::filesystem::path folder = c.data_folder();
  // An empty folder returns the context's exitCode as it stands.
  if (folder.empty()) return c.exitCode;
  const std::filesystem::path file = folder / kLinkHistoryFileName;
  HistoryRead read = read_history_file(file);
  // Only a file that exists but cannot be opened fails here. A missing file goes on to the next
  // check.
  if (!read.opened && std::filesystem::exists(file)) {
    std::fprintf(stderr, "zv350ctl: the link history %s cannot be read\n", file.c_str());
    return kExitFailed;
  }
  if (!read.ours) {
    std::fprintf(stderr, "zv350ctl: %s is not a link history\n", file.c_str());
    return kExitFailed;
  }
  // The stable sort keeps cycles that share a time in their file order, so equal-time rows come
  // out as they were written.
  std::stable_sort(read.cycles.begin(), read.cycles.end(),
                   [](const LinkCycle& a, const LinkCycle& b) { return a.timeMs < b.timeMs; });
  const NameOf nameOf = saved_names(folder);
  if (o.csv) {
    const std::string csv = history_csv(read.cycles, since, only, nameOf);
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    return kExitOk;
  }
  // The largest int64 is the upper bound, so the summary covers everything from since on.
  const auto all = station_series(read.cycles, since, std::numeric_limits<std::int64_t>::max(), only);
  if (c.options.json)
    std::fprintf(stdout, "%s\n",
                 summary_document(all, nameOf).dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  else
    print_summary(all, nameOf, stdout);
  return kExitOk;
}

}  // namespace

// The options live in a shared_ptr that the callback holds, so the fields CLI11 writes into
// outlive this function.
void add_history_command(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<HistoryOptions>();
  CLI::App* history = app.add_subcommand(
      "history", "the link history of the saved scan cycles: each station's lowest, median and highest rate "
                 "and its drops, or every sample as CSV");
  history->add_option("--mac", options->mac, "this station only");
  history->add_option("--since", options->since,
                      "from this time on: 2024-05-01, 2024-05-01T21:00 (local time unless an offset or Z "
                      "follows), or an age such as 90m, 12h, 7d");
  history->add_flag("--csv", options->csv, "one CSV row per sample, with a header row and ISO 8601 times");
  history->callback([&context, options] { context.exitCode = run_history(context, *options); });
}

}  // namespace zv
