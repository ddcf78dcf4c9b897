#pragma once
// The outputs as the command line names them, checked and turned into settings: the
// broker's URL, its CA file and password, the topics, the textfile.

#include <optional>
#include <string>

#include "publish/cycle_outputs.h"

namespace zv {

// The environment variable a password may come from (a service's defaults file sets it).
inline constexpr const char* kMqttPasswordVariable = "ZV350_MQTT_PASSWORD";

struct OutputOptionTexts {
  std::string mqttUrl;           // empty: no broker
  std::string mqttCaFile;        // mqtts only
  std::string mqttPasswordFile;  // its first line is the password
  std::string discoveryPrefix = "homeassistant";
  std::string baseTopic = "zv350";
  std::string prometheusFile;    // empty: no textfile
};

// True when any of the options was given (and so must be checked).
bool wants_outputs(const OutputOptionTexts& texts);

// The settings of `texts`, or nullopt with the reason in `why` (a bad URL or topic, a
// password or CA file that cannot be read, a textfile whose folder is missing).
// `passwordVariable` is the environment's kMqttPasswordVariable (null: not set); the
// password file wins over it, and both need a user in the URL. `clientId` names the
// client to the broker.
std::optional<CycleOutputSettings> output_settings(const OutputOptionTexts& texts, const char* passwordVariable,
                                                   const std::string& clientId, std::string& why);

// "zv350ctl-<host>-<pid>": unique among the broker's clients.
std::string default_client_id();

}  // namespace zv
