/*
 * Turns link cycles into CSV text: history_csv filters cycles by time and samples by MAC, csv_row
 * joins one sample's nine fields in header order, and csv_field defuses and quotes the name, the
 * row's only free text.
 */
#include "history/history_csv.h"

#include "history/time_text.h"
#include "records/station_records.h"

namespace zv {

std::string device_type_text(std::uint8_t deviceType) {
  switch (deviceType) {
    case kDeviceHomePlug10: return "HomePlug 1.0";
    case kDeviceTurbo: return "Turbo";
    case kDeviceAv: return "AV";
    case kDeviceAv2400: return "AV 2400";
    default: return std::to_string(deviceType);
  }
}

std::string csv_field(std::string_view text) {
  std::string field;
  // The apostrophe goes in before the quoting check, so when the field is quoted it ends up inside
  // the quotes.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) field = "'";
  field += text;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  // Each quote is doubled: a"b becomes "a""b".
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csv_row(std::int64_t timeMs, const LinkSample& sample, const std::string& name) {
  auto number = [](std::uint32_t value, bool present) { return present ? std::to_string(value) : std::string(); };
  // A sample with rate 0 leaves rate, low and high all empty, whatever low and high hold.
  const bool rated = sample.rateMbps != 0;
  return iso8601_local(timeMs) + "," + format_mac(sample.mac) + "," + csv_field(name) + "," +
         device_type_text(sample.deviceType) + "," + number(sample.rateMbps, rated) + "," +
         number(sample.lowMbps, rated) + "," + number(sample.highMbps, rated) + "," +
         number(sample.counterA, sample.hasCounters) + "," + number(sample.counterB, sample.hasCounters);
}

std::string history_csv(const std::vector<LinkCycle>& cycles, std::int64_t sinceMs, const MacAddress& onlyMac,
                        const NameOf& nameOf) {
  std::string csv(kHistoryCsvHeader);
  csv += "\r\n";
  // An all-zero onlyMac keeps every station.
  const bool filtered = !is_zero_mac(onlyMac.data());
  for (const LinkCycle& cycle : cycles) {
    if (cycle.timeMs < sinceMs) continue;
    for (const LinkSample& sample : cycle.samples) {
      if (filtered && sample.mac != onlyMac) continue;
      // Without a nameOf every name field is empty.
      csv += csv_row(cycle.timeMs, sample, nameOf ? nameOf(sample.mac) : std::string());
      csv += "\r\n";
    }
  }
  return csv;
}

}  // namespace zv
