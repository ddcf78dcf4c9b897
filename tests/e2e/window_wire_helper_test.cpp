// The window as an unprivileged member of the wire helper's group, through the helper,
// on a veth pair with the simulator: it holds no capability, and a style plugin a user
// names with QT_PLUGIN_PATH, loaded into it, cannot open a packet socket. Outside the
// group it says why it cannot open the NIC. Needs root; skipped otherwise.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/background_process.h"
#include "support/process.h"
#include "support/veth_network.h"
#include "support/wire_helper_copies.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::WireHelperCopies;

std::string status_field(int pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  return "";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window's command line as user `kUser`, `member` of the helper's group or not.
std::vector<std::string> window_as_user(const test::VethNetwork& veth, const WireHelperCopies& copies, bool member,
                                        const std::vector<std::string>& environment, int measureSeconds) {
  std::vector<std::string> argv{"ip", "netns", "exec", veth.programNamespace, "setpriv",
                                "--reuid=" + std::to_string(WireHelperCopies::kUser),
                                "--regid=" + std::to_string(WireHelperCopies::kUser)};
  argv.push_back(member ? "--groups=" + std::to_string(copies.group) : "--clear-groups");
  argv.insert(argv.end(), {"env", "-u", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM=offscreen"});
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.insert(argv.end(), {copies.program("zv350").string(), "--data", copies.data.string(), "--measure",
                           std::to_string(measureSeconds)});
  return argv;
}

class WindowThroughHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = test::VethNetwork::unavailable_reason();
    if (why.empty()) why = WireHelperCopies::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(WindowThroughHelper, HoldsNoCapabilityAndAPluginOfTheUserCannotOpenAPacketSocket) {
  test::VethNetwork veth;
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim", "--iface",
                                     veth.peerInterface, "--scenario", ZV_SOURCE_DIR "/sim/scenarios/av-home.json"});
  ASSERT_TRUE(simulator.wait_for("ready", 10000)) << simulator.output();
  WireHelperCopies copies({ZV_BINARY_DIR "/app/zv350/zv350", ZV_BINARY_DIR "/app/zv350ctl/zv350ctl"});
  // The user's own plugin folder, as QT_PLUGIN_PATH names it.
  const fs::path plugins = copies.folder / "plugins";
  fs::create_directories(plugins / "styles");
  fs::copy_file(ZV_PROBE_PLUGIN, plugins / "styles" / fs::path(ZV_PROBE_PLUGIN).filename());
  for (const fs::path& f : {plugins, plugins / "styles"})
    fs::permissions(f, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  const fs::path report = copies.data / "probe.txt";

  test::BackgroundProcess window(
      window_as_user(veth, copies, true,
                     {"QT_PLUGIN_PATH=" + plugins.string(), "QT_STYLE_OVERRIDE=zvprobe", "ZV_PROBE_REPORT=" + report.string()},
                     3),
      true);
  ASSERT_TRUE(window.wait_for("device-list-filled-ms", 30000)) << window.output();
  const int pid = window.pid();
  EXPECT_EQ(status_field(pid, "CapEff"), "0000000000000000");
  EXPECT_EQ(status_field(pid, "CapPrm"), "0000000000000000");
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int helper = 0;
  children >> helper;
  ASSERT_GT(helper, 0) << "no wire helper runs beside the window";
  EXPECT_EQ(read_file("/proc/" + std::to_string(helper) + "/comm"), "zv350-wire\n");
  EXPECT_EQ(status_field(helper, "CapPrm"), "0000000000002000");
  EXPECT_EQ(window.wait(), 0) << window.output();

  const std::string probe = read_file(report);
  EXPECT_NE(probe.find("packet-socket: errno 1\n"), std::string::npos) << probe;  // EPERM
  EXPECT_NE(probe.find("CapEff:\t0000000000000000"), std::string::npos) << probe;

  // What the window found through the helper was saved: the local adapter and the stations.
  const auto devices = test::run_command(copies.program("zv350ctl").string() + " --data " + copies.data.string() +
                                         " devices --json");
  ASSERT_EQ(devices.exitCode, 0) << devices.output;
  EXPECT_GE(nlohmann::json::parse(devices.output)["devices"].size(), 3u) << devices.output;
}

TEST_F(WindowThroughHelper, OutsideTheGroupSaysSoWithTheGroupAndTheCommand) {
  test::VethNetwork veth;
  WireHelperCopies copies({ZV_BINARY_DIR "/app/zv350/zv350"});
  // It keeps showing the page (and would ask about a rescan): ended once it said so.
  test::BackgroundProcess window(window_as_user(veth, copies, false, {}, 600), true);
  ASSERT_TRUE(window.wait_for("重新登录", 30000)) << window.output();
  window.stop();
  EXPECT_NE(window.output().find("zv350: 无法打开网卡：本用户不在 zv350 组中"), std::string::npos) << window.output();
  EXPECT_NE(window.output().find("sudo usermod -aG zv350 $USER"), std::string::npos) << window.output();
}

}  // namespace
}  // namespace zv
