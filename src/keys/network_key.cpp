/*
 * Puts adapters on a network key. set_network_key_all calls join_station for each record that has
 * a password and then sets the local adapter. join_station picks the key, sets the local adapter
 * first on HomePlug 1.0 and Turbo, then retries the remote set-key. KeysState carries the local
 * key saved before a password test and the password dialog's one-shot flag between calls. Every
 * public operation holds the scan cycle while it runs.
 */
#include "keys/network_key.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "base/filled_pattern.h"
#include "discovery/hp10_answers.h"
#include "discovery/hp10_frames.h"
#include "discovery/local_adapter_nmk.h"
#include "keys/station_keys.h"
#include "language/translation.h"
#include "records/fixed_text.h"
#include "security/network_password.h"
#include "state/cp936_text.h"
#include "transport/frame_helpers.h"

namespace zv {

namespace {

// A join that never succeeds makes five attempts and waits 3 s after each one, 15 s in all.
constexpr int kJoinAttempts = 5;
constexpr std::uint32_t kJoinRetryMs = 3000;
constexpr std::uint32_t kSettleMs = 1000;
constexpr std::uint32_t kAvSettleMs = 2000;
constexpr std::uint32_t kSetAllPauseMs = 2000;
// Offsets into statusBlock50: the slot 0 key and the network key that a password test saves.
constexpr std::size_t kSlot0KeyAt = 6;
constexpr std::size_t kBlockNetworkKeyAt = 14;

// The key a Turbo local adapter reports (the 0x13 key answer refreshes hp10Network).
Hp10Key ask_turbo_key(KeyOperations& ops) {
  // Whatever answer arrives within the 100 ms refreshes hp10Network.key; when none arrives, the
  // previous value is returned.
  send_turbo_query(ops.transport(), kTurboQueryKey);
  process_answers_100ms(ops.d);
  Hp10Key key{};
  std::copy_n(ops.state().hp10Network.key.begin(), key.size(), key.begin());
  return key;
}

KeyBuffer widen(const Hp10Key& key) {
  KeyBuffer wide{};
  // The 8 key bytes fill the front of the wider buffer and the rest stays zero.
  std::copy(key.begin(), key.end(), wide.begin());
  return wide;
}

KeyBuffer random_key(KeyOperations& ops) {
  KeyBuffer key{};
  // An empty random function uses the overload without a source.
  const bool made = ops.random ? make_random_network_key(key, ops.technology(), ops.random)
                               : make_random_network_key(key, ops.technology());
  // Throws rather than go on with an all-zero key.
  if (!made) throw std::runtime_error("no random source for a network key");
  return key;
}

// Slot 0 back from the remembered status block, then `key` as the network key. 1 when
// the adapter reports the key.
int apply_hp10_key(KeyOperations& ops, const Hp10Key& key) {
  MacAddress source{};
  ops.transport().nic_source_mac(source.data());
  // Without a source address nothing is sent and 0 reports failure.
  if (is_zero_mac(source.data())) return 0;
  const int nic = ops.transport().currentNic;
  Hp10Key slot0{};
  std::copy_n(ops.state().statusBlock50.begin() + kSlot0KeyAt, slot0.size(), slot0.begin());
  // The status of the slot 0 restore is ignored; only the set of `key` decides the result.
  send_hp10_set_key(ops, nic, source.data(), kBroadcastMac.data(), 0, slot0.data(), 1, true, true);
  return send_hp10_set_key(ops, nic, source.data(), kBroadcastMac.data(), 1, key.data(), 1, true, false);
}

// The closing notice of a set-all whose local adapter took the key.
void tell_set_all_outcome(KeyOperations& ops, const std::string& owner, int count, int done,
                          int refused, const std::vector<std::string>& skipped) {
  std::string skippedText;
  if (!skipped.empty()) {
    // The names are the records' own and stay as they are; the words around them are read
    // in the program's language.
    skippedText = translate(kSkippedForPasswordText);
    // Names are joined with ", ", for example "A, B".
    for (std::size_t i = 0; i < skipped.size(); ++i) skippedText += (i == 0 ? "" : ", ") + skipped[i];
    skippedText += translate(kSkippedForPasswordEnd);
  }
  // A refusal notice (with the skipped names on a new line) wins over the skipped-only notice;
  // success is told only when done equals count, otherwise nothing is shown.
  if (refused > 0) {
    const std::string text =
        std::string(translate("某些设备是被禁止添加到您的网络.")) + (skippedText.empty() ? "" : "\n" + skippedText);
    ops.tell(text.c_str(), N_("注意!"), NoticeIcon::Warning, owner);
  } else if (!skipped.empty()) {
    ops.tell(skippedText.c_str(), N_("注意!"), NoticeIcon::Warning, owner);
  } else if (done == count) {
    ops.tell(N_("所有设备都已添加到您的网络."), N_("成功"), NoticeIcon::Information, owner);
  }
}

}  // namespace

std::string current_network_name(KeyOperations& ops) {
  return std::string(fixed_text(ops.d.current_block().networkName));
}

int set_network_key_local(KeyOperations& ops, const std::string& owner, std::string_view name) {
  ScanHold hold(ops.cycle);
  WaitCursor cursor(ops.notice());
  const bool av = ops.is_av();
  const int status = set_local_key(ops, nullptr, network_key_of(ops, name));
  if (status == 0) {
    ops.tell(kSetFailedText, N_("错误"), NoticeIcon::Error, owner);
    return 0;
  }
  ops.page.suppressNoAdapterMessage = 1;
  // The name is CP936, and the message pattern is UTF-8.
  const std::string text = fill_pattern(translate("本地网络设置 成 '%s'"), cp936_to_utf8(name).c_str());
  ops.host.save_state();
  ops.transport().delay_ms(kSettleMs);
  // AV waits 3 s in all.
  if (av) ops.transport().delay_ms(kAvSettleMs);
  ops.host.rescan("");
  ops.tell(text.c_str(), N_("成功"), NoticeIcon::Information, owner);
  return status;
}

int set_network_key_all(KeyOperations& ops, const std::string& owner, std::string_view name,
                        SetAllOutcome* outcome) {
  ScanHold hold(ops.cycle);
  // The name ends at its first NUL.
  const std::string nameText(name.substr(0, std::min(name.find('\0'), name.size())));
  int joined = 0;
  std::ostringstream rules;
  SetAllOutcome local;
  SetAllOutcome& out = outcome != nullptr ? *outcome : local;
  // The rule explanations go to the trace; a refused name sends nothing but still reaches the
  // pauses, the save and the rescan below.
  if (!check_network_password(nameText.c_str(), rules)) {
    ops.d.print_trace(rules.str().c_str());
    ops.tell(N_("网络名称长度限制为4-24个字符，请重新输入."), N_("输入错误"), NoticeIcon::Error, owner);
  } else {
    DiscoveryState& s = ops.state();
    const MacAddress localMac = ops.d.current_block().localMac;
    const int count = s.deviceCount;
    int done = 0;
    int refused = 0;
    std::vector<std::string> skipped;
    for (int i = 0; i < count && i < kMaxDeviceRecords; ++i) {
      DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(i)];
      const MacAddress mac = record.mac;
      RecordResult result{mac, RecordOutcome::NoPassword};
      const std::string_view password = strip_password_markers(fixed_text(record.passwordText));
      // The local adapter's own record is counted as done without a send; the adapter is set after
      // the loop.
      if (mac == localMac) {
        result.outcome = RecordOutcome::Local;
        ++done;
      } else if (!password.empty()) {
        JoinRequest request = make_join_request(password, mac);
        // Overwritten on each join, so the return value reflects only the last record tried.
        joined = join_station(ops, request, &nameText, false);
        result.outcome = joined == 1 ? RecordOutcome::Joined : RecordOutcome::Refused;
        if (joined == 1) {
          set_fixed_text(record.networkName, nameText);
          // HomePlug 1.0 and Turbo records keep the key of their own derivation.
          const KeyBuffer key = network_key_of(ops, nameText);
          copy_key(record.key.data(), key.data(), ops.is_av());
          ++done;
        } else {
          ++refused;
        }
      } else {
        skipped.push_back(cp936_to_utf8(fixed_text(record.name)));
      }
      out.records.push_back(result);
    }
    if (ops.is_turbo()) {
      // A Turbo adapter would otherwise only get back the key it reports.
      out.localStatus = set_local_key(ops, nullptr, network_key_of(ops, nameText));
      apply_current_network(ops);
    } else {
      out.localStatus = apply_current_network(ops);
    }
    if (out.localStatus == 0) {
      // The scan that follows must not take the new name for the key the adapter kept.
      s.pendingNetworkName = 0;
      ops.tell(kSetFailedText, N_("错误"), NoticeIcon::Error, owner);
    } else {
      tell_set_all_outcome(ops, owner, count, done, refused, skipped);
    }
  }
  // These steps run whether the name was refused, the local set failed or it succeeded.
  ops.transport().delay_ms(kSetAllPauseMs);
  ops.host.save_state();
  ops.transport().delay_ms(kSetAllPauseMs);
  ops.host.rescan(owner);
  return joined;
}

