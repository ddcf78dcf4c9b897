// The outputs of a running session on the simulated home network, fed to a real Mosquitto
// broker: a device renamed while monitor runs gets its config again under the new name, and
// a station that leaves the table is marked unavailable and disconnected, its config kept.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "publish/cycle_outputs.h"
#include "records/device_records.h"
#include "session/device_rename.h"
#include "session/session_fixture.h"
#include "sim/simulated_adapter.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_subscriber.h"

namespace zv::test {
namespace {

const MacAddress kLiving{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
const MacAddress kBedroom{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};
constexpr const char* kLivingConfig = "homeassistant/sensor/zv350_00b0520a0002/rate/config";
constexpr const char* kBedroomConfig = "homeassistant/binary_sensor/zv350_00b0520a0003/link/config";

class SessionOutputs : public SessionTest {
 protected:
  void SetUp() override {
    if (MosquittoBroker::program().empty()) GTEST_SKIP() << "needs Mosquitto (Debian package mosquitto)";
    broker = std::make_unique<MosquittoBroker>();
    subscriber = std::make_unique<MqttSubscriber>(broker->port());
    open("av-home");
    MqttSettings mqtt;
    mqtt.url = {false, "", "127.0.0.1", static_cast<std::uint16_t>(broker->port())};
    mqtt.clientId = "zv350-session-test";
    outputs = std::make_unique<CycleOutputs>(CycleOutputSettings{mqtt, {}, {}}, nullptr);
    page->start();
  }

  // Runs a scan cycle and publishes it as monitor does.
  void cycle() {
    run_cycles(1);
    outputs->publish(cycle_view(session->records(), session->transport.currentNic, "sim0", 0, true));
  }

  // True once the last config on `topic` names its device `name`.
  bool config_names(const char* topic, const std::string& name) {
    return subscriber->wait_until(
        [&](const std::vector<ReceivedMessage>& all) {
          const auto last = std::find_if(all.rbegin(), all.rend(), [&](const ReceivedMessage& m) { return m.topic == topic; });
          return last != all.rend() && nlohmann::json::parse(last->payload)["device"]["name"] == name;
        },
        10000);
  }

  std::unique_ptr<MosquittoBroker> broker;
  std::unique_ptr<MqttSubscriber> subscriber;
  std::unique_ptr<CycleOutputs> outputs;
};

TEST_F(SessionOutputs, ARenameConfiguresTheDeviceAgainUnderItsNewName) {
  cycle();
  ASSERT_TRUE(config_names(kLivingConfig, "设备 2")) << "the default name the scan gave it";
  const int record = find_device_by_mac(session->records(), kLiving.data());
  ASSERT_EQ(rename_device(session->records(), record, "客厅 \"大\" \\", notice, ""), RenameResult::Renamed);
  cycle();
  EXPECT_TRUE(config_names(kLivingConfig, "客厅 \"大\" \\"));
  EXPECT_TRUE(config_names("homeassistant/binary_sensor/zv350_00b0520a0002/link/config", "客厅 \"大\" \\"));
}

TEST_F(SessionOutputs, AStationThatLeavesIsUnavailableAndDisconnectedItsConfigKept) {
  cycle();
  ASSERT_TRUE(subscriber->wait_for("zv350/00b0520a0003/connected", "ON", 10000));
  sim::Key elsewhere{};
  elsewhere.fill(0x5A);
  env->network->find(kBedroom)->set_network_key(elsewhere);  // it joined another network
  for (int i = 0; i < 6; ++i) cycle();  // a silent station is dropped after a few scans
  EXPECT_TRUE(subscriber->wait_for("zv350/00b0520a0003/availability", "offline", 10000));
  EXPECT_TRUE(subscriber->wait_for("zv350/00b0520a0003/connected", "OFF", 10000));
  EXPECT_TRUE(subscriber->wait_for("zv350/00b0520a0003/rate", "None", 10000));
  EXPECT_EQ(subscriber->last("zv350/00b0520a0002/availability"), "online") << "the others stay";
  const auto kept = retained_messages(broker->port(), "homeassistant/#");
  const auto config = std::find_if(kept.begin(), kept.end(), [](const ReceivedMessage& m) { return m.topic == kBedroomConfig; });
  ASSERT_NE(config, kept.end()) << "not deleted";
  EXPECT_FALSE(config->payload.empty());
}

}  // namespace
}  // namespace zv::test
