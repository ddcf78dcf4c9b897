/*
 * Renders one cycle's adapter view as Prometheus text exposition and writes it out as a whole
 * file. prometheus_text emits five metric families in a fixed order, each a HELP and TYPE header
 * followed by its samples. Label values pass through prometheus_label_value. station_labels leaves
 * the brace open, so a caller can add labels before closing it.
 */
#include "publish/prometheus_text.h"

#include <cstdio>

#include "base/file_writes.h"

namespace zv {
namespace {

void family_header(std::string& out, const char* name, const char* type, const char* help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

// `first` leaves out the comma before the first label inside the braces.
void label(std::string& out, const char* name, std::string_view value, bool first = false) {
  if (!first) out += ',';
  out += name;
  out += "=\"";
  out += prometheus_label_value(value);
  out += '"';
}

// name{nic="...",mac="...",name="...",family="..."
void station_labels(std::string& out, const char* metric, const std::string& nic, const AdapterView& adapter) {
  out += metric;
  out += '{';
  label(out, "nic", nic, true);
  label(out, "mac", format_mac(adapter.mac));
  label(out, "name", adapter.name);
  label(out, "family", adapter.family);
}

}  // namespace

std::string prometheus_label_value(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Every other byte, control characters included, is copied unchanged.
    if (c == '\\') escaped += "\\\\";
    else if (c == '"') escaped += "\\\"";
    else if (c == '\n') escaped += "\\n";
    else escaped += c;
  }
  return escaped;
}

std::string prometheus_text(const CycleView& cycle, std::uint64_t cycles) {
  std::string out;
  // A size guess from the fixed headers plus some room per adapter; it only spares regrowth.
  out.reserve(512 + 160 * cycle.adapters.size());
  family_header(out, "zv350_station_rate_mbps", "gauge",
                "Link rate of a powerline station as its local adapter reports it, in Mbit/s.");
  for (const AdapterView& adapter : cycle.adapters) {
    // Local adapters, departed stations and a rate of 0 (none given) produce no sample, so the
    // series is absent rather than reading 0.
    if (adapter.local || !adapter.up || adapter.rateMbps == 0) continue;
    station_labels(out, "zv350_station_rate_mbps", cycle.nic, adapter);
    out += "} " + std::to_string(adapter.rateMbps) + "\n";
  }
  family_header(out, "zv350_station_up", "gauge",
                "1 while the powerline station is in the station table, 0 once it has left.");
  for (const AdapterView& adapter : cycle.adapters) {
    // Departed remote stations still get a sample, with the value 0.
    if (adapter.local) continue;
    station_labels(out, "zv350_station_up", cycle.nic, adapter);
    out += adapter.up ? "} 1\n" : "} 0\n";
  }
  family_header(out, "zv350_local_adapter_info", "gauge", "The powerline adapter wired to the NIC, while it is found.");
  for (const AdapterView& adapter : cycle.adapters) {
    // A local adapter that is down is left out entirely.
    if (!adapter.local || !adapter.up) continue;
    station_labels(out, "zv350_local_adapter_info", cycle.nic, adapter);
    label(out, "chip", adapter.chip);
    label(out, "firmware", adapter.firmware);
    out += "} 1\n";
  }
  family_header(out, "zv350_scan_cycles_total", "counter", "Scan cycles monitor has run since it started.");
  out += "zv350_scan_cycles_total " + std::to_string(cycles) + "\n";
  family_header(out, "zv350_last_cycle_timestamp_seconds", "gauge",
                "When the last scan cycle was stamped, in seconds since 1970 (UTC).");
  char stamp[48];
  // Milliseconds become seconds with three decimals: 12345 ms gives "12.345".
  std::snprintf(stamp, sizeof stamp, "%.3f", static_cast<double>(cycle.timeMs) / 1000.0);
  out += "zv350_last_cycle_timestamp_seconds ";
  out += stamp;
  out += '\n';
  return out;
}

int write_prometheus_file(const std::filesystem::path& file, std::string_view text) {
  return replace_file(file, text, 0644);
}

}  // namespace zv
