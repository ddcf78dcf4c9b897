// zv350ctl upgrade and upgrade-turbo through real libpcap: the program in a namespace
// whose only interfaces are lo and one veth end, plcsim on the other end; what plcsim's
// adapter was written is compared with the files. The AV upgrade keeps its fixed 26 s
// after the transfer, so this test takes that long.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/bytes.h"
#include "hpav/vendor_checksum.h"
#include "maintenance/pib_test_block.h"
#include "support/background_process.h"
#include "support/firmware_images.h"
#include "support/process.h"
#include "support/veth_network.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class CtlUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = test::VethNetwork::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << why;
    veth = std::make_unique<test::VethNetwork>();
    // Of this process alone: others may run the same test on the machine at the same time.
    folder = std::filesystem::path(testing::TempDir()) /
             ("zv-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    simulator.reset();
    veth.reset();
    std::filesystem::remove_all(folder);
  }

  // plcsim on the peer end with `scenario`, writing what it was given into dump/ on stop.
  void start_simulator(const std::string& scenario) {
    std::ofstream(folder / "scenario.json") << scenario;
    simulator = std::make_unique<test::BackgroundProcess>(std::vector<std::string>{
        "ip", "netns", "exec", veth->peerNamespace, ZV_BINARY_DIR "/sim/plcsim", "--iface",
        veth->peerInterface, "--scenario", (folder / "scenario.json").string(), "--dump",
        (folder / "dump").string()});
    ASSERT_TRUE(simulator->wait_for("ready", 10000)) << simulator->output();
  }
  nlohmann::json zv350ctl(const std::string& arguments, int expectedExit = 0) {
    const auto result = test::run_command("ip netns exec " + veth->programNamespace + " " +
                                          ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --data " +
                                          (folder / "data").string() + " --yes --json " + arguments);
    EXPECT_EQ(result.exitCode, expectedExit) << result.output;
    return nlohmann::json::parse(result.output, nullptr, false);
  }
  // Stops plcsim, which writes what its adapter was given.
  std::filesystem::path dump() {
    simulator->stop();
    return folder / "dump";
  }

  std::unique_ptr<test::VethNetwork> veth;
  std::unique_ptr<test::BackgroundProcess> simulator;
  std::filesystem::path folder;
};

constexpr const char* kLocalMacText = "00:B0:52:0A:00:01";
const MacAddress kLocalMac{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};

TEST_F(CtlUpgrade, AvUpgradeWritesExactlyTheFiles) {
  start_simulator(std::string(R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": ")") +
                  kLocalMacText + R"(", "family": "av", "chipCode": 1}}]})");
  const Bytes nvm = test::image_file({{0x01000000, 30000, 1, 2}, {0x01100000, 70000, 3, 4}});
  const Bytes pib = test::make_valid_pib();
  write_file(folder / "fw.nvm", nvm);
  write_file(folder / "fw.pib", pib);
  const std::string files = " --nvm " + (folder / "fw.nvm").string() + " --pib " + (folder / "fw.pib").string();

  // A broken file is refused before anything changes; --check changes nothing either.
  write_file(folder / "bad.nvm", test::image_file({{0x01000000, 30000, 1, 2}}));
  const auto refused = zv350ctl("upgrade --nvm " + (folder / "bad.nvm").string() + " --pib " + (folder / "fw.pib").string(), 1);
  EXPECT_EQ(refused["result"], "refused");
  EXPECT_EQ(refused["text"], "内部数据错误！");
  EXPECT_EQ(zv350ctl("upgrade --check" + files)["result"], "checked");

  const auto done = zv350ctl("upgrade" + files);
  EXPECT_EQ(done["result"], "succeeded") << done.dump();
  EXPECT_EQ(done["path"], "modules");
  EXPECT_EQ(done["framesConfirmed"], done["frames"]);

  const auto written = dump();
  EXPECT_EQ(read_file(written / "module-1.bin"), nvm);
  Bytes block = pib;
  std::copy(kLocalMac.begin(), kLocalMac.end(), block.begin() + 12);
  put_le32(block.data() + 8, 0);
  put_le32(block.data() + 8, vendor_checksum(block.data(), block.size() / 4, 0));
  EXPECT_EQ(read_file(written / "module-2.bin"), block);
  const auto record = nlohmann::json::parse(read_file(written / "writes.json"));
  EXPECT_EQ(record["commits"], nlohmann::json::array({3}));
  EXPECT_EQ(record["restoreDefaults"], 1);
}

