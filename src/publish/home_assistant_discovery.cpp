/*
 * Renders Home Assistant MQTT discovery configs for one adapter as JSON text. Both sensors share a
 * device object built from the adapter's MAC, its record name or formatted MAC, its model and its
 * firmware, optionally linked through via_device to the local adapter. The rate sensor depends on
 * both the status topic and the adapter's own availability topic, while the link sensor follows
 * only the status topic.
 */
#include "publish/home_assistant_discovery.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace zv {
namespace {

std::string lower_mac(const MacAddress& mac) {
  std::string text = format_mac(mac);
  // The MAC's case is lowered for the connections entry; the identifiers use device_id instead.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

nlohmann::json device_of(const AdapterView& adapter, const MacAddress* via) {
  using nlohmann::json;
  json device{{"identifiers", json::array({device_id(adapter.mac)})},
              {"connections", json::array({json::array({"mac", lower_mac(adapter.mac)})})},
              {"name", adapter.name.empty() ? format_mac(adapter.mac) : adapter.name},
              {"model", adapter_model(adapter)}};
  if (!adapter.firmware.empty()) device["sw_version"] = adapter.firmware;
  // A via equal to the adapter's own MAC adds no link, so a local adapter passed as its own via
  // stays a top-level device.
  if (via != nullptr && *via != adapter.mac) device["via_device"] = device_id(*via);
  return device;
}

std::string text_of(const nlohmann::json& config) {
  // Every text in it is UTF-8 already; replace keeps a stray byte from throwing.
  return config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string rate_sensor_config(const MqttTopics& topics, const AdapterView& adapter, const MacAddress* via) {
  // With availability_mode "all", the sensor is available only while both the status topic and the
  // adapter's availability topic report available.
  const nlohmann::json config{
      {"name", "Rate"},
      {"unique_id", device_id(adapter.mac) + "_rate"},
      {"state_topic", adapter_topic(topics, adapter.mac, "rate")},
      {"unit_of_measurement", "Mbit/s"},
      {"device_class", "data_rate"},
      {"state_class", "measurement"},
      {"availability", nlohmann::json::array({nlohmann::json{{"topic", status_topic(topics)}},
                                              nlohmann::json{{"topic", adapter_topic(topics, adapter.mac,
                                                                                     "availability")}}})},
      {"availability_mode", "all"},
      {"device", device_of(adapter, via)}};
  return text_of(config);
}

std::string link_sensor_config(const MqttTopics& topics, const AdapterView& adapter, const MacAddress* via) {
  const nlohmann::json config{{"name", "Link"},
                              {"unique_id", device_id(adapter.mac) + "_link"},
                              {"state_topic", adapter_topic(topics, adapter.mac, "connected")},
                              {"device_class", "connectivity"},
                              {"payload_on", kLinkOn},
                              {"payload_off", kLinkOff},
                              {"availability_topic", status_topic(topics)},
                              {"device", device_of(adapter, via)}};
  return text_of(config);
}

}  // namespace zv
