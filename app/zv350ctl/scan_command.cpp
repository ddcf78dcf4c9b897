#include "commands.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "cli_context.h"
#include "discovery/chip_table.h"
#include "language/translation.h"
#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "discovery/quality_band.h"
#include "records/device_records.h"
#include "session/device_rows.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

std::string utf8(std::span<const char> field) { return cp936_to_utf8(fixed_text(field)); }

// A text from the wire or the records, safe to print on a terminal.
std::string shown(const nlohmann::json& text) { return escape_for_terminal(text.get<std::string>()); }

// The chip a local adapter's stored firmware text is named after (it begins with the chip
// name once identified); empty when it names none.
std::string chip_name_of(std::string_view firmware) {
  for (std::uint8_t code = 1; code <= 5; ++code)
    if (const ChipRow* row = chip_for_code(code); row && firmware.starts_with(row->chipName))
      return row->chipName;
  return "";
}

nlohmann::json nic_document(Transport& t, const DiscoveryState& s, int i) {
  const StationBlock& block = s.stationBlocks[static_cast<std::size_t>(i)];
  const NicRecord& record = t.nicRecords[static_cast<std::size_t>(i)];
  const InterfaceInfo* entry = t.nic_list_entry(i);
  const bool present = record.present != 0;
  const std::string firmware = present ? utf8(block.firmwareVersion) : "";
  return {{"index", i},
          {"name", entry ? entry->name : ""},
          {"mac", format_mac(t.captureSlots[static_cast<std::size_t>(i)].mac)},
          {"present", present},
          {"adapterKind", record.adapterKind},
          {"adapterKindText", present ? t.adapter_kind_text(i) : ""},
          {"localMac", present ? format_mac(record.localMac) : ""},
          {"chipName", chip_name_of(firmware)},
          {"firmwareText", firmware},
          {"networkName", present ? utf8(block.networkName) : ""},
          {"framesSent", record.framesSent},
          {"framesReceived", record.framesReceived}};
}

// A station of the table; `row`: the device list's row of it, when the list shows it.
nlohmann::json station_document(const DiscoveryState& s, const StationEntry& entry, const DeviceRow* row) {
  const MacAddress mac = entry.mac;
  const int record = find_device_by_mac(s, mac.data());
  // Packed fields are copied out: the JSON builder takes its values by reference.
  const double rate = row != nullptr ? row->rate : entry.rate.current;
  const std::int32_t deviceType = entry.deviceType;
  const std::int32_t sightings = entry.sightings;
  return {{"mac", format_mac(mac)},
          {"name", record > 0 ? utf8(s.deviceRecords[static_cast<std::size_t>(record - 1)].name) : ""},
          {"rowName", row != nullptr ? row_name_text(*row) : ""},
          {"deviceType", deviceType},
          {"firmwareText", utf8(entry.firmwareVersion)},
          {"rate", rate},
          {"band", row != nullptr ? std::string(row->band) : std::string(quality_text(0, deviceType))},
          {"inUse", entry.inUse != 0},
          {"listed", row != nullptr},
          {"sightings", sightings}};
}

// The stations of the current NIC's block, each with whether the device list shows it (the
// core's rows of the last refresh: nobody is asked again), and the listed ones in the
// list's order.
nlohmann::json stations_document(CliContext& c) {
  Session& session = *c.session();
  const DeviceRows& rows = c.page().rows();
  nlohmann::json stations = nlohmann::json::array();
  for (const StationEntry& entry : session.current_block().stations)
    if (!is_zero_mac(MacAddress(entry.mac).data()))
      stations.push_back(station_document(session.records(), entry, rows.find(entry.mac)));
  return stations;
}

// The device list's rows as the window sorts them (the saved sort).
nlohmann::json rows_document(CliContext& c) {
  const DeviceRows& rows = c.page().rows();
  const ListLayout layout = c.session()->stateContext.deviceList.list_layout();
  nlohmann::json listed = nlohmann::json::array();
  for (const std::size_t i : rows.sorted(layout.sortColumn, layout.sortDirection))
    listed.push_back(format_mac(rows.rows()[i].mac));
  return listed;
}

void print_stations(const nlohmann::json& nic, std::FILE* out) {
  std::fprintf(out, "Stations of NIC %d:\n", nic["index"].get<int>());
  int silent = 0;
  for (const auto& st : nic["stations"])
    if (!st["listed"].get<bool>() && st["inUse"].get<bool>()) ++silent;
  for (const auto& mac : nic["rows"]) {
    for (const auto& st : nic["stations"]) {
      if (st["mac"] != mac) continue;
      const double rate = st["rate"].get<double>();
      std::fprintf(out, "  %s  %-12s type %d  %-40s %8s  %s\n", st["mac"].get<std::string>().c_str(),
                   shown(st["rowName"]).c_str(), st["deviceType"].get<int>(),
                   st["firmwareText"].get<std::string>().empty() ? "-" : shown(st["firmwareText"]).c_str(),
                   rate > 0 ? (std::to_string(static_cast<long>(rate)) + " Mbps").c_str() : "?",
                   st["band"].get<std::string>().c_str());
    }
  }
  if (nic["rows"].empty()) std::fprintf(out, "  none\n");
  if (silent > 0)
    std::fprintf(out, "  (%d more in the station table did not answer; not listed, as in the window)\n", silent);
}

