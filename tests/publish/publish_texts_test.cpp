// The texts the outputs are made of: the broker's URL, the topics one may publish under,
// and Prometheus label values.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "publish/mqtt_topics.h"
#include "publish/mqtt_url.h"
#include "publish/prometheus_text.h"

namespace zv {
namespace {

TEST(MqttUrl, AcceptedFormsGiveTheirParts) {
  struct Case {
    const char* text;
    MqttUrl url;
  };
  const Case cases[] = {
      {"mqtt://broker", {false, "", "broker", 1883}},
      {"mqtt://broker/", {false, "", "broker", 1883}},
      {"mqtts://broker.example.org", {true, "", "broker.example.org", 8883}},
      {"mqtt://ha@192.168.1.5:1884", {false, "ha", "192.168.1.5", 1884}},
      {"mqtts://me@home.org@broker:8884", {true, "me@home.org", "broker", 8884}},
      {"mqtt://[::1]", {false, "", "::1", 1883}},
      {"mqtt://u@[fe80::1]:2000", {false, "u", "fe80::1", 2000}},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<MqttUrl> url = parse_mqtt_url(c.text, why);
    ASSERT_TRUE(url) << c.text << ": " << why;
    EXPECT_EQ(*url, c.url) << c.text;
  }
  EXPECT_EQ(mqtt_url_text({true, "ha", "::1", 8883}), "mqtts://ha@[::1]:8883");
}

TEST(MqttUrl, RefusedFormsSayWhy) {
  struct Case {
    const char* text;
    const char* reason;  // a part of what the user is told
  };
  const Case cases[] = {
      {"http://broker", "mqtt://"},
      {"broker:1883", "mqtt://"},
      {"mqtt://", "host"},
      {"mqtt://user:secret@broker", "never part of the URL"},
      {"mqtt://@broker", "user name"},
      {"mqtt://broker:", "port"},
      {"mqtt://broker:0", "port"},
      {"mqtt://broker:65536", "port"},
      {"mqtt://broker:12x", "port"},
      {"mqtt://broker/zv350", "path"},
      {"mqtt://bro ker", "host"},
      {"mqtt://[::1", "]"},
      {"mqtt://[]", "IPv6"},
      {"mqtt://[::1]x", ":port"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parse_mqtt_url(c.text, why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
  }
}

TEST(MqttTopics, RootsOneMayPublishUnder) {
  for (const char* good : {"zv350", "homeassistant", "home/powerline", "家/电力线"})
    EXPECT_TRUE(valid_topic_root(good)) << good;
  for (const char* bad : {"", "$SYS", "a/#", "a/+/b", "/zv350", "zv350/", "a//b", "a\nb", "\xff\xfe"})
    EXPECT_FALSE(valid_topic_root(bad)) << bad;
  EXPECT_FALSE(valid_topic_root(std::string(201, 'a')));
}

TEST(MqttTopics, TopicsOfAnAdapter) {
  const MqttTopics topics{"ha", "home/plc"};
  const MacAddress mac{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x0F};
  EXPECT_EQ(mac_id(mac), "00b0520a000f");
  EXPECT_EQ(status_topic(topics), "home/plc/status");
  EXPECT_EQ(adapter_topic(topics, mac, "rate"), "home/plc/00b0520a000f/rate");
  EXPECT_EQ(discovery_topic(topics, "binary_sensor", mac, "link"), "ha/binary_sensor/zv350_00b0520a000f/link/config");
}

TEST(PrometheusText, LabelValuesAreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"Living room", "Living room"},
      {R"(Bob's "big" box)", R"(Bob's \"big\" box)"},
      {R"(C:\plc\)", R"(C:\\plc\\)"},
      {"two\nlines", R"(two\nlines)"},
      {"客厅", "客厅"},
  };
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(prometheus_label_value(raw), escaped) << raw;
}

}  // namespace
}  // namespace zv
