/*
 * Turns each cycle's adapter view into MQTT messages, resending configs and availability only when
 * they differ from what was last sent. The shown_ list remembers, per MAC, what the broker was
 * last told. build first drops the entries of adapters absent from the cycle and puts their topics
 * in retired_. It then makes three passes over the adapters: discovery configs, availability
 * changes, and rate and link states. out_ and retired_ are rebuilt on every call.
 */
#include "publish/mqtt_cycle_messages.h"

#include <algorithm>

#include "publish/home_assistant_discovery.h"

namespace zv {
namespace {

// The local adapter remote stations are reached through: the first one up, else the first.
const AdapterView* local_adapter(const CycleView& cycle) {
  // Stays null when the cycle has no local adapter, so remote stations then get no via.
  const AdapterView* first = nullptr;
  for (const AdapterView& adapter : cycle.adapters) {
    if (!adapter.local) continue;
    if (adapter.up) return &adapter;
    if (first == nullptr) first = &adapter;
  }
  return first;
}

}  // namespace

MqttCycleMessages::Shown& MqttCycleMessages::shown_for(const MacAddress& mac) {
  const auto at = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.mac == mac; });
  if (at != shown_.end()) return *at;
  // A new entry starts unconfigured with availability unset, so the first build sends its configs
  // and its availability whatever the adapter's state.
  Shown& added = shown_.emplace_back();
  added.mac = mac;
  // The state topics are built once and kept, so retirement can still name them after the adapter
  // is gone.
  added.rateTopic = adapter_topic(topics_, mac, "rate");
  added.linkTopic = adapter_topic(topics_, mac, "connected");
  return added;
}

const std::vector<MqttMessage>& MqttCycleMessages::build(const CycleView& cycle) {
  out_.clear();
  retired_.clear();
  // Each entry whose MAC is missing from this cycle is erased, and all five of its topics (two
  // configs, availability, rate, link) are queued in retired_.
  std::erase_if(shown_, [&](const Shown& s) {
    if (std::any_of(cycle.adapters.begin(), cycle.adapters.end(), [&](const AdapterView& a) { return a.mac == s.mac; }))
      return false;
    retired_.insert(retired_.end(), {discovery_topic(topics_, "sensor", s.mac, "rate"),
                                     discovery_topic(topics_, "binary_sensor", s.mac, "link"),
                                     adapter_topic(topics_, s.mac, "availability"), s.rateTopic, s.linkTopic});
    return true;
  });
  // Found once before the loop, so every remote station in this cycle names the same adapter as
  // via.
  const AdapterView* local = local_adapter(cycle);
  for (const AdapterView& adapter : cycle.adapters) {
    Shown& shown = shown_for(adapter.mac);
    const MacAddress* via = adapter.local || local == nullptr ? nullptr : &local->mac;
    const std::optional<MacAddress> viaNow = via != nullptr ? std::optional(*via) : std::nullopt;
    // When via alone changes, for example because another local adapter came up, both configs are
    // resent.
    if (shown.configured && shown.name == adapter.name && shown.family == adapter.family &&
        shown.chip == adapter.chip && shown.firmware == adapter.firmware && shown.via == viaNow)
      continue;
    shown.configured = true;
    shown.name = adapter.name;
    shown.family = adapter.family;
    shown.chip = adapter.chip;
    shown.firmware = adapter.firmware;
    shown.via = viaNow;
    out_.push_back({discovery_topic(topics_, "sensor", adapter.mac, "rate"), rate_sensor_config(topics_, adapter, via)});
    out_.push_back({discovery_topic(topics_, "binary_sensor", adapter.mac, "link"),
                    link_sensor_config(topics_, adapter, via)});
  }
  // This is its own pass, so every config is queued before any availability message.
  for (const AdapterView& adapter : cycle.adapters) {
    Shown& shown = shown_for(adapter.mac);
    if (shown.available == adapter.up) continue;
    shown.available = adapter.up;
    out_.push_back({adapter_topic(topics_, adapter.mac, "availability"), adapter.up ? kOnline : kOffline});
  }
  // Rate and link state go out every cycle, changed or not.
  for (const AdapterView& adapter : cycle.adapters) {
    const Shown& shown = shown_for(adapter.mac);
    // A rate of 0 means none was given and is sent as kNoRate; 200 becomes the payload "200".
    out_.push_back({shown.rateTopic, adapter.rateMbps != 0 ? std::to_string(adapter.rateMbps) : kNoRate});
    out_.push_back({shown.linkTopic, adapter.up ? kLinkOn : kLinkOff});
  }
  return out_;
}

}  // namespace zv
