#pragma once
// The link facts as a node_exporter textfile (Prometheus text exposition format 0.0.4):
//
//   zv350_station_rate_mbps{nic,mac,name,family}   a remote station's rate; none while it
//                                                  gave no rate or has left
//   zv350_station_up{nic,mac,name,family}          1 in the station table, 0 once it left
//   zv350_local_adapter_info{nic,mac,name,family,chip,firmware}   1 while found
//   zv350_scan_cycles_total                        cycles since monitor started
//   zv350_last_cycle_timestamp_seconds             when the last cycle was stamped

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "publish/adapter_view.h"

namespace zv {

// A label value as the format wants it: backslash, double quote and line feed escaped.
std::string prometheus_label_value(std::string_view text);

// The whole textfile after `cycle` (the roster's view), the `cycles`-th of the run.
std::string prometheus_text(const CycleView& cycle, std::uint64_t cycles);

// Replaces `file` whole with `text`, so that the node exporter (or a process killed while
// writing) sees the old file or the new one; readable by all (mode 0644), since the node
// exporter runs as a user of its own. 0, or the errno of the step that failed.
int write_prometheus_file(const std::filesystem::path& file, std::string_view text);

}  // namespace zv
