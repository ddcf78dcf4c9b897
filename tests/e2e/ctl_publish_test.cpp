// zv350ctl monitor feeding a real Mosquitto broker and a Prometheus textfile on the
// simulated home network (no privileges, no wire): Home Assistant's discovery configs for
// every adapter, retained; states every cycle; a broker that is away or goes away; the
// last will; the textfile as the Prometheus client library reads it; TLS with a password.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/background_process.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_subscriber.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using test::ReceivedMessage;

constexpr const char* kCtl = ZV_BINARY_DIR "/app/zv350ctl/zv350ctl";
constexpr const char* kScenario = ZV_SOURCE_DIR "/sim/scenarios/av-home.json";
// The local adapter and the three stations of the home network (the garage is silent).
const std::vector<std::string> kAdapters = {"00b0520a0001", "00b0520a0002", "00b0520a0003", "00b0520a0004"};
constexpr int kWaitMs = 60000;  // generous: a paced cycle takes a few seconds

std::string rate_config(const std::string& id) { return "homeassistant/sensor/zv350_" + id + "/rate/config"; }
std::string link_config(const std::string& id) { return "homeassistant/binary_sensor/zv350_" + id + "/link/config"; }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::size_t messages_on(const std::vector<ReceivedMessage>& all, const std::string& topic) {
  return static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [&](const ReceivedMessage& m) { return m.topic == topic && !m.retained; }));
}

bool every_config_in(const std::vector<ReceivedMessage>& all) {
  return std::all_of(kAdapters.begin(), kAdapters.end(), [&](const std::string& id) {
    return test::last_payload(all, rate_config(id)) && test::last_payload(all, link_config(id));
  });
}

class CtlPublish : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::MosquittoBroker::program().empty()) GTEST_SKIP() << "needs Mosquitto (Debian package mosquitto)";
  }

  std::string url(int port) const { return "mqtt://127.0.0.1:" + std::to_string(port); }

  std::vector<std::string> monitor(std::vector<std::string> options) const {
    std::vector<std::string> argv = {"env", "-u", "XDG_RUNTIME_DIR", kCtl, "--simulate", kScenario,
                                     "--data", data.path().string(), "monitor"};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
  }

  test::CommandResult ctl(const std::string& arguments) const {
    return test::run_command("env -u XDG_RUNTIME_DIR " + std::string(kCtl) + " --simulate " + kScenario + " --data " +
                             data.path().string() + " " + arguments + " </dev/null 2>/dev/null");
  }

  // MAC ("00:B0:...") to the device record's name.
  std::map<std::string, std::string> record_names() const {
    std::map<std::string, std::string> names;
    const auto devices = nlohmann::json::parse(ctl("devices --json").output);
    for (const auto& device : devices["devices"])
      names[device["mac"]] = device["name"];
    return names;
  }

  TempDir data;
};

