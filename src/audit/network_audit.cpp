/*
 * Builds the security findings for one NIC's powerline network from the last scan's state and the
 * device records, without sending anything. audit_network picks the NIC's station block and first
 * tests whether the network is public, meaning it uses the default name or a default key. Only
 * when it is not public does it judge the name's length and how common it is. It then lists the
 * stations whose passwords are unknown, adds a weak-keys finding for every non-AV network, and
 * adds a firmware finding for old Turbo firmware. Each finding carries translated texts and an
 * AuditFix, and audit_status_line condenses the list into one main-page line.
 */
#include "audit/network_audit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "discovery/local_adapter_identity.h"
#include "discovery/turbo_answers.h"
#include "keys/join_request.h"
#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

// Words people pick first, lower case; a name is compared without its trailing digits.
constexpr std::string_view kCommonNames[] = {
    "password", "passw0rd", "homeplug", "homeplugav", "powerline", "network", "mynetwork", "private",
    "admin",    "default",  "qwerty",   "qwertyui",   "asdfgh",    "letmein", "welcome",   "internet",
    "wifi",     "home",     "family",   "house",      "test",      "abcd",    "abcdef",    "iloveyou",
};

// Shared by every finding that is fixed on the private network page; N_ only marks it, and
// translate() is applied where it is used.
constexpr const char* kPrivatePageAction =
    N_("在“私有网络”页输入新的网络名称（8-24 个字符，不用常见单词），按“设置所有设备”。");

// A translated pattern filled with a network name (at most 40 bytes) and a count: the
// buffer holds the longest sentence several times over.
std::string with_network_name(const char* pattern, std::string_view name, int count = 0) {
  // Patterns with only "%s" leave the count unread, which printf allows; a sentence longer than
  // the buffer is cut at 1023 bytes.
  char text[1024];
  std::snprintf(text, sizeof text, translate(pattern), std::string(name).c_str(), count);
  return text;
}

// Public means the name equals the default network password for this adapter kind, or the key is a
// default one: the AV default NMK for AV adapters, any of the HomePlug 1.0 default keys otherwise.
bool is_public(const DiscoveryState& s, const StationBlock& block) {
  const bool av = s.local_adapter_is_av != 0;
  if (fixed_text(block.networkName) == default_network_password(av)) return true;
  if (av) return s.avNetwork.nmk == kAvDefaultNmk;
  return std::any_of(kHp10DefaultKeys.begin(), kHp10DefaultKeys.end(),
                     [&s](const Hp10Key& k) { return std::equal(k.begin(), k.end(), s.hp10Network.key.begin()); });
}

// Record indexes are 1-based with 0 for no match, hence record - 1; the stored CP936 name is
// converted to UTF-8, and without a name only the MAC is shown.
std::string device_label(const DiscoveryState& s, const MacAddress& mac) {
  const int record = find_device_by_mac(s, mac.data());
  const std::string name =
      record > 0 ? cp936_to_utf8(fixed_text(s.deviceRecords[static_cast<std::size_t>(record - 1)].name)) : "";
  return name.empty() ? format_mac(mac) : name + " (" + format_mac(mac) + ")";
}

// A station the all-devices road would skip or fail on: no record, no password, or one
// that was refused.
bool password_unknown(const DiscoveryState& s, const MacAddress& mac) {
  const int record = find_device_by_mac(s, mac.data());
  if (record == 0) return true;
  std::string_view text = fixed_text(s.deviceRecords[static_cast<std::size_t>(record - 1)].passwordText);
  // The unchecked marker is stripped so a password not yet verified still counts as known; an
  // empty text, a bare marker or a refused one counts as unknown.
  if (text.starts_with(kUncheckedMarker)) text.remove_prefix(kUncheckedMarker.size());
  return text.empty() || text.starts_with(kRefusedMarker);
}

// Both checks can fire for one name: "home1" is 5 bytes, under 8, and "home" is a common word,
// giving two findings. Length is in CP936 bytes, so a Chinese character counts as two.
void audit_network_name(const StationBlock& block, std::vector<AuditFinding>& out) {
  const std::string_view name = fixed_text(block.networkName);
  if (name.empty() || name == kUnknownNetworkName) return;  // the password is not known here
  const std::string shown = cp936_to_utf8(name);
  if (name.size() < kStrongNetworkNameBytes)
    out.push_back({"short-network-name", translate("网络名称过短"),
                   with_network_name(N_("网络名称“%s”只有 %d 个字符；网络密钥由它得出，短名称容易被猜出。"), shown,
                                     static_cast<int>(name.size())),
                   translate(kPrivatePageAction), AuditFix::PrivateNetworkPage, {}});
  if (is_common_network_name(name))
    out.push_back({"common-network-name", translate("网络名称过于常见"),
                   with_network_name(N_("网络名称“%s”是常见的单词或简单的字符序列，容易被猜出。"), shown),
                   translate(kPrivatePageAction), AuditFix::PrivateNetworkPage, {}});
}

