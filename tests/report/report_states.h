#pragma once
// Fixed states of the three adapter families for the report's tests: the records a scan
// and a saved state would hold, built by hand so every byte of the report is known, with
// fixed host facts and a fixed clock in UTC.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "discovery/discovery_state.h"
#include "report/diagnostics_report.h"
#include "state/oui_list.h"
#include "state/preferences.h"

namespace zv::test {

// 2011-09-19 14:03:05 UTC.
inline constexpr std::int64_t kReportNow = 1316440985;
inline constexpr const char* kReportBuildDate = "Sep 19 2011";

struct ReportState {
  PrefsRecord prefs = default_preferences();
  VendorTable oui;
  std::unique_ptr<DiscoveryState> discovery = std::make_unique<DiscoveryState>();
  std::array<NicRecord, kMaxNics> nicRecords{};
  std::int32_t nicCount = 0;
  std::int32_t currentNic = 0;
  HostFacts host;
  // Every text of the state that a redacted report must not show (UTF-8).
  std::vector<std::string> secrets;

  ReportSources sources() const {
    return ReportSources{prefs, oui, *discovery, nicRecords, nicCount, currentNic};
  }
  ReportSetting setting(bool redact = false) const {
    return ReportSetting{host, ReportClock{kReportNow, utc_time}, kReportBuildDate, redact};
  }
  DiagnosticsReport build(bool redact = false) const {
    return build_diagnostics_report(sources(), setting(redact));
  }

  StationBlock& block(int nic) { return discovery->stationBlocks[static_cast<std::size_t>(nic)]; }
  StationEntry& station(int nic, int index) { return block(nic).stations[static_cast<std::size_t>(index)]; }
  DeviceRecord& record(int index) { return discovery->deviceRecords[static_cast<std::size_t>(index)]; }
};

// HomePlug AV, two NICs with an adapter each, diagnostics level 2, 12-hour clock.
ReportState av_state();
// HomePlug 1.0: a NIC without address, one without adapter, one with; level 1, 24-hour.
ReportState hp10_state();
// HomePlug Turbo, two NICs with an adapter each; level 2.
ReportState turbo_state();

}  // namespace zv::test