TEST_F(CtlPublish, DiscoveryAndStatesReachTheBrokerBesideTheTextfileAndJson) {
  test::MosquittoBroker broker;
  test::MqttSubscriber live(broker.port());
  const std::string textfile = (data.path() / "zv350.prom").string();
  test::BackgroundProcess run(
      monitor({"--interval", "1", "--json", "--mqtt", url(broker.port()), "--prometheus", textfile}), true);
  // Three cycles' states of every station, as they were published.
  ASSERT_TRUE(live.wait_until(
      [](const auto& all) {
        return std::all_of(kAdapters.begin(), kAdapters.end(), [&](const std::string& id) {
          return messages_on(all, "zv350/" + id + "/rate") >= 3 && messages_on(all, "zv350/" + id + "/connected") >= 3;
        });
      },
      kWaitMs))
      << run.output();
  EXPECT_EQ(live.last("zv350/status"), "online");
  run.signal(SIGTERM);
  const int status = run.wait();  // reads what it printed to the end
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.output();
  EXPECT_TRUE(live.wait_for("zv350/status", "offline", 10000)) << "said on a clean stop";
  EXPECT_EQ(live.last("zv350/00b0520a0002/connected"), "ON");
  EXPECT_EQ(live.last("zv350/00b0520a0004/rate"), "None") << "the silent garage gives no rate";
  const std::string rate = *live.last("zv350/00b0520a0002/rate");
  EXPECT_TRUE(!rate.empty() && rate.find_first_not_of("0123456789") == std::string::npos) << rate;

  // As a subscriber that comes later sees them: retained, valid JSON, the record's name.
  const auto kept = test::retained_messages(broker.port());
  const auto names = record_names();
  ASSERT_EQ(names.size(), 4u);
  for (const std::string& id : kAdapters) {
    SCOPED_TRACE(id);
    const auto rateConfig = test::last_payload(kept, rate_config(id));
    const auto linkConfig = test::last_payload(kept, link_config(id));
    ASSERT_TRUE(rateConfig && linkConfig);
    const auto sensor = nlohmann::json::parse(*rateConfig);
    const auto link = nlohmann::json::parse(*linkConfig);
    EXPECT_EQ(sensor["unique_id"], "zv350_" + id + "_rate");
    EXPECT_EQ(link["unique_id"], "zv350_" + id + "_link");
    EXPECT_EQ(sensor["state_topic"], "zv350/" + id + "/rate");
    EXPECT_EQ(link["state_topic"], "zv350/" + id + "/connected");
    EXPECT_EQ(sensor["unit_of_measurement"], "Mbit/s");
    EXPECT_EQ(sensor["state_class"], "measurement");
    EXPECT_EQ(link["device_class"], "connectivity");
    EXPECT_EQ(sensor["availability"][1]["topic"], "zv350/" + id + "/availability");
    EXPECT_EQ(link["availability_topic"], "zv350/status");
    EXPECT_EQ(sensor["device"], link["device"]);
    EXPECT_EQ(sensor["device"]["identifiers"], nlohmann::json::array({"zv350_" + id}));
    std::string mac;
    for (std::size_t i = 0; i < id.size(); i += 2) mac += (i == 0 ? "" : ":") + id.substr(i, 2);
    for (char& c : mac) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    EXPECT_EQ(sensor["device"]["name"], names.at(mac));
    EXPECT_TRUE(sensor["device"]["model"].get<std::string>().starts_with("AV")) << sensor["device"]["model"];
    EXPECT_EQ(test::last_payload(kept, "zv350/" + id + "/availability"), "online");
  }
  EXPECT_EQ(nlohmann::json::parse(*test::last_payload(kept, rate_config("00b0520a0002")))["device"]["sw_version"],
            "QA-1400-MAC-3-4-3412-01-20120315-FINAL");
  EXPECT_EQ(test::last_payload(kept, "zv350/status"), "offline");

  // Standard output kept its JSON documents, one per cycle; the textfile is there.
  std::size_t documents = 0;
  std::istringstream lines(run.output());
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("{")) continue;
    EXPECT_TRUE(nlohmann::json::parse(line).contains("stations")) << line;
    ++documents;
  }
  EXPECT_GE(documents, 3u);
  EXPECT_EQ(count_of(run.output(), "zv350ctl: MQTT: connected to " + url(broker.port())), 1u) << run.output();
  std::ifstream prom(textfile);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(prom), {}).find("zv350_scan_cycles_total "),
            std::string::npos);
}

// The broker is not there when monitor starts and goes away while it runs: monitor scans
// on, says so once per change, and puts its configs back on the broker each time it returns.
TEST_F(CtlPublish, ABrokerAwayAtStartOrGoneDuringTheRunIsCaughtUpWith) {
  test::MosquittoBroker broker;
  broker.stop();
  test::BackgroundProcess run(monitor({"--interval", "1", "--mqtt", url(broker.port())}), true);
  ASSERT_TRUE(run.wait_for("cannot connect to " + url(broker.port()), kWaitMs)) << run.output();
  const std::size_t before = count_of(run.output(), "00:B0:52:0A:00:02");
  EXPECT_TRUE(run.wait_until(
      [&](const std::string& said) { return count_of(said, "00:B0:52:0A:00:02") > before; }, kWaitMs))
      << "scanning goes on without the broker";
  run.wait_for("text that never comes", 5000);  // tries go on meanwhile

  for (int outage = 1; outage <= 2; ++outage) {
    SCOPED_TRACE(outage);
    broker.start();  // without the retained messages of before: the broker keeps nothing
    test::MqttSubscriber subscriber(broker.port());
    EXPECT_TRUE(subscriber.wait_until([](const auto& all) { return every_config_in(all); }, kWaitMs)) << run.output();
    EXPECT_TRUE(subscriber.wait_for("zv350/status", "online", kWaitMs));
    EXPECT_TRUE(subscriber.wait_until(
        [](const auto& all) { return messages_on(all, "zv350/00b0520a0003/rate") >= 1; }, kWaitMs))
        << "states go on";
    if (outage == 2) break;
    broker.stop();
    ASSERT_TRUE(run.wait_for("lost the connection to " + url(broker.port()), kWaitMs)) << run.output();
    run.wait_for("text that never comes", 5000);
  }
  run.signal(SIGTERM);
  const int status = run.wait();  // reads what it printed to the end
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.output();
  const std::string said = run.output();
  EXPECT_EQ(count_of(said, "MQTT: cannot connect"), 2u) << "once per outage, not per try:\n" << said;
  EXPECT_EQ(count_of(said, "MQTT: lost the connection"), 1u) << said;
  EXPECT_EQ(count_of(said, "MQTT: connected to"), 2u) << said;
}

