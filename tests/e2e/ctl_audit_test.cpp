// zv350ctl audit on simulated networks (no privileges, no wire).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace zv {
namespace {

// Runs zv350ctl on a simulated scenario with a data folder named after the test, so no two tests
// share saved state.
class CtlAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::filesystem::path(testing::TempDir()) /
           ("zv-ctl-audit-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removes whatever an earlier, interrupted run left, so each test starts with no saved state.
    std::filesystem::remove_all(data);
  }
  void TearDown() override { std::filesystem::remove_all(data); }
  test::CommandResult ctl(const std::string& scenario, const std::string& arguments) {
    // Runs with XDG_RUNTIME_DIR unset and standard input read from /dev/null, so the caller's
    // environment and terminal cannot change the run.
    return test::run_command("env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " ZV_SOURCE_DIR
                             "/sim/scenarios/" + scenario + ".json --data " + data.string() + " " + arguments +
                             " </dev/null");
  }
  std::filesystem::path data;
};

TEST_F(CtlAudit, FlagsThePublicNetworkOfTheHomeNetworkWithItsFix) {
  // For av-home the JSON must list exactly two findings in this order, each with the page or
  // dialog that addresses it. The second finding names the three remote stations.
  const auto result = ctl("av-home", "audit --json");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(result.output);
  EXPECT_TRUE(doc["adapter"].get<bool>());
  const auto& findings = doc["findings"];
  ASSERT_EQ(findings.size(), 2u) << result.output;
  EXPECT_EQ(findings[0]["id"], "public-network");
  EXPECT_EQ(findings[0]["fix"], "private-network-page");
  EXPECT_EQ(findings[1]["id"], "unknown-device-passwords");
  EXPECT_EQ(findings[1]["fix"], "device-password-dialog");
  EXPECT_EQ(findings[1]["devices"],
            (nlohmann::json{"00:B0:52:0A:00:02", "00:B0:52:0A:00:03", "00:B0:52:0A:00:04"}));

  // The text form begins with a summary line for the first finding and the count of the others,
  // and it lists each finding by its bracketed id.
  const auto text = ctl("av-home", "audit");
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.output.rfind("安全检查: 公共网络（另有 1 项）\n", 0), 0u) << text.output;
  EXPECT_NE(text.output.find("[public-network]"), std::string::npos);
}

TEST_F(CtlAudit, HomePlug10NetworkHasWeakKeys) {
  const auto result = ctl("hp10-network", "audit --json");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(result.output);
  bool weak = false;
  // One finding with id weak-keys anywhere in the list is enough; its position is not checked.
  for (const auto& f : doc["findings"]) weak = weak || f["id"] == "weak-keys";
  EXPECT_TRUE(weak) << result.output;
}

TEST_F(CtlAudit, WithoutAdapterThereIsNothingToCheck) {
  const auto result = ctl("no-adapter", "audit --json");
  // Exit status 1 when there is no adapter, but the JSON is still printed, with adapter false and
  // an empty findings list.
  EXPECT_EQ(result.exitCode, 1);
  const auto doc = nlohmann::json::parse(result.output);
  EXPECT_FALSE(doc["adapter"].get<bool>());
  EXPECT_TRUE(doc["findings"].empty());
}

}  // namespace
}  // namespace zv