void audit_passwords(const DiscoveryState& s, const StationBlock& block, std::vector<AuditFinding>& out) {
  AuditFinding finding{"unknown-device-passwords", translate("部分设备的密码未知"), "", "",
                       AuditFix::DevicePasswordDialog, {}};
  const MacAddress local = block.localMac;
  std::string labels;
  for (const StationEntry& entry : block.stations) {
    const MacAddress mac = entry.mac;
    // Skips unused entries, zero addresses, the local adapter itself and stations whose password
    // is known.
    if (entry.inUse == 0 || is_zero_mac(mac.data()) || mac == local || !password_unknown(s, mac)) continue;
    finding.devices.push_back(mac);
    // The separator is translated as well, so each language joins the device labels its own way.
    labels += (labels.empty() ? "" : translate("、")) + device_label(s, mac);
  }
  if (finding.devices.empty()) return;
  // The list ends the sentence in every language, so it is joined to its pieces.
  finding.reason = translate("更改网络名称时，“设置所有设备”会跳过密码未知或被拒绝的设备：") + labels + translate("。");
  finding.action = translate("在主页选中这些设备，按“输入密码”输入设备上印的密码。");
  out.push_back(std::move(finding));
}

}  // namespace

// The final empty return is reached only for a value outside the four enumerators.
const char* audit_fix_name(AuditFix fix) {
  switch (fix) {
    case AuditFix::PrivateNetworkPage: return "private-network-page";
    case AuditFix::DevicePasswordDialog: return "device-password-dialog";
    case AuditFix::HomePlugAvAdapters: return "homeplug-av-adapters";
    case AuditFix::FirmwareUpgrade: return "firmware-upgrade";
  }
  return "";
}

// Worked cases: "Password123" lowers to "password123"; the last non-digit is at index 7, so
// "password" is looked up and found. "aaaa" is one repeated character, "2024" is digits only, and
// "123abc" keeps its digits and is not listed. Empty is never common.
bool is_common_network_name(std::string_view name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty()) return false;
  if (std::all_of(lower.begin(), lower.end(), [&lower](char c) { return c == lower.front(); })) return true;
  const auto digits = lower.find_last_not_of("0123456789");
  if (digits == std::string::npos) return true;  // digits only
  const std::string_view word = std::string_view(lower).substr(0, digits + 1);
  return std::find(std::begin(kCommonNames), std::end(kCommonNames), word) != std::end(kCommonNames);
}

std::vector<AuditFinding> audit_network(const DiscoveryState& s, int currentNic) {
  std::vector<AuditFinding> findings;
  // An out-of-range NIC index gives an empty list, as does a NIC with no local adapter.
  if (currentNic < 0 || currentNic >= kMaxNics) return findings;
  const StationBlock& block = s.stationBlocks[static_cast<std::size_t>(currentNic)];
  if (block.localPresent == 0) return findings;
  const bool av = s.local_adapter_is_av != 0;
  // A public network's name is already the default, so the name checks run only in the other
  // branch.
  if (is_public(s, block)) {
    findings.push_back(
        {"public-network", translate("公共网络"),
         with_network_name(
             N_("网络使用标准的默认网络名称“%s”和它的默认密钥：同一电源线路上（例如邻居家）的任何适配器都能加入并看到您的数据。"),
             default_network_password(av)),
         translate(kPrivatePageAction), AuditFix::PrivateNetworkPage, {}});
  } else {
    audit_network_name(block, findings);
  }
  audit_passwords(s, block, findings);
  // Every non-AV network gets this finding, whatever its name or key.
  if (!av)
    findings.push_back(
        {"weak-keys", translate(s.local_adapter_is_turbo ? N_("HomePlug Turbo 网络") : N_("HomePlug 1.0 网络")),
         translate("HomePlug 1.0 和 Turbo 设备的网络密钥只有 56 位（DES），远弱于 HomePlug AV 的 128 位 AES 密钥。"),
         translate("换用 HomePlug AV 设备，并在“私有网络”页为它们设置网络名称。"), AuditFix::HomePlugAvAdapters, {}});
  if (s.local_adapter_is_turbo != 0 && turbo_firmware_too_old(fixed_text(s.turboFirmwareText)))
    findings.push_back(
        {"old-firmware", translate("本地设备的软件版本过低"),
         translate("本地 Turbo 设备的软件版本为 1.5 或 1.6，无法把网络密钥交给其他设备，“设置所有设备”和“添加”都不可用。"),
         translate("在主页按“软件升级”，将本地设备的软件升级到 1.8 或更新的版本。"), AuditFix::FirmwareUpgrade, {}});
  return findings;
}

std::string audit_status_line(bool adapterPresent, const std::vector<AuditFinding>& findings) {
  if (!adapterPresent) return "";
  if (findings.empty()) return translate("安全检查: 未发现问题");
  std::string line = translate("安全检查: ") + findings.front().title;
  // With one finding the line is just its title, with no count.
  if (findings.size() > 1) {
    char more[256];
    std::snprintf(more, sizeof more, translate("（另有 %d 项）"), static_cast<int>(findings.size() - 1));
    line += more;
  }
  return line;
}

}  // namespace zv