int join_station(KeyOperations& ops, JoinRequest& request, const std::string* name,
                 bool addressUnknown) {
  ScanHold hold(ops.cycle);
  // Cleared first, so every early return reports not joined.
  request.joined = 0;
  DiscoveryState& s = ops.state();
  const bool hp10 = !ops.is_av();
  KeyBuffer networkKey{};
  // A password test uses a random key and saves the local adapter's present key: Turbo asks the
  // adapter, HomePlug 1.0 takes it from the status block and also refreshes hp10Network.key, and
  // AV saves nothing.
  if (name == nullptr) {
    networkKey = random_key(ops);
    if (ops.is_turbo()) {
      const Hp10Key present = ask_turbo_key(ops);
      std::copy(present.begin(), present.end(), ops.keys.savedNetworkKey.begin());
    } else if (hp10) {
      std::copy_n(s.statusBlock50.begin() + kBlockNetworkKeyAt, kHp10KeySize, s.hp10Network.key.begin());
      std::copy(s.hp10Network.key.begin(), s.hp10Network.key.end(), ops.keys.savedNetworkKey.begin());
    }
  } else if (!hp10) {
    networkKey = addressUnknown ? s.avNetwork.nmk : derive_nmk(*name);
  } else if (s.addingDevice != 0 || ops.keys.passwordDialogJoin != 0) {
    networkKey = widen(ops.keys.savedNetworkKey);
    ops.keys.passwordDialogJoin = 0;
  } else {
    networkKey = network_key_of(ops, *name);
  }
  // On HomePlug 1.0 and Turbo, a refused local set returns before any frame reaches the station.
  if (hp10 && set_local_key(ops, nullptr, networkKey) == 0) return 0;

  const KeyBuffer deviceKey = device_key_of(ops, join_password(request));
  if (addressUnknown) request.stationMac = kBroadcastMac;
  int code = 0;
  for (int attempt = 0; attempt < kJoinAttempts; ++attempt) {
    // Stops at the first nonzero code; the 3 s wait follows each failed attempt, including the
    // last.
    code = set_remote_key(ops, deviceKey, networkKey, request.stationMac, addressUnknown, false);
    if (code != 0) break;
    ops.transport().delay_ms(kJoinRetryMs);
  }
  if (code != 0) request.joined = 1;
  // A failed password test puts the saved key back on the local adapter and sends it to the
  // station under the same device key.
  if (name == nullptr && code == 0 && hp10) {
    const KeyBuffer saved = widen(ops.keys.savedNetworkKey);
    set_local_key(ops, nullptr, saved);
    set_remote_key(ops, deviceKey, saved, request.stationMac, addressUnknown, false);
  }
  return request.joined;
}

