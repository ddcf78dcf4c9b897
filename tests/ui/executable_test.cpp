// The zv350 executable: one copy per data folder, and its screenshots.

#include <gtest/gtest.h>

#include <filesystem>

#include "gui_fixture.h"
#include "support/background_process.h"
#include "support/process.h"

namespace zv {
namespace {

// The built program, in the build folder the build defines.
const std::string kProgram = ZV_BINARY_DIR "/app/zv350/zv350";

TEST(Zv350, SecondCopyIsRefusedWhileTheFirstRunsAndStartsOnceItWasKilled) {
  test::ScratchFolder data, shots;
  const std::string scenario = test::scenario_path("av-home");
  // Runs the first copy in the background; waiting for its first-paint-ms line makes sure it is up
  // before the second copy starts.
  test::BackgroundProcess first({kProgram, "--simulate", scenario, "--data", data.path.string(), "--measure", "600"});
  ASSERT_TRUE(first.wait_for("first-paint-ms", 30000)) << first.output();

  const auto second = test::run_command(kProgram + " --simulate " + scenario + " --data " + data.path.string() +
                                        " 2>&1");
  // The refused copy still exits with 0, after printing the already-running notice.
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.output.find("[注意!] ZV350 应用软件已经在运行."), std::string::npos) << second.output;

  first.stop();  // killed: the kernel drops its lock
  // With the first copy gone, the third copy starts, writes its page screenshots and exits.
  const auto third = test::run_command(kProgram + " --simulate " + scenario + " --data " + data.path.string() +
                                       " --screenshots " + shots.path.string() + " 2>&1");
  EXPECT_EQ(third.exitCode, 0) << third.output;
  // Each screenshot must be larger than 1000 bytes, so a nearly empty image fails.
  for (const char* png : {"main-page.png", "private-network-page.png", "diagnostics-page.png", "about-page.png"})
    EXPECT_GT(std::filesystem::file_size(shots.path / png), 1000u) << png;
}

}  // namespace
}  // namespace zv
