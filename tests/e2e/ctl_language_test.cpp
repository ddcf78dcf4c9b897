// zv350ctl in either language on a fresh data folder of each simulated network: English
// prints no Chinese character, Chinese prints the program's own texts, and the data the
// user made stays as it was made whatever the language (no privileges, no wire).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFileName = "ZV350 应用软件.data";

// The text around the first Chinese character (CJK ideographs and punctuation, full-width
// forms), or "" when there is none.
std::string first_han(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead & 0xF0) != 0xE0) continue;
    const unsigned code = (lead & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    if ((code >= 0x3000 && code <= 0x303F) || (code >= 0x3400 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF))
      return text.substr(i >= 40 ? i - 40 : 0, 80);
  }
  return "";
}

class CtlLanguage : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    data = fs::path(testing::TempDir()) / ("zv-ctl-language-" + std::string(GetParam()));
    fs::remove_all(data);
  }
  void TearDown() override { fs::remove_all(data); }
  test::CommandResult ctl(const std::string& environment, const std::string& arguments) {
    return test::run_command("env -u XDG_RUNTIME_DIR -u LC_ALL -u LC_MESSAGES " + environment + " " ZV_BINARY_DIR
                             "/app/zv350ctl/zv350ctl --simulate " ZV_SOURCE_DIR "/sim/scenarios/" +
                             std::string(GetParam()) + ".json --data " + data.string() + " " + arguments +
                             " </dev/null 2>&1");
  }
  fs::path data;
};

TEST_P(CtlLanguage, EnglishPrintsNoChineseCharacter) {
  for (const char* command : {"scan", "audit", "report --redact", "devices", "scan"}) {
    auto result = ctl("LANGUAGE= LANG=en_US.UTF-8", command);
    // The state file's name is data (the original caption), not a text to translate.
    for (std::size_t at; (at = result.output.find(kStateFileName)) != std::string::npos;)
      result.output.erase(at, std::string(kStateFileName).size());
    EXPECT_EQ(first_han(result.output), "") << command << ":\n" << result.output;
  }
}

TEST_P(CtlLanguage, ChineseAndLangChoose) {
  // The environment says English; --lang says Chinese, and wins.
  const auto scan = ctl("LANG=en_US.UTF-8", "--lang zh scan");
  if (std::string(GetParam()) == "no-adapter") {
    EXPECT_NE(scan.output.find("未搜索到本地电力线以太网适配器"), std::string::npos) << scan.output;
    return;
  }
  EXPECT_NE(scan.output.find("设备 "), std::string::npos) << scan.output;
  const auto report = ctl("LANG=C", "report");
  EXPECT_NE(report.output.find("远程电力线以太网适配器:"), std::string::npos) << report.output;
  // Names made in Chinese stay Chinese in English: records are data.
  const auto devices = ctl("", "--lang en devices");
  EXPECT_NE(devices.output.find("设备 "), std::string::npos) << devices.output;
}

INSTANTIATE_TEST_SUITE_P(Networks, CtlLanguage,
                         ::testing::Values("av-home", "hp10-network", "turbo-network", "two-nics", "no-adapter"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace zv
