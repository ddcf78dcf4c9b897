/*
 * Parses a broker URL into an MqttUrl and formats one back for messages. parse_mqtt_url strips the
 * scheme, which also sets TLS and the default port. It then takes an optional user before the last
 * @, then a bracketed IPv6 address or a plain host, and finally an optional port. Every refusal
 * goes through refuse, which stores the reason and yields nullopt. mqtt_url_text brackets any host
 * that holds a colon, and after parsing only an IPv6 host can.
 */
#include "publish/mqtt_url.h"

#include <charconv>

namespace zv {
namespace {

// Lets each failure be a single return that also fills `why`.
std::optional<MqttUrl> refuse(std::string& why, const char* reason) {
  why = reason;
  return std::nullopt;
}

// A host name or IPv4 address: letters, digits, '-', '.', '_'.
bool plain_host(std::string_view host) {
  for (const char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_'))
      return false;
  return !host.empty();
}

bool ipv6_text(std::string_view host) {
  for (const char c : host)
    if (!((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.'))
      return false;
  return host.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<MqttUrl> parse_mqtt_url(std::string_view text, std::string& why) {
  MqttUrl url;
  if (text.starts_with("mqtt://")) {
    text.remove_prefix(7);
  } else if (text.starts_with("mqtts://")) {
    text.remove_prefix(8);
    url.tls = true;
    // 8883 stays only until an explicit port below overwrites it.
    url.port = 8883;
  } else {
    return refuse(why, "the URL must start with mqtt:// or mqtts://");
  }
  // Only one slash is removed, so "host//" keeps one and is refused on the next line.
  if (text.ends_with('/')) text.remove_suffix(1);
  if (text.find_first_of("/?#") != std::string_view::npos) return refuse(why, "the URL has no path");
  // The last @ splits user from host, so "a@b@host" gives the user "a@b".
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = text.substr(0, at);
    if (user.find(':') != std::string_view::npos)
      return refuse(why, "a password is never part of the URL: use --mqtt-password-file or ZV350_MQTT_PASSWORD");
    if (user.empty()) return refuse(why, "the user name before @ is empty");
    for (const char c : user)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return refuse(why, "the user name has a control character");
    url.user = std::string(user);
    text.remove_prefix(at + 1);
  }
  std::string_view host = text, port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return refuse(why, "the IPv6 address has no closing ]");
    // close is at least 1 here because the text starts with [. For "[]" the host is empty, which
    // ipv6_text refuses.
    host = text.substr(1, close - 1);
    if (!ipv6_text(host)) return refuse(why, "not an IPv6 address in the brackets");
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return refuse(why, "only :port may follow the IPv6 address");
    if (!rest.empty()) port = rest.substr(1);
    if (!rest.empty() && port.empty()) return refuse(why, "the port after : is empty");
  } else {
    // The first colon splits host from port, so "host:1:2" leaves "1:2" as the port, and the
    // number check below refuses it.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) return refuse(why, "the port after : is empty");
    }
    if (!plain_host(host)) return refuse(why, "the host is missing or has characters a host name cannot have");
  }
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars must consume the whole port: "1883x" stops early and "70000" exceeds 65535, so
    // both are refused.
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
      return refuse(why, "the port is not a number from 1 to 65535");
    url.port = static_cast<std::uint16_t>(value);
  }
  url.host = std::string(host);
  return url;
}

std::string mqtt_url_text(const MqttUrl& url) {
  std::string text = url.tls ? "mqtts://" : "mqtt://";
  if (!url.user.empty()) text += url.user + "@";
  text += url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  return text + ":" + std::to_string(url.port);
}

}  // namespace zv
