#pragma once
// What a redacted report leaves out, so that it can be posted in a support forum: network
// names (they are the network password), device passwords, the device names the user
// typed, host and user names, all of a MAC address but its vendor prefix. The report asks it for every such value; when off,
// values pass unchanged.

#include <string>
#include <string_view>
#include <vector>

#include "base/mac.h"

namespace zv {

// What stands in for a withheld text.
inline constexpr std::string_view kWithheld = "***";

class ReportRedaction {
 public:
  explicit ReportRedaction(bool on) : on_(on) {}
  bool on() const { return on_; }

  // Remembers a text that must not appear anywhere in the report (see scrub). Texts
  // shorter than kShortestScrubbed are too common to be searched for.
  void note_secret(std::string_view secret);

  // "00:B0:52:XX:XX:XX".
  std::string mac(const MacAddress& mac) const;
  // A network name; the standards' default network names (a public network) stay, they
  // are no one's secret and tell whether the network is private.
  std::string network_name(std::string_view name) const;
  // A device password, a host or user name.
  std::string secret(std::string_view text) const;
  // Every noted secret left in `text` (inside a device name, say) becomes kWithheld.
  void scrub(std::string& text) const;

  static constexpr std::size_t kShortestScrubbed = 4;

 private:
  bool on_;
  std::vector<std::string> secrets_;  // longest first, so a longer one is never cut by a part
};

}  // namespace zv