int apply_current_network(KeyOperations& ops) {
  ScanHold hold(ops.cycle);
  const std::string name = current_network_name(ops);
  if (ops.is_av()) {
    const KeyBuffer nmk = derive_nmk(name);
    StationBlock& block = ops.d.current_block();
    // The current block takes the NMK before the adapter confirms it.
    block.networkKey = nmk;
    MacAddress localMac{};
    ops.transport().local_adapter_mac(localMac.data());
    int status = set_local_key(ops, nullptr, nmk);
    // A lost confirmation is not a key refused: what the adapter holds decides.
    KeyBuffer held{};
    // A zero status still counts as kStationAvKey when a checked read-back gives exactly the NMK
    // that was sent.
    if (status == 0 && read_local_nmk_checked(ops.d, localMac.data(), held) == NmkRead::Read && held == nmk)
      status = kStationAvKey;
    if (status == 0) return 0;
    DiscoveryState& s = ops.state();
    // The local adapter's record changes only after the key is confirmed.
    for (int i = 0; i < s.deviceCount && i < kMaxDeviceRecords; ++i) {
      DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(i)];
      if (record.mac != localMac) continue;
      set_fixed_text(record.networkName, name);
      record.key = nmk;
    }
    return status;
  }
  // Turbo writes back the key the adapter reports, not a key derived from the name.
  if (ops.is_turbo()) return set_local_key(ops, nullptr, widen(ask_turbo_key(ops)));
  return apply_hp10_key(ops, derive_hp10_key(name));
}

void apply_saved_network(KeyOperations& ops) {
  ScanHold hold(ops.cycle);
  // HomePlug AV falls through both branches and nothing is sent.
  if (ops.is_turbo())
    apply_current_network(ops);
  else if (!ops.is_av())
    apply_hp10_key(ops, ops.keys.savedNetworkKey);
}

}  // namespace zv
