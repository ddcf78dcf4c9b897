// zv350ctl given bad command lines, on simulated networks (no privileges, no wire): each is
// refused with its exit status and one sentence of its own as the first line on standard
// error, before anything is asked or sent. The lines that could reach the real network if
// the check were missing use commands that never send a frame (devices, history).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

struct BadLine {
  const char* name;
  const char* arguments;  // after "zv350ctl --data DIR"; FOLDER stands for a scratch folder
  int exitCode;
  const char* firstLine;  // what standard error's first line begins with
};

class CtlUsage : public ::testing::TestWithParam<BadLine> {
 protected:
  // Runs zv350ctl and returns its exit status and what it wrote on standard error.
  test::CommandResult ctl(std::string arguments) {
    for (std::size_t at; (at = arguments.find("FOLDER")) != std::string::npos;)
      arguments.replace(at, 6, folder.path().string());
    return test::run_command("cd " + folder.path().string() + " && env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR
                             "/app/zv350ctl/zv350ctl --data " + (folder.path() / "data").string() + " " +
                             arguments + " </dev/null 2>&1 >/dev/null");
  }
  void write(const std::string& name, const std::string& content) {
    std::ofstream(folder.path() / name, std::ios::binary) << content;
  }

  TempDir folder;
};

TEST_P(CtlUsage, IsRefusedWithItsStatusAndOneSentence) {
  const BadLine& c = GetParam();
  write("notes.img", "hello\n");
  write("empty.img", "");
  write("empty.json", "");
  write("fw.img", std::string(4096, '\x5A'));
  write("short.cfg", std::string(200, '\x01'));
  std::filesystem::create_directory(folder.path() / "folder.img");
  const test::CommandResult result = ctl(c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(result.output.rfind(c.firstLine, 0), 0u) << result.output;
}

#define SIM "--simulate " ZV_SOURCE_DIR "/sim/scenarios/"
INSTANTIATE_TEST_SUITE_P(
    Lines, CtlUsage,
    ::testing::Values(
        // A demo never falls back to the real network.
        BadLine{"EmptyScenario", "--simulate '' devices", 2, "zv350ctl: --simulate needs a scenario"},
        BadLine{"SinceWithoutSimulate", "--simulated-since 1h history", 2,
                "zv350ctl: --simulated-since needs --simulate"},
        BadLine{"ScenarioIsADevice", "--simulate /dev/zero scan", 2,
                "zv350ctl: cannot read scenario /dev/zero: it is not a regular file"},
        BadLine{"ScenarioIsEmpty", "--simulate FOLDER/empty.json scan", 2, "zv350ctl: cannot read scenario"},
        BadLine{"ScenarioNamedNowhere", "--simulate no-such-network scan", 2,
                "zv350ctl: no scenario no-such-network: looked for no-such-network.json here and in"},
        BadLine{"UnknownCommand", SIM "av-home.json frobnicate", 2, "zv350ctl: unknown command frobnicate"},
        BadLine{"UnknownOption", SIM "av-home.json scan --bogus", 2, "zv350ctl: The following argument"},
        // NIC numbers.
        BadLine{"NicBeyondTheNics", SIM "two-nics.json connect 7", 2,
                "zv350ctl: there is no NIC 7: the NICs are 0..1"},
        BadLine{"NicWithoutAdapter", SIM "two-nics.json connect 0", 1,
                "zv350ctl: NIC 0 has no local powerline adapter"},
        BadLine{"ScanOnNicWithoutAdapter", SIM "two-nics.json scan --nic 0", 1,
                "zv350ctl: NIC 0 has no local powerline adapter"},
        // Names.
        BadLine{"RenameEmpty", SIM "av-home.json rename 00:B0:52:0A:00:02 ''", 2, "zv350ctl: the name is empty"},
        BadLine{"AddDeviceEmpty", SIM "av-add-device.json add-device --name '' --password NEWA-DAPT-ERPA-SS09", 2,
                "zv350ctl: the name is empty"},
        BadLine{"NameWithEscape", SIM "av-home.json rename 00:B0:52:0A:00:02 \"$(printf 'a\\033[31m')\"", 2,
                "zv350ctl: the name holds a control character"},
        BadLine{"NameWithTab", SIM "av-home.json rename 00:B0:52:0A:00:02 \"$(printf 'a\\tb')\"", 2,
                "zv350ctl: the name holds a control character"},
        BadLine{"NameOfSpaces", SIM "av-home.json rename 00:B0:52:0A:00:02 '   '", 2,
                "zv350ctl: the name is only white space"},
        BadLine{"NameWithEmoji", SIM "av-home.json rename 00:B0:52:0A:00:02 \"$(printf '\\360\\237\\230\\200')\"", 2,
                "zv350ctl: the name holds a character that code page CP936"},
        BadLine{"NameTooLongInBytes", SIM "av-home.json rename 00:B0:52:0A:00:02 一二三四五六七八九十一二三四五六", 2,
                "zv350ctl: the name takes 32 bytes"},
        BadLine{"NetworkNameTooShort", SIM "av-home.json set-network abc --local", 2,
                "zv350ctl: the network name has 3 bytes; it must have 4 to 24"},
        BadLine{"NetworkNameNotAscii", SIM "av-home.json set-network 家庭网络 --local", 2,
                "zv350ctl: a network name may hold only ASCII"},
        // Outputs that cannot both be had, and files.
        BadLine{"CsvAndJson", "--json history --csv", 2, "zv350ctl: --csv and --json"},
        BadLine{"ReportIntoNoFile", SIM "av-home.json report --out ''", 2, "zv350ctl: --out needs a file name"},
        BadLine{"MissingFirmware", SIM "av-home.json upgrade --nvm FOLDER/none.nvm --pib FOLDER/none.pib", 2,
                "zv350ctl: --nvm "},
        // Turbo upgrade: both files checked before the question and any frame.
        BadLine{"TurboImageIsText", SIM "turbo-network.json upgrade-turbo --img FOLDER/notes.img", 1,
                "zv350ctl: --img "},
        BadLine{"TurboImageEmpty", SIM "turbo-network.json upgrade-turbo --img FOLDER/empty.img", 1,
                "zv350ctl: --img "},
        BadLine{"TurboImageIsAFolder", SIM "turbo-network.json upgrade-turbo --img FOLDER/folder.img", 2,
                "zv350ctl: --img "},
        BadLine{"TurboImageIsADevice", SIM "turbo-network.json upgrade-turbo --img /dev/zero", 2,
                "zv350ctl: --img /dev/zero is not a regular file"},
        BadLine{"TurboImageMissing", SIM "turbo-network.json upgrade-turbo --img FOLDER/none.img", 2,
                "zv350ctl: --img "},
        BadLine{"TurboConfigurationShort",
                SIM "turbo-network.json upgrade-turbo --img FOLDER/fw.img --cfg FOLDER/short.cfg", 1,
                "zv350ctl: --cfg "},
        // Refusals that say why.
        BadLine{"ResetOfTurbo", SIM "turbo-network.json reset", 1,
                "zv350ctl: a factory reset is not supported for this adapter"},
        BadLine{"AuditWithoutAdapter", SIM "no-adapter.json audit", 1, "zv350ctl: nothing to check"}),
    [](const auto& param) { return std::string(param.param.name); });
#undef SIM

}  // namespace
}  // namespace zv