TEST_F(CtlUpgrade, CtrlCCancelsTheAvUpgradeBeforeItsFinalRequest) {
  // The adapter answers the second transfer request 600 ms late (within the chunk's wait):
  // however the signal falls, the transfer is still running when it comes.
  start_simulator(std::string(R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": ")") +
                  kLocalMacText + R"(", "family": "av", "chipCode": 1,
                  "faults": {"transfer": {"lateRequest": 2, "lateMs": 600}}}}]})");
  const Bytes nvm = test::image_file({{0x01000000, 30000, 1, 2}, {0x01100000, 70000, 3, 4}});
  write_file(folder / "fw.nvm", nvm);
  write_file(folder / "fw.pib", test::make_valid_pib());
  test::BackgroundProcess upgrade(
      {"ip", "netns", "exec", veth->programNamespace, ZV_BINARY_DIR "/app/zv350ctl/zv350ctl", "--data",
       (folder / "data").string(), "--yes", "--json", "upgrade", "--nvm", (folder / "fw.nvm").string(), "--pib",
       (folder / "fw.pib").string()},
      true);
  // Printed once Ctrl-C no longer ends the program, just before the worker starts.
  ASSERT_TRUE(upgrade.wait_for("请耐心等待", 30000)) << upgrade.output();
  upgrade.signal(SIGINT);
  const int status = upgrade.wait();
  ASSERT_TRUE(WIFEXITED(status)) << upgrade.output();
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string& output = upgrade.output();
  const auto document = output.find("\n{");
  ASSERT_NE(document, std::string::npos) << output;
  const auto outcome = nlohmann::json::parse(output.substr(document + 1), nullptr, false);
  EXPECT_EQ(outcome["result"], "cancelled") << output;

  const auto written = dump();
  EXPECT_LT(read_file(written / "module-1.bin").size(), nvm.size());
  const auto record = nlohmann::json::parse(read_file(written / "writes.json"));
  EXPECT_EQ(record["commits"], nlohmann::json::array());
  EXPECT_EQ(record["restoreDefaults"], 0);
}

TEST_F(CtlUpgrade, TurboUpgradeWritesAndVerifiesTheFiles) {
  start_simulator(R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:48:50:0D:00:01", "family": "turbo"}}]})");
  Bytes image(5000), config(960);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 5 + 1);
  for (std::size_t i = 0; i < config.size(); ++i) config[i] = static_cast<std::uint8_t>(i * 3 + 2);
  write_file(folder / "fw.img", image);
  write_file(folder / "fw.cfg", config);
  write_file(folder / "short.cfg", Bytes(config.begin(), config.begin() + 200));

  const auto refused = zv350ctl("upgrade-turbo --img " + (folder / "fw.img").string() + " --cfg " +
                                 (folder / "short.cfg").string(), 1);
  // Refused before the question and before any frame, saying why.
  EXPECT_EQ(refused["result"], "refused");
  EXPECT_NE(refused["text"].get<std::string>().find("has 200 bytes"), std::string::npos) << refused.dump();
  const auto done = zv350ctl("upgrade-turbo --img " + (folder / "fw.img").string() + " --cfg " +
                             (folder / "fw.cfg").string());
  EXPECT_EQ(done["result"], "succeeded") << done.dump();
  EXPECT_EQ(done["text"], "软件升级成功。");

  const auto written = dump();
  EXPECT_EQ(read_file(written / "loader-0x100.bin"), image);
  EXPECT_EQ(read_file(written / "loader-0x010.bin"), Bytes(config.begin(), config.begin() + 128));
  EXPECT_EQ(read_file(written / "loader-0x020.bin"), Bytes(config.begin() + 128, config.begin() + 384));
  EXPECT_EQ(read_file(written / "loader-0x080.bin"), Bytes(config.begin() + 448, config.end()));
  const auto record = nlohmann::json::parse(read_file(written / "writes.json"));
  EXPECT_EQ(record["loaderCommits"], nlohmann::json::array({0x1B0}));
  EXPECT_EQ(record["loaderResets"], 1);  // the short configuration sent nothing at all
  EXPECT_EQ(record["hardwareResets"], 1);
}

}  // namespace
}  // namespace zv
