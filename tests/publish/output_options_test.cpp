// The outputs' options turned into settings: where the password comes from (a file before
// the environment, and only for a user named in the URL), the topics and the textfile.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "publish/output_options.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

TEST(OutputOptions, ThePasswordComesFromTheFileElseTheEnvironmentAndOnlyForAUser) {
  TempDir folder;
  const std::string file = (folder.path() / "password").string();
  std::ofstream(file) << "from file\r\nsecond line\n";
  struct Case {
    const char* url;
    bool withFile;
    const char* variable;
    std::optional<std::string> password;
  };
  const Case cases[] = {
      {"mqtt://zv@broker", true, "from environment", "from file"},
      {"mqtt://zv@broker", false, "from environment", "from environment"},
      {"mqtt://zv@broker", false, "", std::nullopt},
      {"mqtt://zv@broker", false, nullptr, std::nullopt},
      {"mqtt://broker", false, "from environment", std::nullopt},  // anonymous: nothing to send it with
  };
  for (const Case& c : cases) {
    OutputOptionTexts texts;
    texts.mqttUrl = c.url;
    if (c.withFile) texts.mqttPasswordFile = file;
    std::string why;
    const auto settings = output_settings(texts, c.variable, "client", why);
    ASSERT_TRUE(settings && settings->mqtt) << why;
    EXPECT_EQ(settings->mqtt->password, c.password) << c.url << " " << (c.variable ? c.variable : "(unset)");
    EXPECT_EQ(settings->mqtt->clientId, "client");
  }
}

TEST(OutputOptions, TopicsAndTextfileAsGiven) {
  TempDir folder;
  OutputOptionTexts texts;
  texts.mqttUrl = "mqtts://broker";
  texts.discoveryPrefix = "ha";
  texts.baseTopic = "home/plc";
  texts.prometheusFile = (folder.path() / "zv350.prom").string();
  std::string why;
  const auto settings = output_settings(texts, nullptr, "client", why);
  ASSERT_TRUE(settings) << why;
  EXPECT_EQ(settings->topics.discoveryPrefix, "ha");
  EXPECT_EQ(settings->topics.base, "home/plc");
  EXPECT_EQ(settings->prometheusFile, folder.path() / "zv350.prom");
  EXPECT_TRUE(settings->mqtt->url.tls);
  EXPECT_EQ(settings->mqtt->caFile, "") << "the system's";

  EXPECT_FALSE(wants_outputs(OutputOptionTexts{}));
  OutputOptionTexts textfileOnly;
  textfileOnly.prometheusFile = texts.prometheusFile;
  const auto alone = output_settings(textfileOnly, "ignored", "client", why);
  ASSERT_TRUE(alone);
  EXPECT_FALSE(alone->mqtt);
}

}  // namespace
}  // namespace zv
