#include <gtest/gtest.h>

#include <fstream>

#include "session/program_files.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// An installed tree unpacked anywhere (a package extracted for a check, a prefix that
// was moved) finds its own data folder before the configured prefix's.
TEST(ProgramFiles, BesideFirstThenTheTreesOwnDataFolder) {
  TempDir root;
  const fs::path bin = root.path() / "usr" / "bin";
  touch(root.path() / "usr" / "share" / "zv350" / "Prefs.dat");
  EXPECT_EQ(find_program_file(bin, "Prefs.dat"), root.path() / "usr" / "share" / "zv350" / "Prefs.dat");
  touch(bin / "Prefs.dat");
  EXPECT_EQ(find_program_file(bin, "Prefs.dat"), bin / "Prefs.dat");
  // Nothing anywhere: the path beside the program, never a bare name in the current folder.
  EXPECT_EQ(find_program_file(bin, "Missing.dat"), bin / "Missing.dat");
}

TEST(ProgramFiles, ScenarioByBareNameOrPath) {
  TempDir root;
  const fs::path bin = root.path() / "bin";
  const fs::path installed = root.path() / "share" / "zv350" / "scenarios" / "av-home.json";
  touch(installed);
  EXPECT_EQ(find_scenario_file(bin, "av-home"), installed);
  EXPECT_EQ(find_scenario_file(bin, "av-home.json"), installed);
  // A path is the user's: never replaced by an installed file of the same name.
  EXPECT_EQ(find_scenario_file(bin, "./av-home.json"), fs::path("./av-home.json"));
  EXPECT_EQ(find_scenario_file(bin, "nowhere"), fs::path("nowhere"));
  const fs::path own = root.path() / "mine.json";
  touch(own);
  EXPECT_EQ(find_scenario_file(bin, own.string()), own);
}

}  // namespace
}  // namespace zv
