#pragma once
// Where the MQTT outputs go: Home Assistant's discovery configs under the discovery
// prefix, the states under the base topic, one topic per adapter and value:
//
//   <base>/status                          online / offline (the last will)
//   <base>/<mac>/rate                      whole Mbit/s, or None when the adapter gave none
//   <base>/<mac>/connected                 ON while in the station table, OFF once it left
//   <base>/<mac>/availability              online / offline, the same
//   <prefix>/sensor/zv350_<mac>/rate/config
//   <prefix>/binary_sensor/zv350_<mac>/link/config
//
// <mac> is the adapter's MAC in lower-case hex without separators.

#include <string>
#include <string_view>

#include "base/mac.h"

namespace zv {

// The payloads the state topics carry.
inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";
inline constexpr const char* kLinkOn = "ON";
inline constexpr const char* kLinkOff = "OFF";
// A rate the adapter did not give: Home Assistant shows its sensor as unknown.
inline constexpr const char* kNoRate = "None";

struct MqttTopics {
  std::string discoveryPrefix = "homeassistant";
  std::string base = "zv350";
};

// A prefix or base topic one may publish under: 1..200 bytes of UTF-8 without the
// wildcards + and #, control characters, an empty level or a leading $ (the broker's own
// topics).
bool valid_topic_root(std::string_view topic);

// "00b0520a0002".
std::string mac_id(const MacAddress& mac);
// "zv350_00b0520a0002": the adapter's device identifier, the start of its unique ids.
std::string device_id(const MacAddress& mac);

std::string status_topic(const MqttTopics& topics);
// <base>/<mac>/<value>
std::string adapter_topic(const MqttTopics& topics, const MacAddress& mac, std::string_view value);
// <prefix>/<component>/zv350_<mac>/<object>/config
std::string discovery_topic(const MqttTopics& topics, std::string_view component, const MacAddress& mac,
                            std::string_view object);

}  // namespace zv
