/*
 * Collects secret texts, but only while redaction is on, keeping them longest first. mac,
 * network_name and secret mask single values; scrub replaces every noted secret inside free text.
 * scrub does not check on_, because secrets_ only fills while on.
 */
#include "report/report_redaction.h"

#include <algorithm>

#include "security/key_derivation.h"

namespace zv {

void ReportRedaction::note_secret(std::string_view secret) {
  if (!on_ || secret.size() < kShortestScrubbed) return;
  // The standards' default network passwords are not noted, so they are never starred out of the
  // report.
  if (secret == kAvDefaultNetworkPassword || secret == kHp10DefaultNetworkPassword) return;
  if (std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) return;
  // Inserts before the first shorter entry, so equal lengths keep the order they were noted in:
  // "abcdef", "abcd" plus "abcde" gives "abcdef", "abcde", "abcd".
  const auto at = std::find_if(secrets_.begin(), secrets_.end(),
                               [&](const std::string& s) { return s.size() < secret.size(); });
  secrets_.insert(at, std::string(secret));
}

std::string ReportRedaction::mac(const MacAddress& address) const {
  std::string text = format_mac(address);
  // Keeps the first 9 characters of format_mac's text, the vendor prefix and its colon
  // ("00:B0:52:"), and masks the rest.
  if (on_) text.replace(9, std::string::npos, "XX:XX:XX");
  return text;
}

std::string ReportRedaction::network_name(std::string_view name) const {
  // An empty name stays empty, so a missing network name still shows as missing.
  if (!on_ || name.empty() || name == kAvDefaultNetworkPassword || name == kHp10DefaultNetworkPassword) return std::string(name);
  return std::string(kWithheld);
}

std::string ReportRedaction::secret(std::string_view text) const {
  return on_ && !text.empty() ? std::string(kWithheld) : std::string(text);
}

void ReportRedaction::scrub(std::string& text) const {
  for (const std::string& s : secrets_)
    for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + kWithheld.size()))
      text.replace(at, s.size(), kWithheld);
}

}  // namespace zv
