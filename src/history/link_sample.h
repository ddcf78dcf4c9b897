#pragma once
// What the link history keeps: per scan cycle, the time and one sample per station of the
// current NIC. A sample thinned out of several cycles keeps their median rate and the
// lowest and highest rate among them, so a short drop stays visible in old data.

#include <cstdint>
#include <vector>

#include "base/mac.h"

namespace zv {

struct LinkSample {
  MacAddress mac{};
  std::uint8_t deviceType = 0;  // StationDeviceType of the station entry
  bool hasCounters = false;     // HomePlug 1.0: the rate record's two counters are real
  std::uint16_t rateMbps = 0;   // 0: the station gave no rate
  std::uint16_t lowMbps = 0;    // over the cycles this sample stands for
  std::uint16_t highMbps = 0;
  std::uint32_t counterA = 0;
  std::uint32_t counterB = 0;
  bool operator==(const LinkSample&) const = default;
};

struct LinkCycle {
  std::int64_t timeMs = 0;  // wall time, milliseconds since 1970 (UTC)
  std::vector<LinkSample> samples;
  bool operator==(const LinkCycle&) const = default;
};

}  // namespace zv
