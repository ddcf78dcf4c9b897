/*
 * Checks a typed network name and applies it either to the local adapter alone or to all devices,
 * storing it in the current station block so the next scan can take it over. check_network_name
 * rejects the name first; apply_network_name then snapshots the old name and key, stores the new
 * ones, and runs the set. When the set is cancelled or the local adapter does not keep the key, it
 * puts the snapshot back. The scan cycle is held for the whole call, and the pending-name flag is
 * lowered before returning.
 */
#include "keys/network_page.h"

#include <exception>
#include <sstream>
#include <utility>
#include <string>

#include "discovery/scan_stations.h"
#include "language/translation.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "security/network_password.h"

namespace zv {

namespace {

constexpr std::size_t kMinNameLength = 4;
constexpr std::size_t kMaxNameLength = 24;
constexpr const char* kNameRefused = N_("网络名称长度限制为4-24个字符，请重新输入.");
constexpr std::uint32_t kHp10RescanPauseMs = 1000;

}  // namespace

NameCheck check_network_name(std::string_view name) {
  // Length is counted in bytes of the given text, so a 3-byte name gives BadLength and a 25-byte
  // one does too.
  if (name.size() < kMinNameLength || name.size() > kMaxNameLength) return NameCheck::BadLength;
  const std::string text(name);
  std::ostringstream rules;
  // An embedded NUL is refused here because c_str() would cut the text short before
  // check_network_password sees it; the rules text it writes is not used.
  if (text.find('\0') != std::string::npos || !check_network_password(text.c_str(), rules))
    return NameCheck::BadCharacter;
  return NameCheck::Accepted;
}

NetworkPageResult apply_network_name(KeyOperations& ops, std::string_view name, NetworkScope scope) {
  NetworkPageResult result;
  result.check = check_network_name(name);
  if (result.check != NameCheck::Accepted) {
    // A length refusal is reported against the main page, a character refusal against the network
    // page, with the same message.
    const char* owner = result.check == NameCheck::BadLength ? kOwnerMainPage : kOwnerNetworkPage;
    ops.tell(kNameRefused, N_("输入错误"), NoticeIcon::Error, owner);
    return result;
  }
  // The hold lasts until return, so no scan runs between storing the name and restoring or
  // clearing it.
  ScanHold hold(ops.cycle);
  DiscoveryState& s = ops.state();
  StationBlock& block = ops.d.current_block();
  // Snapshot taken before any change, used only by the restore below.
  const auto previousName = block.networkName;
  const NetworkKey previousKey = block.networkKey;
  const std::string nameText(name);
  try {
    // Raised before the name is stored, so a scan already sees the flag once the name is in the
    // block.
    s.pendingNetworkName = 1;
    if (ops.is_av()) block.networkKey = derive_nmk(nameText);
    set_fixed_text(block.networkName, nameText);
  } catch (const std::exception&) {
    ops.tell(N_("错误！稍后请重新尝试。"), N_("错误"), NoticeIcon::None, kOwnerNetworkPage);
  }

  bool keep = true;
  if (scope == NetworkScope::AllDevices) {
    // Activation rescans stay off while the confirmation is open and the set-all runs; they are
    // turned back on whichever answer is given.
    ops.page.activationRescanAllowed = 0;
    const NoticeAnswer answer = ops.notice().show(
        {N_("正在为设备设置网络名称。此操作可能需要几分钟时间。"), N_("设置网络名称 "),
         NoticeIcon::Information, NoticeButtons::OkCancel, kOwnerNetworkPage});
    if (answer == NoticeAnswer::Ok) {
      WaitCursor cursor(ops.notice());
      s.keepNameOnce = 1;
      SetAllOutcome outcome;
      result.status = set_network_key_all(ops, kOwnerNetworkPage, current_network_name(ops), &outcome);
      result.records = std::move(outcome.records);
      result.localStatus = outcome.localStatus;
      // Only the local adapter's status decides whether the new name stays; remote records do not.
      keep = outcome.localStatus != 0;
    } else {
      result.cancelled = true;
      keep = false;
    }
    ops.page.activationRescanAllowed = 1;
  } else {
    result.status = set_network_key_local(ops, kOwnerNetworkPage, current_network_name(ops));
    result.localStatus = result.status;
    keep = result.status != 0;
  }
  if (!keep) {
    // The block is fetched again rather than reusing `block`, so the restore writes into whichever
    // block is current after the set.
    StationBlock& now = ops.d.current_block();
    now.networkName = previousName;
    now.networkKey = previousKey;
    s.pendingNetworkName = 0;
  }

  clear_station_table(ops.d);
  // Only a non-AV adapter set alone is rescanned here, with a 1000 ms pause after the rescan.
  if (!ops.is_av() && scope == NetworkScope::LocalOnly) {
    WaitCursor cursor(ops.notice());
    ops.host.rescan("");
    ops.transport().delay_ms(kHp10RescanPauseMs);
  }
  // Lowered on every path, including when the name was kept.
  s.pendingNetworkName = 0;
  return result;
}

}  // namespace zv
