// zv350ctl nics inside a namespace whose only interfaces are lo and one veth end.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/process.h"
#include "support/veth_network.h"

namespace zv {
namespace {

TEST(CtlNics, ListsTheVethEndAsOpen) {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  const auto result = test::run_command("ip netns exec " + veth.programNamespace + " " +
                                        ZV_BINARY_DIR "/app/zv350ctl/zv350ctl nics --json");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(result.output);
  ASSERT_EQ(doc["nicCount"], 1);
  const auto& nic = doc["nics"][0];
  EXPECT_EQ(nic["name"], veth.programInterface);
  EXPECT_EQ(nic["mac"], format_mac(veth.programMac));
  EXPECT_EQ(nic["open"], true);
}

// An ordinary user without CAP_NET_RAW is told what is missing and the command that grants
// it, per NIC and once more when a scan finds nothing for that reason.
TEST(CtlNics, WithoutTheCapabilityTellsTheCommandThatGrantsIt) {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  // A copy the user can reach wherever the build tree is (it may be in root's home).
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / "zv-ctl-nocap";
  fs::remove_all(folder);
  fs::create_directories(folder / "data");
  const fs::path program = folder / "zv350ctl";
  fs::copy_file(ZV_BINARY_DIR "/app/zv350ctl/zv350ctl", program);
  for (const fs::path& f : {folder, folder / "data"}) fs::permissions(f, fs::perms::all);
  const std::string asUser = "ip netns exec " + veth.programNamespace +
                             " setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR " +
                             program.string() + " --data " + (folder / "data").string() + " ";
  const std::string grant = "sudo setcap cap_net_raw+ep " + program.string();

  const auto nics = test::run_command(asUser + "nics --json 2>/dev/null");
  ASSERT_EQ(nics.exitCode, 0) << nics.output;
  const auto nic = nlohmann::json::parse(nics.output)["nics"][0];
  EXPECT_EQ(nic["open"], false);
  EXPECT_NE(nic["detail"].get<std::string>().find("CAP_NET_RAW"), std::string::npos) << nic;
  EXPECT_EQ(nic["grantCommand"], grant);

  const auto scan = test::run_command(asUser + "scan 2>&1 >/dev/null");
  EXPECT_EQ(scan.exitCode, 1);
  EXPECT_NE(scan.output.find("CAP_NET_RAW"), std::string::npos) << scan.output;
  EXPECT_NE(scan.output.find(grant), std::string::npos) << scan.output;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zv
