/*
 * Builds MQTT topic names from the configured prefix and base and an adapter's MAC, and checks
 * that a topic root given by the user can be published under.
 */
#include "publish/mqtt_topics.h"

#include <cstdio>

#include "base/printable_text.h"

namespace zv {

bool valid_topic_root(std::string_view topic) {
  if (topic.empty() || topic.size() > 200 || topic.front() == '$') return false;
  if (topic.find_first_of("+#") != std::string_view::npos) return false;
  // Catches an empty level at either end or in the middle, such as "/zv350", "zv350/" or "a//b".
  if (topic.front() == '/' || topic.back() == '/' || topic.find("//") != std::string_view::npos) return false;
  // Whole UTF-8 without control characters: a broker drops a client that publishes to a
  // topic that is not UTF-8.
  return control_pictures(topic) == topic;
}

std::string mac_id(const MacAddress& mac) {
  // Twelve hex digits plus the terminating NUL fill the 13 bytes exactly, so snprintf never
  // truncates.
  char text[13];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string device_id(const MacAddress& mac) { return "zv350_" + mac_id(mac); }

std::string status_topic(const MqttTopics& topics) { return topics.base + "/status"; }

std::string adapter_topic(const MqttTopics& topics, const MacAddress& mac, std::string_view value) {
  std::string topic = topics.base + "/" + mac_id(mac) + "/";
  topic += value;
  return topic;
}

std::string discovery_topic(const MqttTopics& topics, std::string_view component, const MacAddress& mac,
                            std::string_view object) {
  std::string topic = topics.discoveryPrefix + "/";
  topic += component;
  topic += "/" + device_id(mac) + "/";
  topic += object;
  // With the default prefix, component "sensor" and object "rate", this gives
  // homeassistant/sensor/zv350_<mac>/rate/config.
  return topic + "/config";
}

}  // namespace zv
