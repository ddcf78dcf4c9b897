// Scenario files: every shipped file loads, and a bad entry is refused by name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/scenario.h"
#include "sim/sim_keys.h"
#include "support/temp_dir.h"

namespace zv::sim {
namespace {

// Uses ZV_SOURCE_DIR/sim/scenarios, or ./sim/scenarios when the variable is unset.
std::filesystem::path scenario_dir() {
  const char* source = std::getenv("ZV_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "sim" / "scenarios";
}

TEST(Scenario, ShippedFilesLoadWithTheirAdapters) {
  const auto dir = scenario_dir();
  int files = 0;
  // Only .json entries count, and each must load without throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    EXPECT_NO_THROW(load_scenario_file(entry.path().string())) << entry.path();
  }
  // At least six scenario files must be present.
  EXPECT_GE(files, 6);
  const Scenario home = load_scenario_file((dir / "av-home.json").string());
  ASSERT_EQ(home.nics.size(), 1u);
  ASSERT_TRUE(home.nics[0].local);
  // One file's contents are checked: the local key comes from the passphrase, and there are three
  // remotes with the third one silent.
  EXPECT_EQ(home.nics[0].local->networkKey, av_network_key("HomePlugAV"));
  ASSERT_EQ(home.nics[0].remotes.size(), 3u);
  EXPECT_TRUE(home.nics[0].remotes[2].faults.silent);
  const Scenario twoNics = load_scenario_file((dir / "two-nics.json").string());
  ASSERT_EQ(twoNics.nics.size(), 2u);
  // In two-nics, only the second NIC has a local adapter.
  EXPECT_FALSE(twoNics.nics[0].local);
  EXPECT_TRUE(twoNics.nics[1].local);
}

TEST(Scenario, DefaultsFollowTheFamily) {
  // Only the family and key are given, so the NIC name, factory key and password must come from
  // defaults. The 16 hex digits become an 8-byte key.
  const Scenario s = parse_scenario(R"({"nics": [{"mac": "02:00:00:00:00:01",
      "local": {"mac": "02:00:00:00:00:02", "family": "hp10", "networkKey": "0102030405060708"}}]})");
  const AdapterConfig& local = *s.nics[0].local;
  // An unnamed NIC is named from its index, here sim0.
  EXPECT_EQ(s.nics[0].name, "sim0");
  EXPECT_EQ(local.factoryKey, hp10_key("HomePlug"));
  EXPECT_EQ(local.networkKey, (Key{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(local.devicePassword.empty());
}

struct BadCase {
  const char* name;
  const char* json;
  const char* mentions;
};

class BadScenario : public ::testing::TestWithParam<BadCase> {};

// Passes only if parse_scenario throws ScenarioError with a message containing the expected text.
// Any other exception escapes and fails the test.
TEST_P(BadScenario, IsRefusedNamingTheField) {
  try {
    parse_scenario(GetParam().json);
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
  }
}

// Each case breaks one rule: an unknown field, a MAC or key length, an unknown family, a range, a
// fraction where an integer is needed, a byte limit, a non-finite number or a duplicate MAC. The
// message must name the field or its path.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenario,
    ::testing::Values(
        BadCase{"NotJson", "{", "not JSON"},
        BadCase{"UnknownField", R"({"nics": [{"mac": "02:00:00:00:00:01", "locale": {}}]})", "locale"},
        BadCase{"BadMac", R"({"nics": [{"mac": "02:00:00:00:01"}]})", "nics[0].mac"},
        BadCase{"BadFamily", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "family": "x"}}]})", "family"},
        BadCase{"ShortKey", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "networkKey": "0102"}}]})", "networkKey"},
        BadCase{"DropShareOutOfRange", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"dropShare": 2}}}]})", "dropShare"},
        BadCase{"RemotesWithoutLocal", R"({"nics": [{"mac": "02:00:00:00:00:01", "remotes": [{"mac": "02:00:00:00:00:03"}]}]})", "local adapter"},
        BadCase{"MacTwice", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:01"}}]})", "used twice"},
        BadCase{"TransferFaultUnknown", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"transfer": {"late": 1}}}}]})", "faults.transfer"},
        BadCase{"TransferFaultNegative", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"transfer": {"lateMs": -5}}}}]})", "transfer.lateMs"},
        BadCase{"DelayTooLargeForItsField", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"delayMs": 1e10}}}]})", "faults.delayMs"},
        BadCase{"NegativeFraction", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"errorRepeat": -1.5}}}]})", "faults.errorRepeat"},
        BadCase{"ByteAbove255", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "chipCode": 260}}]})", "chipCode"},
        BadCase{"StatusByteAbove255", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"errorOnChunk": 1, "errorStatus": 257}}}]})", "faults.errorStatus"},
        BadCase{"NegativeSeed", R"({"seed": -1, "nics": []})", "scenario.seed"},
        BadCase{"RateNotFinite", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "phyRateMbps": 1e400}}]})", "\"phyRateMbps\": number out of range"},
        BadCase{"FractionalKind", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "family": "hp10", "kind": 2.5}}]})", "kind"},
        BadCase{"TransferFaultFraction", R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:00:00:00:00:02", "faults": {"transfer": {"silentAfter": 2.5}}}}]})", "transfer.silentAfter"}),
    [](const auto& param) { return std::string(param.param.name); });

// The reader takes regular files of a scenario's size only, so that a wrong path (a folder,
// a device that never ends, a huge file) is refused unread instead of hanging or filling
// memory, and says why.
struct FileCase {
  const char* name;
  const char* path;     // "" : a file of `size` bytes made by the test
  std::size_t size;
  // Text the error message must contain.
  const char* mentions;
};

class ScenarioFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScenarioFile, IsRefusedUnreadSayingWhy) {
  const FileCase& c = GetParam();
  const TempDir dir;
  // An empty path means a file of c.size spaces made by the test. "FOLDER" means the temporary
  // directory itself.
  std::string path = c.path;
  if (path.empty()) {
    path = (dir.path() / "scenario.json").string();
    // The temporary ofstream is closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path) << std::string(c.size, ' ');
  } else if (path == "FOLDER") {
    path = dir.path().string();
  }
  try {
    load_scenario_file(path);
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
  }
}

// Size kMaxScenarioFileSize + 1 must be reported as 1048577, so the limit is 1048576 bytes and the
// message gives the actual size.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ScenarioFile,
    ::testing::Values(FileCase{"Missing", "/nonexistent/scenario.json", 0, "cannot be opened"},
                      FileCase{"Folder", "FOLDER", 0, "is not a regular file"},
                      FileCase{"EndlessDevice", "/dev/zero", 0, "is not a regular file"},
                      FileCase{"Empty", "", 0, "has 0 bytes"},
                      FileCase{"LargerThanAnyScenario", "", kMaxScenarioFileSize + 1, "has 1048577 bytes"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv::sim
