// zv350ctl without any privilege of its own, through the wire helper, as the package sets
// it up: the helper owned by root and its group, mode 0750, with cap_net_raw+ep; the
// program run by an unprivileged user inside a namespace whose only interfaces are lo and
// one veth end, with the simulator daemon on the other end. Needs root; skipped otherwise.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/background_process.h"
#include "support/process.h"
#include "support/veth_network.h"
#include "support/wire_helper_copies.h"

namespace zv {
namespace {

using test::WireHelperCopies;

std::string unavailable_reason() {
  std::string why = test::VethNetwork::unavailable_reason();
  return why.empty() ? WireHelperCopies::unavailable_reason() : why;
}

class CtlThroughHelper : public ::testing::TestWithParam<const char*> {};

TEST_P(CtlThroughHelper, ScanFindsTheAdaptersAsAMemberOfTheGroup) {
  const std::string why = unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim", "--iface",
                                     veth.peerInterface, "--scenario",
                                     std::string(ZV_SOURCE_DIR "/sim/scenarios/") + GetParam() + ".json"});
  ASSERT_TRUE(simulator.wait_for("ready", 10000)) << simulator.output();
  WireHelperCopies copies({ZV_BINARY_DIR "/app/zv350ctl/zv350ctl"});
  // Nothing but the helper holds a capability.
  EXPECT_EQ(test::run_command("getcap " + copies.program("zv350ctl").string()).output, "");

  const auto result = test::run_command("ip netns exec " + veth.programNamespace + " " + copies.as_member() +
                                        "env -u XDG_RUNTIME_DIR " + copies.program("zv350ctl").string() + " --data " +
                                        copies.data.string() + " scan --json");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(result.output);
  ASSERT_TRUE(doc["found"].get<bool>()) << result.output;
  EXPECT_EQ(doc["nics"][0]["name"], veth.programInterface);
  EXPECT_EQ(doc["nics"][0]["mac"], format_mac(veth.programMac));
  EXPECT_FALSE(doc["stations"].empty()) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CtlThroughHelper, ::testing::Values("av-home", "hp10-network", "turbo-network"),
                         [](const auto& row) {
                           std::string name = row.param;
                           std::erase(name, '-');
                           return name;
                         });

struct AccessCase {
  const char* name;
  WireHelperCopies::Helper helper;
  bool member;
  const char* words;        // in the sentence of `nics` and `scan`
  const char* fixCommand;   // "HELPER" stands for the helper's path
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class CtlHelperAccess : public ::testing::TestWithParam<AccessCase> {};

// Outside the group, without the helper, or with a helper that lacks its capability: each
// is said per NIC (also in JSON) and once more when a scan finds nothing for that reason.
TEST_P(CtlHelperAccess, NicsAndScanSayWhatIsMissingAndTheFix) {
  const std::string why = unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  const AccessCase& c = GetParam();
  if (c.helper == WireHelperCopies::Helper::Missing && std::filesystem::exists(ZV_INSTALLED_HELPER))
    GTEST_SKIP() << "a helper is installed in " << ZV_INSTALLED_HELPER;
  test::VethNetwork veth;
  WireHelperCopies copies({ZV_BINARY_DIR "/app/zv350ctl/zv350ctl"}, c.helper);
  std::string fix = c.fixCommand;
  if (const auto at = fix.find("HELPER"); at != std::string::npos)
    fix.replace(at, 6, copies.program("zv350-wire").string());
  const std::string run = "ip netns exec " + veth.programNamespace + " " +
                          (c.member ? copies.as_member() : copies.as_outsider()) + "env -u XDG_RUNTIME_DIR " +
                          copies.program("zv350ctl").string() + " --data " + copies.data.string() + " ";

  const auto nics = test::run_command(run + "nics --json 2>/dev/null");
  ASSERT_EQ(nics.exitCode, 0) << nics.output;
  const auto nic = nlohmann::json::parse(nics.output)["nics"][0];
  EXPECT_EQ(nic["name"], veth.programInterface);
  EXPECT_EQ(nic["open"], false);
  EXPECT_NE(nic["detail"].get<std::string>().find(c.words), std::string::npos) << nic;
  EXPECT_EQ(nic["fixCommand"], fix);

  const auto scan = test::run_command(run + "scan 2>&1 >/dev/null");
  EXPECT_EQ(scan.exitCode, 1);
  EXPECT_NE(scan.output.find(c.words), std::string::npos) << scan.output;
  EXPECT_NE(scan.output.find(fix), std::string::npos) << scan.output;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CtlHelperAccess,
    ::testing::Values(
        AccessCase{"OutsideTheGroup", WireHelperCopies::Helper::Installed, false, "不在 zv350 组中",
                   "sudo usermod -aG zv350 $USER"},
        AccessCase{"HelperWithoutCapability", WireHelperCopies::Helper::WithoutCapability, true, "没有 CAP_NET_RAW 权限",
                   "sudo setcap cap_net_raw+ep HELPER"},
        AccessCase{"HelperMissing", WireHelperCopies::Helper::Missing, true, "找不到收发原始以太网帧的助手程序",
                   "sudo apt install --reinstall zv350"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zv
