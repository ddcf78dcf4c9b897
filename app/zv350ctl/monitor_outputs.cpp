/*
 * Registers the monitor command's MQTT and Prometheus options and builds the CycleOutputs that
 * publish each cycle. make_cycle_outputs turns the option texts, the MQTT password environment
 * variable and a default client id into settings. It then constructs the outputs, which report
 * later problems on standard error. A refused setting or a construction failure is told once and
 * yields null.
 */
#include "monitor_outputs.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace zv {

void add_output_options(CLI::App& monitor, OutputOptionTexts& texts) {
  monitor.add_option("--mqtt", texts.mqttUrl,
                     "publish each cycle to this MQTT broker, mqtt://[user@]host[:port] or mqtts://... (TLS), with "
                     "Home Assistant discovery; the password comes from --mqtt-password-file or ZV350_MQTT_PASSWORD");
  monitor.add_option("--mqtt-ca", texts.mqttCaFile,
                     "mqtts: trust the CA certificates in this file instead of the system's");
  monitor.add_option("--mqtt-password-file", texts.mqttPasswordFile,
                     "the MQTT password is the first line of this file");
  monitor.add_option("--mqtt-discovery-prefix", texts.discoveryPrefix,
                     "Home Assistant's discovery prefix (default homeassistant)");
  monitor.add_option("--mqtt-base-topic", texts.baseTopic, "the topic the states go under (default zv350)");
  monitor.add_option("--prometheus", texts.prometheusFile,
                     "write a node_exporter textfile (FILE.prom) after every cycle, replaced whole");
}

std::unique_ptr<CycleOutputs> make_cycle_outputs(const OutputOptionTexts& texts) {
  std::string why;
  // The password variable is read at each call and passed as getenv returns it. When settings come
  // back empty, the refusal's reason is in `why`.
  std::optional<CycleOutputSettings> settings =
      output_settings(texts, std::getenv(kMqttPasswordVariable), default_client_id(), why);
  if (!settings) {
    std::fprintf(stderr, "zv350ctl: %s\n", why.c_str());
    return nullptr;
  }
  try {
    // Problems that happen after construction go through this callback with the same "zv350ctl:"
    // prefix.
    return std::make_unique<CycleOutputs>(std::move(*settings), [](const std::string& text) {
      std::fprintf(stderr, "zv350ctl: %s\n", text.c_str());
    });
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "zv350ctl: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace zv
