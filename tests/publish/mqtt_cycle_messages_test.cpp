// The messages each cycle sends to the broker: Home Assistant's discovery configs when an
// adapter is new or its name, model or firmware changed; availability when it changed;
// every state every cycle.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "publish/mqtt_cycle_messages.h"

namespace zv {
namespace {

// Topics use the MAC as lowercase hex without separators, for example 00b0520a0002.
const MacAddress kLocal{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};
const MacAddress kLiving{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};

// kLocal is the local adapter, AV with rate 0, and kLiving is a station at 120 Mbit/s; both are
// up.
CycleView home() {
  return CycleView{"eth0",
                   0,
                   {{kLocal, true, "书房", "AV", "QA-1000", "QA-1000-MAC-3", true, 0},
                    {kLiving, false, "Living room", "AV", "QA-1300", "QA-1300-MAC-4", true, 120}}};
}

std::vector<std::string> topics_of(const std::vector<MqttMessage>& messages) {
  std::vector<std::string> topics;
  for (const MqttMessage& m : messages) topics.push_back(m.topic);
  return topics;
}

const MqttMessage* find(const std::vector<MqttMessage>& messages, const std::string& topic) {
  const auto at = std::find_if(messages.begin(), messages.end(), [&](const MqttMessage& m) { return m.topic == topic; });
  return at == messages.end() ? nullptr : &*at;
}

// The states every cycle sends: rate, then connected, for each adapter in view order.
const std::vector<std::string> kStates = {"zv350/00b0520a0001/rate", "zv350/00b0520a0001/connected",
                                          "zv350/00b0520a0002/rate", "zv350/00b0520a0002/connected"};

// The first build sends both discovery configs of each adapter, then each availability, then every
// state, all in view order. An unchanged second view sends states alone and retires nothing.
TEST(MqttCycleMessages, TheFirstCycleConfiguresEveryAdapterThenStatesAlone) {
  MqttCycleMessages messages({"homeassistant", "zv350"});
  const auto first = messages.build(home());
  std::vector<std::string> expected = {"homeassistant/sensor/zv350_00b0520a0001/rate/config",
                                       "homeassistant/binary_sensor/zv350_00b0520a0001/link/config",
                                       "homeassistant/sensor/zv350_00b0520a0002/rate/config",
                                       "homeassistant/binary_sensor/zv350_00b0520a0002/link/config",
                                       "zv350/00b0520a0001/availability",
                                       "zv350/00b0520a0002/availability"};
  expected.insert(expected.end(), kStates.begin(), kStates.end());
  EXPECT_EQ(topics_of(first), expected);
  EXPECT_EQ(find(first, "zv350/00b0520a0002/availability")->payload, "online");
  EXPECT_EQ(find(first, "zv350/00b0520a0002/rate")->payload, "120");
  EXPECT_EQ(find(first, "zv350/00b0520a0001/rate")->payload, "None") << "an AV local adapter gives no rate";
  EXPECT_EQ(find(first, "zv350/00b0520a0002/connected")->payload, "ON");

  EXPECT_EQ(topics_of(messages.build(home())), kStates);
  EXPECT_TRUE(messages.retired().empty());
}

// The options give the discovery prefix and the base topic: "ha" appears only in config topics and
// "plc" in state and availability topics, while ids keep the zv350_ prefix. With availability_mode
// "all", the rate sensor counts as available only while both plc/status and the adapter's own
// topic say so. A station's device names the local adapter as via_device.
TEST(MqttCycleMessages, DiscoveryConfigsCarryTheDeviceAndItsTopics) {
  MqttCycleMessages messages({"ha", "plc"});
  const auto sent = messages.build(home());
  const auto rate = nlohmann::json::parse(find(sent, "ha/sensor/zv350_00b0520a0002/rate/config")->payload);
  EXPECT_EQ(rate["unique_id"], "zv350_00b0520a0002_rate");
  EXPECT_EQ(rate["state_topic"], "plc/00b0520a0002/rate");
  EXPECT_EQ(rate["unit_of_measurement"], "Mbit/s");
  EXPECT_EQ(rate["state_class"], "measurement");
  EXPECT_EQ(rate["device_class"], "data_rate");
  EXPECT_EQ(rate["availability_mode"], "all");
  EXPECT_EQ(rate["availability"], nlohmann::json::parse(R"([{"topic": "plc/status"},
                                                              {"topic": "plc/00b0520a0002/availability"}])"));
  const nlohmann::json device = nlohmann::json::parse(R"({
      "identifiers": ["zv350_00b0520a0002"], "connections": [["mac", "00:b0:52:0a:00:02"]],
      "name": "Living room", "model": "AV QA-1300", "sw_version": "QA-1300-MAC-4",
      "via_device": "zv350_00b0520a0001"})");
  EXPECT_EQ(rate["device"], device);

