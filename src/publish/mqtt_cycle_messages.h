#pragma once
// What goes to the MQTT broker after each scan cycle (topics in mqtt_topics.h). Every
// message is meant to be retained: a subscriber that comes later (Home Assistant after a
// restart) gets the configs and the last states at once.

#include <optional>
#include <string>
#include <vector>

#include "publish/adapter_view.h"
#include "publish/mqtt_topics.h"

namespace zv {

struct MqttMessage {
  std::string topic;
  std::string payload;
  bool operator==(const MqttMessage&) const = default;
};

class MqttCycleMessages {
 public:
  explicit MqttCycleMessages(MqttTopics topics) : topics_(std::move(topics)) {}

  // The messages after a cycle whose view is `cycle` (the roster's: adapters that left
  // come with up false): first the discovery configs of adapters that are new or whose
  // name, model, firmware or local adapter changed, then the availability of those whose
  // availability changed, then every adapter's rate and link state. Valid until the next
  // call. An adapter missing from `cycle` is forgotten: nothing more is sent for it.
  const std::vector<MqttMessage>& build(const CycleView& cycle);
  // The topics of the adapters the last build forgot, so that a sender stops keeping
  // their last messages.
  const std::vector<std::string>& retired() const { return retired_; }

  const MqttTopics& topics() const { return topics_; }

 private:
  struct Shown {
    MacAddress mac{};
    std::string name, family, chip, firmware;
    std::optional<MacAddress> via;
    bool configured = false;
    std::optional<bool> available;
    std::string rateTopic, linkTopic;
  };

  Shown& shown_for(const MacAddress& mac);

  MqttTopics topics_;
  std::vector<Shown> shown_;
  std::vector<MqttMessage> out_;
  std::vector<std::string> retired_;
};

}  // namespace zv
