// A one-cycle scan through real libpcap against plcsim on a veth pair, while the test
// itself floods the wire with unrelated vendor frames: the scan finds the same adapters
// and ends in about its normal time (bounded generously; the figures are measured by
// scripts/measure-untrusted-wire.sh).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "support/background_process.h"
#include "support/hostile_frames.h"
#include "support/process.h"
#include "support/veth_network.h"

namespace zv {
namespace {

struct Scan {
  nlohmann::json doc;
  double seconds = 0;
};

TEST(CtlFlood, OneCycleScanEndsInAboutItsNormalTimeUnderAFlood) {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim",
                                     "--iface", veth.peerInterface, "--scenario",
                                     ZV_SOURCE_DIR "/sim/scenarios/av-home.json"});
  ASSERT_TRUE(simulator.wait_for("ready", 10000)) << simulator.output();
  const auto data = std::filesystem::path(testing::TempDir()) / "zv-e2e-flood";

  const auto scan = [&] {
    std::filesystem::remove_all(data);
    const auto start = std::chrono::steady_clock::now();
    const auto result = test::run_command("ip netns exec " + veth.programNamespace + " " ZV_BINARY_DIR
                                          "/app/zv350ctl/zv350ctl --data " + data.string() + " scan --json");
    Scan done;
    done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    done.doc = nlohmann::json::parse(result.output, nullptr, false);
    return done;
  };
  const Scan quiet = scan();

  // 1000 unrelated frames a second from the peer's side, for at most a minute.
  std::atomic<bool> stop{false};
  std::thread flooder([&] {
    const int fd = veth.open_peer_socket();
    const auto frame = test::unrelated_vendor_frame();
    auto next = std::chrono::steady_clock::now();
    const auto end = next + std::chrono::seconds(60);
    while (!stop.load() && next < end) {
      test::raw_send(fd, frame.data(), frame.size());
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
    ::close(fd);
  });
  const Scan flooded = scan();
  stop.store(true);
  flooder.join();
  std::filesystem::remove_all(data);

  ASSERT_FALSE(quiet.doc.is_discarded());
  ASSERT_FALSE(flooded.doc.is_discarded());
  EXPECT_TRUE(flooded.doc["found"].get<bool>());
  EXPECT_EQ(flooded.doc["nics"][0]["localMac"], quiet.doc["nics"][0]["localMac"]);
  EXPECT_EQ(flooded.doc["stations"].size(), quiet.doc["stations"].size());
  // Generous: before, such a flood held the scan for as long as it lasted.
  EXPECT_LT(flooded.seconds, 2 * quiet.seconds + 5) << "quiet " << quiet.seconds << " s";
  RecordProperty("quietSeconds", std::to_string(quiet.seconds));
  RecordProperty("floodedSeconds", std::to_string(flooded.seconds));
}

}  // namespace
}  // namespace zv
