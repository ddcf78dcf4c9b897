#pragma once
// The security check of the current NIC's powerline network, from what the last scan
// learned and the device records: is it open to anyone on the same mains, is its
// password weak, which devices would a network change skip, are its keys weak, is the
// local adapter's firmware too old to hand out keys. It reads state only: it sends
// nothing, so it changes no adapter.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery_state.h"

namespace zv {

// What the user does to fix a finding.
enum class AuditFix {
  PrivateNetworkPage,    // set a (better) network name on the private network page
  DevicePasswordDialog,  // enter the devices' passwords ("输入密码" on the main page)
  HomePlugAvAdapters,    // move to HomePlug AV adapters
  FirmwareUpgrade,       // "软件升级" on the main page
};

// "private-network-page", "device-password-dialog", "homeplug-av-adapters",
// "firmware-upgrade": the fix's name for scripts.
const char* audit_fix_name(AuditFix fix);

struct AuditFinding {
  std::string id;      // stable, for scripts: "public-network", "short-network-name", ...
  std::string title;   // short; all texts UTF-8, in the program's language
  std::string reason;  // why it matters, with the facts found
  std::string action;  // what fixes it and where
  AuditFix fix;
  std::vector<MacAddress> devices;  // the devices it names (unknown passwords); else empty
};

// A network name (the network password) shorter than this, in CP936 bytes, is weak.
inline constexpr std::size_t kStrongNetworkNameBytes = 8;

// True for a network name that is a common word (any case, trailing digits ignored),
// digits only or one character repeated. `name` in CP936 bytes.
bool is_common_network_name(std::string_view name);

// The findings for the current NIC, in the order the header lists them; none when that
// NIC has no local adapter.
std::vector<AuditFinding> audit_network(const DiscoveryState& s, int currentNic);

// The main page's line: empty without a local adapter (`adapterPresent` false),
// "安全检查: 未发现问题" when nothing was found, else "安全检查: " with the first finding's
// title and how many more there are ("安全检查: 公共网络（另有 2 项）").
std::string audit_status_line(bool adapterPresent, const std::vector<AuditFinding>& findings);

}  // namespace zv
