// zv350ctl's network commands through real libpcap against the simulator daemon: a
// password checked, a new adapter added by its password, then a new network name put on
// every adapter whose password is known, which a later scan still lists.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/background_process.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/veth_network.h"

namespace zv {
namespace {

TEST(CtlKeys, AddDeviceThenSetNetworkOnEveryKnownAdapter) {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace,
                                     ZV_BINARY_DIR "/sim/plcsim", "--iface", veth.peerInterface,
                                     "--scenario", ZV_SOURCE_DIR "/sim/scenarios/av-add-device.json"});
  ASSERT_TRUE(simulator.wait_for("ready", 10000)) << simulator.output();
  const auto data = std::filesystem::path(testing::TempDir()) / "zv-e2e-keys";
  std::filesystem::remove_all(data);
  // Every run is bounded: a command that hangs fails the test instead of holding it.
  const auto ctl = [&](const std::string& arguments) {
    return test::run_command("timeout 180 ip netns exec " + veth.programNamespace + " " +
                             ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --data " + data.string() + " " +
                             arguments);
  };

  const auto member = ctl("device-password 00:b0:52:0b:00:02 MEMB-ERPA-SSWO-RD02 --json");
  ASSERT_EQ(member.exitCode, 0) << member.output;
  EXPECT_EQ(nlohmann::json::parse(member.output)["result"], "accepted");
  EXPECT_EQ(ctl("device-password 00:B0:52:0B:00:02 ab").exitCode, 2);

  const auto added = ctl("add-device --name Kitchen --password NEWA-DAPT-ERPA-SS09 --json");
  ASSERT_EQ(added.exitCode, 0) << added.output;
  EXPECT_EQ(nlohmann::json::parse(added.output)["mac"], "00:B0:52:0B:00:09");

  const auto set = ctl("--yes set-network Other2027 --all --json");
  ASSERT_EQ(set.exitCode, 0) << set.output;
  const auto setDoc = nlohmann::json::parse(set.output);
  EXPECT_EQ(setDoc["family"], "HomePlug AV");
  EXPECT_EQ(setDoc["shownName"], "Other2027");
  std::vector<std::string> outcomes;
  for (const auto& record : setDoc["records"]) outcomes.push_back(record["outcome"]);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"local", "joined", "joined"}));
  EXPECT_EQ(set.output.find("ERPA-SS09"), std::string::npos);  // no password printed

  const auto scan = ctl("scan --json");
  ASSERT_EQ(scan.exitCode, 0) << scan.output;
  const auto scanDoc = nlohmann::json::parse(scan.output);
  EXPECT_EQ(scanDoc["nics"][0]["networkName"], "Other2027");
  std::size_t listed = 0;
  for (const auto& station : scanDoc["stations"]) listed += station["inUse"].get<bool>() ? 1 : 0;
  EXPECT_EQ(listed, 2u) << scan.output;
  std::filesystem::remove_all(data);
}

TEST(CtlKeys, SetNetworkRefusesBadNamesAndUsage) {
  const auto data = std::filesystem::path(testing::TempDir()) / "zv-ctl-keys-usage";
  std::filesystem::remove_all(data);
  const std::string ctl = ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " ZV_SOURCE_DIR
                          "/sim/scenarios/av-home.json --data " + data.string() + " ";
  EXPECT_EQ(test::run_command(ctl + "set-network abc --local").exitCode, 2);
  EXPECT_EQ(test::run_command(ctl + "set-network MyHome2026").exitCode, 2);
  EXPECT_EQ(test::run_command(ctl + "set-network MyHome2026 --default --local").exitCode, 2);
  // Without --yes and without a terminal the question before setting all is refused.
  EXPECT_EQ(test::run_command(ctl + "set-network MyHome2026 --all < /dev/null").exitCode, 1);
  const auto local = test::run_command(ctl + "set-network --default --local --json");
  ASSERT_EQ(local.exitCode, 0) << local.output;
  EXPECT_EQ(nlohmann::json::parse(local.output)["name"], "HomePlugAV");
  std::filesystem::remove_all(data);
}

// The local adapter on the public network, confirming no network key; behind it a member
// whose password is known and a station that answers nothing at all.
constexpr const char* kStubbornLocal = R"({
  "nics": [{
    "name": "sim0", "mac": "02:5A:56:00:00:01",
    "local": {"mac": "00:B0:52:0B:00:01", "family": "av", "devicePassword": "LOCA-LPAS-SWOR-DAAA",
              "faults": {"setKeySilent": true}},
    "remotes": [
      {"mac": "00:B0:52:0B:00:02", "devicePassword": "MEMB-ERPA-SSWO-RD02"},
      {"mac": "00:B0:52:0B:00:03", "devicePassword": "SILE-NTPA-SSWO-RD03", "answers": false}
    ]
  }]
})";

// What the adapters hold decides the exit status and the network the summary names: a
// local adapter that keeps its key fails set-network whichever way it is asked; a check
// that could not be made is "not checked" (3); the local adapter is no remote device (2).
TEST(CtlKeys, OutcomesAreWhatTheAdaptersHold) {
  TempDir folder;
  const std::filesystem::path scenario = folder.path() / "stubborn.json";
  std::ofstream(scenario) << kStubbornLocal;
  const std::string ctl = ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " + scenario.string() + " --data " +
                          (folder.path() / "data").string() + " ";

  const auto all = test::run_command(ctl + "--yes set-network Other2027 --all --json 2>&1 >" +
                                     (folder.path() / "all.json").string());
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_NE(all.output.find("执行失败."), std::string::npos) << all.output;
  const auto doc = nlohmann::json::parse(std::ifstream(folder.path() / "all.json"));
  EXPECT_EQ(doc["localSet"], false);
  EXPECT_EQ(doc["shownName"], "HomePlugAV");

  const auto local = test::run_command(ctl + "set-network Other2027 --local");
  EXPECT_EQ(local.exitCode, 1);
  EXPECT_NE(local.output.find("network \"HomePlugAV\""), std::string::npos) << local.output;

  const auto devices = test::run_command(ctl + "devices --json");
  ASSERT_EQ(devices.exitCode, 0);
  const auto devicesDoc = nlohmann::json::parse(devices.output);
  for (const auto& record : devicesDoc["devices"]) {
    if (record["mac"] == "00:B0:52:0B:00:01") {
      EXPECT_EQ(record["networkName"], "HomePlugAV");
    }
  }

  const auto silent = test::run_command(ctl + "device-password 00:B0:52:0B:00:03 SILE-NTPA-SSWO-RD03 --json");
  EXPECT_EQ(silent.exitCode, 3) << silent.output;
  EXPECT_EQ(nlohmann::json::parse(silent.output)["result"], "not checked");

  const auto own = test::run_command(ctl + "device-password 00:B0:52:0B:00:01 LOCA-LPAS-SWOR-DAAA 2>&1");
  EXPECT_EQ(own.exitCode, 2);
  EXPECT_NE(own.output.find("不是远程设备"), std::string::npos) << own.output;
}

}  // namespace
}  // namespace zv
