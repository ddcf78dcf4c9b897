// What zv350ctl scan lists, on simulated networks (no privileges, no wire): the first scan
// of a fresh data folder lists the stations of every NIC with an adapter, and a station
// that never answers stays in the table unlisted, as in the window.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

nlohmann::json first_scan(const std::string& scenario, const TempDir& data) {
  const test::CommandResult scan = test::run_command(
      "env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --json --simulate " ZV_SOURCE_DIR
      "/sim/scenarios/" + scenario + " --data " + data.path().string() + " scan </dev/null 2>/dev/null");
  EXPECT_EQ(scan.exitCode, 0) << scan.output;
  return nlohmann::json::parse(scan.output, nullptr, false);
}

TEST(CtlStations, FirstScanListsTheStationsOfEveryNic) {
  const TempDir data;
  const nlohmann::json doc = first_scan("two-nics.json", data);
  ASSERT_EQ(doc["nics"].size(), 2u) << doc.dump();
  EXPECT_FALSE(doc["nics"][0].contains("stations")) << "no adapter, nothing scanned there";
  const nlohmann::json& stations = doc["nics"][1]["stations"];
  ASSERT_EQ(stations.size(), 1u) << doc.dump();
  EXPECT_EQ(stations[0]["mac"], "00:B0:52:0E:00:02");
  EXPECT_TRUE(stations[0]["listed"].get<bool>());
  EXPECT_EQ(doc["stations"], stations) << "the current NIC's";
}

TEST(CtlStations, SilentStationIsInTheTableButNotListed) {
  const TempDir data;
  const nlohmann::json doc = first_scan("av-home.json", data);
  int listed = 0;
  for (const nlohmann::json& station : doc["stations"]) {
    const bool garage = station["mac"] == "00:B0:52:0A:00:04";
    EXPECT_TRUE(station["inUse"].get<bool>()) << station.dump();
    EXPECT_EQ(station["listed"].get<bool>(), !garage) << station.dump();
    listed += station["listed"].get<bool>() ? 1 : 0;
  }
  EXPECT_EQ(listed, 2) << doc.dump();
}

}  // namespace
}  // namespace zv