TEST_F(CtlPublish, TheLastWillSaysOfflineWhenMonitorIsKilled) {
  test::MosquittoBroker broker;
  test::MqttSubscriber subscriber(broker.port(), "zv350/status");
  test::BackgroundProcess run(monitor({"--interval", "1", "--mqtt", url(broker.port())}), true);
  ASSERT_TRUE(subscriber.wait_for("zv350/status", "online", kWaitMs)) << run.output();
  run.signal(SIGKILL);
  run.wait();
  EXPECT_TRUE(subscriber.wait_for("zv350/status", "offline", 10000));
}

// A rename between two runs updates the retained config; the textfile, read by the
// Prometheus client library's parser, carries the name with its quotes and backslash.
TEST_F(CtlPublish, ARenamedDeviceInTheConfigAndInTheTextfile) {
  if (test::run_command("/usr/bin/python3 -c 'import prometheus_client' 2>/dev/null").exitCode != 0)
    GTEST_SKIP() << "needs the Prometheus client library (Debian package python3-prometheus-client)";
  test::MosquittoBroker broker;
  const std::string options = "monitor --count 2 --interval 0 --mqtt " + url(broker.port());
  ASSERT_EQ(ctl(options).exitCode, 0);
  const auto first = test::retained_messages(broker.port());
  EXPECT_EQ(nlohmann::json::parse(*test::last_payload(first, rate_config("00b0520a0002")))["device"]["name"],
            record_names().at("00:B0:52:0A:00:02"));

  const std::string name = R"(Bob's "big" \ box)";
  ASSERT_EQ(ctl(R"(rename 00:B0:52:0A:00:02 'Bob'"'"'s "big" \ box')").exitCode, 0);
  const std::string textfile = (data.path() / "zv350.prom").string();
  ASSERT_EQ(ctl(options + " --prometheus " + textfile).exitCode, 0);
  const auto second = test::retained_messages(broker.port());
  for (const std::string& topic : {rate_config("00b0520a0002"), link_config("00b0520a0002")})
    EXPECT_EQ(nlohmann::json::parse(*test::last_payload(second, topic))["device"]["name"], name) << topic;

  const auto parsed = test::run_command(
      "/usr/bin/python3 -c 'import json, sys\n"
      "from prometheus_client.parser import text_string_to_metric_families as families\n"
      "print(json.dumps([{\"name\": f.name, \"type\": f.type, \"samples\": [[s.name, s.labels, s.value] for s in "
      "f.samples]} for f in families(open(sys.argv[1]).read())]))' " +
      textfile);
  ASSERT_EQ(parsed.exitCode, 0) << test::run_command("cat " + textfile).output;
  std::map<std::string, nlohmann::json> families;
  for (const auto& family : nlohmann::json::parse(parsed.output)) families[family["name"]] = family;
  ASSERT_EQ(families.size(), 5u) << parsed.output;
  EXPECT_EQ(families["zv350_scan_cycles"]["type"], "counter");
  EXPECT_EQ(families["zv350_scan_cycles"]["samples"][0][2], 2.0);
  EXPECT_EQ(families["zv350_station_up"]["samples"].size(), 3u);
  EXPECT_EQ(families["zv350_station_rate_mbps"]["samples"].size(), 2u) << "the silent garage has no rate";
  const auto local = families["zv350_local_adapter_info"]["samples"][0][1];
  EXPECT_EQ(local["mac"], "00:B0:52:0A:00:01");
  EXPECT_EQ(local["chip"], "QA-1000");
  EXPECT_EQ(local["nic"], "sim0");
  const auto& rates = families["zv350_station_rate_mbps"]["samples"];
  EXPECT_TRUE(std::any_of(rates.begin(), rates.end(), [&](const nlohmann::json& s) { return s[1]["name"] == name; }))
      << parsed.output;
  EXPECT_GT(families["zv350_last_cycle_timestamp_seconds"]["samples"][0][2].get<double>(), 1.7e9);
}

// The password never on the command line: from a file, or from the environment; TLS with
// the CA named, or with the system's (which SSL_CERT_FILE stands in for here).
TEST_F(CtlPublish, TlsWithAPasswordAndARefusalToldOnce) {
  TempDir keys;
  const auto k = [&](const char* name) { return (keys.path() / name).string(); };
  const std::string openssl =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=test-ca -keyout " + k("ca.key") + " -out " +
      k("ca.pem") + " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + k("server.key") +
      " -out " + k("server.csr") + " && printf 'subjectAltName=IP:127.0.0.1\\n' > " + k("san") +
      " && openssl x509 -req -in " + k("server.csr") + " -CA " + k("ca.pem") + " -CAkey " + k("ca.key") +
      " -CAcreateserial -days 2 -extfile " + k("san") + " -out " + k("server.pem") + " && mosquitto_passwd -b -c " +
      k("passwords") + " zv secret";
  if (test::run_command("(" + openssl + ") >/dev/null 2>&1").exitCode != 0)
    GTEST_SKIP() << "needs openssl and mosquitto_passwd to make the broker's keys and passwords";
  std::ofstream(k("password")) << "secret\n";
  const int tlsPort = test::free_tcp_port();
  test::MosquittoBroker broker("allow_anonymous true\nlistener " + std::to_string(tlsPort) +
                               " 127.0.0.1\ncafile " + k("ca.pem") + "\ncertfile " + k("server.pem") +
                               "\nkeyfile " + k("server.key") + "\nallow_anonymous false\npassword_file " +
                               k("passwords"));
  const std::string tls = "mqtts://zv@127.0.0.1:" + std::to_string(tlsPort);

  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"a password file and the CA named", {}, {"--mqtt-ca", k("ca.pem"), "--mqtt-password-file", k("password")}},
      {"the environment's password and the system's CAs", {"ZV350_MQTT_PASSWORD=secret", "SSL_CERT_FILE=" + k("ca.pem")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MqttSubscriber subscriber(broker.port());
    std::vector<std::string> options = {"--interval", "1", "--mqtt", tls, "--mqtt-base-topic", "tls"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    std::vector<std::string> argv = monitor(options);
    argv.insert(argv.begin() + 3, c.environment.begin(), c.environment.end());
    test::BackgroundProcess run(argv, true);
    EXPECT_TRUE(subscriber.wait_for("tls/status", "online", kWaitMs)) << run.output();
    EXPECT_TRUE(subscriber.wait_until([](const auto& all) { return every_config_in(all); }, kWaitMs));
    run.signal(SIGTERM);
    run.wait();
    EXPECT_EQ(count_of(run.output(), "connected to mqtts://zv@127.0.0.1:" + std::to_string(tlsPort)), 1u)
        << run.output();
  }

  std::vector<std::string> argv = monitor({"--interval", "1", "--mqtt", tls, "--mqtt-ca", k("ca.pem")});
  argv.insert(argv.begin() + 3, "ZV350_MQTT_PASSWORD=wrong");
  test::BackgroundProcess refused(argv, true);
  ASSERT_TRUE(refused.wait_for("refused", kWaitMs)) << refused.output();
  refused.wait_for("text that never comes", 5000);  // a few more tries
  refused.signal(SIGTERM);
  refused.wait();
  EXPECT_EQ(count_of(refused.output(), "MQTT: cannot connect"), 1u) << refused.output();
  EXPECT_EQ(count_of(refused.output(), "secret") + count_of(refused.output(), "wrong"), 0u) << "no password told";
}

TEST(CtlPublishOptions, UnusableOptionsAreRefusedWithUsageStatus) {
  TempDir data;
  std::ofstream(data.path() / "empty-password");
  const std::string folder = data.path().string();
  for (const std::string& options : {
           std::string("--mqtt http://broker"),
           std::string("--mqtt mqtt://zv:secret@broker"),
           std::string("--mqtt mqtt://broker:99999"),
           "--mqtt-ca " + folder + "/empty-password",
           "--mqtt mqtt://broker --mqtt-ca " + folder + "/empty-password",
           std::string("--mqtt mqtts://broker --mqtt-ca /nonexistent/ca.pem"),
           "--mqtt mqtt://broker --mqtt-password-file " + folder + "/empty-password",
           std::string("--mqtt mqtt://zv@broker --mqtt-password-file /nonexistent/password"),
           "--mqtt mqtt://zv@broker --mqtt-password-file " + folder + "/empty-password",
           std::string("--mqtt mqtt://broker --mqtt-base-topic zv350/#"),
           std::string("--mqtt mqtt://broker --mqtt-discovery-prefix ''"),
           std::string("--prometheus /nonexistent/folder/zv350.prom"),
           "--prometheus " + folder,
       }) {
    const auto result = test::run_command("env -u XDG_RUNTIME_DIR " + std::string(kCtl) + " --simulate " + kScenario +
                                          " --data " + folder + " monitor --count 1 " + options + " 2>/dev/null");
    EXPECT_EQ(result.exitCode, 2) << options;
    EXPECT_EQ(result.output, "") << options << ": nothing scanned";
  }
}

}  // namespace
}  // namespace zv
