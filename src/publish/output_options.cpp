/*
 * Checks the output options from the command line and turns them into CycleOutputSettings.
 * output_settings checks the Prometheus textfile path first. Only when a broker URL is given does
 * it go on to the topic roots, the URL, the CA file and the password source. It stops at the first
 * problem and leaves its reason in `why`. read_password takes the first line of a small file, and
 * default_client_id builds a client name from the host name and process id.
 */
#include "publish/output_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_descriptor.h"

namespace zv {
namespace {

constexpr std::size_t kMaxPasswordFile = 4096;

std::optional<CycleOutputSettings> refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return std::nullopt;
}

// The first line of the file, without its line end; nullopt with `why` when it cannot be
// read or the line is empty.
std::optional<std::string> read_password(const std::string& file, std::string& why) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<std::uint8_t> bytes;
  // The short-circuit keeps read_up_to from running when open failed.
  if (fd.get() < 0 || !read_up_to(fd.get(), kMaxPasswordFile, bytes)) {
    why = "--mqtt-password-file: " + file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string password(bytes.begin(), bytes.end());
  // Cuts at the first CR or LF, so "secret\r\n" and "secret\n" both give "secret"; with no line
  // end, npos as the length keeps the whole content.
  password = password.substr(0, password.find_first_of("\r\n"));
  if (password.empty()) {
    why = "--mqtt-password-file: " + file + " holds no password on its first line";
    return std::nullopt;
  }
  return password;
}

// Any of the options that only go with --mqtt.
bool mqtt_details_given(const OutputOptionTexts& texts) {
  // A default-built OutputOptionTexts supplies the defaults, so a prefix or base topic set to its
  // default value counts as not given.
  const OutputOptionTexts none;
  return !texts.mqttCaFile.empty() || !texts.mqttPasswordFile.empty() ||
         texts.discoveryPrefix != none.discoveryPrefix || texts.baseTopic != none.baseTopic;
}

}  // namespace

bool wants_outputs(const OutputOptionTexts& texts) {
  return !texts.mqttUrl.empty() || !texts.prometheusFile.empty() || mqtt_details_given(texts);
}

std::optional<CycleOutputSettings> output_settings(const OutputOptionTexts& texts, const char* passwordVariable,
                                                   const std::string& clientId, std::string& why) {
  CycleOutputSettings settings;
  // The topics are copied even without a broker, but they are checked only once a URL is present.
  settings.topics = {texts.discoveryPrefix, texts.baseTopic};
  if (!texts.prometheusFile.empty()) {
    const std::filesystem::path file = texts.prometheusFile;
    std::error_code error;
    // A bare name such as "metrics.prom" has no parent path, so its folder is the working
    // directory.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // is_directory with an error_code returns false when it fails, so a folder that cannot be
    // examined counts as missing. A path ending in "/" has no filename and is refused as well.
    if (!file.has_filename() || !std::filesystem::is_directory(folder, error) ||
        std::filesystem::is_directory(file, error))
      return refuse(why, "--prometheus: " + texts.prometheusFile + " is not a file in an existing folder");
    settings.prometheusFile = file;
  }
  if (texts.mqttUrl.empty()) {
    // Without a URL, any broker-only option is an error rather than silently ignored.
    if (mqtt_details_given(texts)) return refuse(why, "the --mqtt-... options need --mqtt");
    return settings;
  }
  if (!valid_topic_root(texts.discoveryPrefix))
    return refuse(why, "--mqtt-discovery-prefix: not a topic to publish under: " + texts.discoveryPrefix);
  if (!valid_topic_root(texts.baseTopic))
    return refuse(why, "--mqtt-base-topic: not a topic to publish under: " + texts.baseTopic);
  // The URL's reason goes into its own string so it can be prefixed with "--mqtt: ".
  std::string urlWhy;
  const std::optional<MqttUrl> url = parse_mqtt_url(texts.mqttUrl, urlWhy);
  if (!url) return refuse(why, "--mqtt: " + urlWhy);
  MqttSettings mqtt;
  mqtt.url = *url;
  mqtt.clientId = clientId;
  if (!texts.mqttCaFile.empty()) {
    if (!url->tls) return refuse(why, "--mqtt-ca needs an mqtts:// URL");
    // Checks up front that the CA file is readable, reporting errno when it is not.
    if (::access(texts.mqttCaFile.c_str(), R_OK) != 0)
      return refuse(why, "--mqtt-ca: " + texts.mqttCaFile + ": " + std::strerror(errno));
    mqtt.caFile = texts.mqttCaFile;
  }
  if (!texts.mqttPasswordFile.empty()) {
    if (url->user.empty()) return refuse(why, "--mqtt-password-file needs a user in the URL (mqtt://user@host)");
    // read_password fills `why` itself, so the failure is returned without setting it again.
    mqtt.password = read_password(texts.mqttPasswordFile, why);
    if (!mqtt.password) return std::nullopt;
  } else if (passwordVariable != nullptr && *passwordVariable != '\0' && !url->user.empty()) {
    mqtt.password = passwordVariable;
  }
  settings.mqtt = std::move(mqtt);
  return settings;
}

std::string default_client_id() {
  // The buffer starts zeroed and gethostname gets one byte less than its size, so the name stays
  // NUL-terminated even when truncated.
  char host[64] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string id = "zv350ctl-";
  for (const char* c = host; *c != '\0'; ++c)
    id += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' ? *c : '_';
  return id + "-" + std::to_string(::getpid());
}

}  // namespace zv
