#pragma once
// The broker a user names: mqtt://[user@]host[:port] or mqtts://... (TLS). A password is
// never part of it: it would show in the process list and the shell's history.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct MqttUrl {
  bool tls = false;
  std::string user;  // empty: none
  std::string host;  // a name or an address; an IPv6 address without its brackets
  std::uint16_t port = 1883;
  bool operator==(const MqttUrl&) const = default;
};

// The URL, or nullopt with the reason in `why`. Ports default to 1883 and 8883 (mqtts);
// an IPv6 address goes in brackets; one trailing "/" is allowed, no other path.
std::optional<MqttUrl> parse_mqtt_url(std::string_view text, std::string& why);

// "mqtt://user@host:port" as parsed, for messages.
std::string mqtt_url_text(const MqttUrl& url);

}  // namespace zv