void print_text(const nlohmann::json& doc, std::FILE* out) {
  std::fprintf(out, "NICs (current %d):\n", doc["currentNic"].get<int>());
  for (const auto& nic : doc["nics"]) {
    std::fprintf(out, "  %d  %-16s %s  ", nic["index"].get<int>(), shown(nic["name"]).c_str(),
                 nic["mac"].get<std::string>().c_str());
    if (!nic["present"].get<bool>()) {
      std::fprintf(out, "no local adapter\n");
      continue;
    }
    std::fprintf(out, "%s  %s  chip %s  firmware %s  network \"%s\"\n",
                 shown(nic["adapterKindText"]).c_str(), nic["localMac"].get<std::string>().c_str(),
                 nic["chipName"].get<std::string>().empty() ? "-" : nic["chipName"].get<std::string>().c_str(),
                 nic["firmwareText"].get<std::string>().empty() ? "-" : shown(nic["firmwareText"]).c_str(),
                 shown(nic["networkName"]).c_str());
  }
  if (!doc["found"].get<bool>()) std::fprintf(out, "%s\n", translate(kNoAdapterRescanText));
  for (const auto& nic : doc["nics"])
    if (nic.contains("stations")) print_stations(nic, out);
}

// Scans (with NIC `nic` as the current one when it is 0..7), then runs `cycles` scan
// cycles on every NIC with a local adapter in turn, the current one last, so that the
// stations of each are listed and the state ends on the current NIC; saves the state and
// prints what was found. `connect`: the NIC is taken as the "连接" button takes it, with a
// rescan after the first scan.
int run_scan(CliContext& c, int cycles, int nic, bool connect) {
  Session* session = c.start_page(nic);
  if (session == nullptr) return c.exitCode;
  Transport& transport = session->transport;
  if (connect) {
    c.page().select_local_adapter();
    c.page().rescan("");
  }
  const int current = transport.currentNic;
  std::vector<int> order;
  for (int i = 0; i < transport.nicCount && i < kMaxNics; ++i)
    if (i != current && transport.nicRecords[static_cast<std::size_t>(i)].present != 0) order.push_back(i);
  if (current >= 0 && current < kMaxNics && transport.nicRecords[static_cast<std::size_t>(current)].present != 0)
    order.push_back(current);
  std::map<int, nlohmann::json> stationsOf, rowsOf;
  long ticks = 0;
  for (const int n : order) {
    if (n != transport.currentNic) {
      c.view().selectedNic = n;
      c.page().select_local_adapter();
      c.page().rescan("");
    }
    ticks += c.run_cycles(cycles);
    stationsOf[n] = stations_document(c);
    rowsOf[n] = rows_document(c);
  }
  session->cycle.stop_scan_timer();
  c.save();

  const DiscoveryState& s = session->records();
  bool found = false;
  nlohmann::json nics = nlohmann::json::array();
  for (int i = 0; i < transport.nicCount; ++i) {
    nlohmann::json document = nic_document(transport, s, i);
    if (const auto at = stationsOf.find(i); at != stationsOf.end()) {
      document["stations"] = at->second;
      document["rows"] = rowsOf[i];
    }
    nics.push_back(std::move(document));
    found = found || transport.nicRecords[static_cast<std::size_t>(i)].present != 0;
  }
  const auto currentStations = stationsOf.find(transport.currentNic);
  const nlohmann::json doc{{"found", found},
                           {"cycles", c.page().full_scans()},
                           {"ticks", ticks},
                           {"periodMs", session->cycle.period_ms()},
                           {"currentNic", transport.currentNic},
                           {"nicCount", transport.nicCount},
                           {"nics", nics},
                           {"stations", currentStations != stationsOf.end() ? currentStations->second
                                                                            : nlohmann::json::array()}};
  if (c.options.json)
    std::fprintf(stdout, "%s\n", doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  else
    print_text(doc, stdout);
  transport.close_all_nics();
  // A script can tell that no local adapter was found on any NIC.
  return found ? kExitOk : kExitFailed;
}

}  // namespace

void add_scan_commands(CLI::App& app, CliContext& context) {
  struct Options {
    int cycles = 1;
    int nic = -1;
  };
  auto options = std::make_shared<Options>();
  CLI::App* scan = app.add_subcommand(
      "scan", "scan every NIC, run the scan cycle on each NIC with a local adapter, save the state and print "
              "the local adapters and the stations each lists");
  scan->add_option("--cycles", options->cycles, "scan cycles to run on each NIC with an adapter after the first scan")
      ->check(CLI::Range(0, 10000));
  scan->add_option("--nic", options->nic, "the current NIC (default: the first with an adapter)")
      ->check(CLI::Range(0, 7));
  scan->callback([&context, options] { context.exitCode = run_scan(context, options->cycles, options->nic, false); });

  auto connectOptions = std::make_shared<Options>();
  CLI::App* connect = app.add_subcommand(
      "connect", "use the local adapter on NIC N, as the window's connect button does: rescan, run the cycle, save");
  connect->add_option("NIC", connectOptions->nic, "the NIC, 0..7")->required()->check(CLI::Range(0, 7));
  connect->add_option("--cycles", connectOptions->cycles, "scan cycles to run after the rescan")
      ->check(CLI::Range(0, 10000));
  connect->callback([&context, connectOptions] {
    context.exitCode = run_scan(context, connectOptions->cycles, connectOptions->nic, true);
  });
}

}  // namespace zv