  const auto link = nlohmann::json::parse(find(sent, "ha/binary_sensor/zv350_00b0520a0002/link/config")->payload);
  EXPECT_EQ(link["unique_id"], "zv350_00b0520a0002_link");
  EXPECT_EQ(link["state_topic"], "plc/00b0520a0002/connected");
  EXPECT_EQ(link["device_class"], "connectivity");
  EXPECT_EQ(link["payload_on"], "ON");
  EXPECT_EQ(link["payload_off"], "OFF");
  EXPECT_EQ(link["availability_topic"], "plc/status") << "it tells a station that left while monitor runs";
  EXPECT_EQ(link["device"], device);

  // The local adapter's device takes its name from the view and has no via_device.
  const auto local = nlohmann::json::parse(find(sent, "ha/sensor/zv350_00b0520a0001/rate/config")->payload);
  EXPECT_EQ(local["device"]["name"], "书房");
  EXPECT_FALSE(local["device"].contains("via_device"));
}

// A change of name, firmware or chip in one adapter resends both of that adapter's configs, and
// none for the other adapter, ahead of the usual states. Availability is not resent because up did
// not change. The rename case then checks that the resent rate config, first in the list, carries
// the new name.
TEST(MqttCycleMessages, ChangedTextsConfigureAgain) {
  struct Case {
    const char* what;
    void (*change)(AdapterView&);
  };
  const Case cases[] = {
      {"renamed", [](AdapterView& a) { a.name = "客厅"; }},
      {"new firmware", [](AdapterView& a) { a.firmware = "QA-1300-MAC-5"; }},
      {"another chip", [](AdapterView& a) { a.chip = "QA-1400"; }},
  };
  for (const Case& c : cases) {
    MqttCycleMessages messages({"homeassistant", "zv350"});
    messages.build(home());
    CycleView changed = home();
    c.change(changed.adapters[1]);
    const auto sent = messages.build(changed);
    std::vector<std::string> expected = {"homeassistant/sensor/zv350_00b0520a0002/rate/config",
                                         "homeassistant/binary_sensor/zv350_00b0520a0002/link/config"};
    expected.insert(expected.end(), kStates.begin(), kStates.end());
    EXPECT_EQ(topics_of(sent), expected) << c.what;
  }
  MqttCycleMessages messages({"homeassistant", "zv350"});
  messages.build(home());
  CycleView renamed = home();
  renamed.adapters[1].name = "客厅";
  const auto sent = messages.build(renamed);
  EXPECT_EQ(nlohmann::json::parse(sent[0].payload)["device"]["name"], "客厅");
}

// A station going down sends only its availability, as offline, plus the states, with connected
// OFF and rate None. Its configs are kept, and no message has an empty payload. When it comes
// back, its availability goes out again as online.
TEST(MqttCycleMessages, AStationThatLeftIsUnavailableAndDisconnectedNotDeleted) {
  MqttCycleMessages messages({"homeassistant", "zv350"});
  messages.build(home());
  CycleView left = home();
  left.adapters[1].up = false;
  left.adapters[1].rateMbps = 0;
  const auto sent = messages.build(left);
  std::vector<std::string> expected = {"zv350/00b0520a0002/availability"};
  expected.insert(expected.end(), kStates.begin(), kStates.end());
  EXPECT_EQ(topics_of(sent), expected);
  EXPECT_EQ(find(sent, "zv350/00b0520a0002/availability")->payload, "offline");
  EXPECT_EQ(find(sent, "zv350/00b0520a0002/connected")->payload, "OFF");
  EXPECT_EQ(find(sent, "zv350/00b0520a0002/rate")->payload, "None");
  EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const MqttMessage& m) { return m.payload.empty(); }))
      << "an empty retained message would delete a config";

  const auto back = messages.build(home());
  EXPECT_EQ(find(back, "zv350/00b0520a0002/availability")->payload, "online");
}

// When an adapter drops out of the view, build sends states only for the adapters left, and
// retired() lists the dropped adapter's two config topics, its availability and its two state
// topics. When it comes back it counts as new: two configs, its availability and all four states.
TEST(MqttCycleMessages, AnAdapterNoLongerShownRetiresItsTopics) {
  MqttCycleMessages messages({"homeassistant", "zv350"});
  messages.build(home());
  CycleView alone = home();
  alone.adapters.pop_back();
  EXPECT_EQ(topics_of(messages.build(alone)),
            (std::vector<std::string>{"zv350/00b0520a0001/rate", "zv350/00b0520a0001/connected"}));
  EXPECT_EQ(messages.retired(), (std::vector<std::string>{"homeassistant/sensor/zv350_00b0520a0002/rate/config",
                                                          "homeassistant/binary_sensor/zv350_00b0520a0002/link/config",
                                                          "zv350/00b0520a0002/availability",
                                                          "zv350/00b0520a0002/rate",
                                                          "zv350/00b0520a0002/connected"}));
  EXPECT_EQ(messages.build(home()).size(), 2u + 1u + 4u) << "configured again when it comes back";
}

}  // namespace
}  // namespace zv
