#pragma once
// Putting adapters on a network key: the local adapter alone, every adapter whose device
// password is known, one station by its device password, and the current network's key
// back into the local adapter. Network names and passwords are CP936 bytes.

#include <string>
#include <string_view>
#include <vector>

#include "keys/key_operations.h"
#include "language/translation.h"

namespace zv {

// Sets the key of `name` into the local adapter. On success: suppressNoAdapterMessage,
// the state saved, 1 s (AV: 3 s) for the adapter to settle, a rescan, then
// "本地网络设置 成 'name'" ("成功"); on failure "执行失败." ("错误"). Boxes are owned by
// `owner`. Returns set_local_key's status (0 failure).
int set_network_key_local(KeyOperations& ops, const std::string& owner, std::string_view name);

// What set_network_key_all did with one device record.
enum class RecordOutcome {
  Local,       // the local adapter's own record: counted, nothing sent
  Joined,      // the station took the key
  Refused,     // no station took it
  NoPassword,  // no device password known: skipped
};
struct RecordResult {
  MacAddress mac{};
  RecordOutcome outcome = RecordOutcome::NoPassword;
};

// What set_network_key_all did.
struct SetAllOutcome {
  std::vector<RecordResult> records;  // one entry per record tried or counted
  int localStatus = 0;                // set_local_key's status for the local adapter; 0 failed
};

// Hands the key of `name` to every station whose device record holds a password (the
// "CHECK " and "Not " markers are taken off first; the stored text stays as it is), then
// sets the local adapter last. A joined record takes the network name and the family's
// key of it. When the local adapter does not confirm its key the operation has failed
// ("执行失败."): the stations that joined have moved, the local adapter has not, so the
// name is not handed to the next scan (pendingNetworkName lowered) and the local
// adapter's record keeps its name and key. Otherwise tells whether every record joined,
// some were refused, or some were skipped for want of a password (naming them). Refuses
// a name that fails check_network_password ("网络名称长度限制为4-24个字符，请重新输入.").
// Always ends with 2 s, the state saved, 2 s and a rescan. Returns the joined flag of
// the last join (0 when none was made).
int set_network_key_all(KeyOperations& ops, const std::string& owner, std::string_view name,
                        SetAllOutcome* outcome = nullptr);

// set_network_key_all's texts besides the road's own.
inline constexpr const char* kSetFailedText = N_("执行失败.");
// Followed by the names of the devices skipped, then kSkippedForPasswordEnd.
inline constexpr const char* kSkippedForPasswordText = N_("以下设备没有输入设备密码，未设置新的网络名称: ");
inline constexpr const char* kSkippedForPasswordEnd = N_("。请先选中设备并点击“输入密码”。");

// Makes the station of `request` take a network key under the key of its device
// password, up to five attempts 3 s apart. The key: with `name`, that of the name (AV
// with `addressUnknown`: the local adapter's NMK as last read; HomePlug 1.0 / Turbo
// while a device is added or the password dialog asked: savedNetworkKey); without
// (HomePlug 1.0 and Turbo password test): a random key, the local adapter's key first
// kept in savedNetworkKey and put back on both sides when the test fails. HomePlug 1.0
// and Turbo set the local adapter first. `addressUnknown` sends to the broadcast address
// and learns the station's address. Returns and sets request.joined (1 joined).
int join_station(KeyOperations& ops, JoinRequest& request, const std::string* name,
                 bool addressUnknown);

// Writes the current network's key into the local adapter: AV the NMK of the current
// name (kept as the network's key, and in the local adapter's record once the adapter
// confirmed it); Turbo the key the adapter reports; HomePlug 1.0 slot 0 from the status
// block and the key of the name. Returns set_local_key's status of the last set (0: the
// adapter did not confirm or nothing could be sent).
int apply_current_network(KeyOperations& ops);

// Puts the local adapter back on the key it held before the last password test
// (savedNetworkKey): HomePlug 1.0 restores slot 0 from the status block and sets the
// saved key; Turbo writes back the key the adapter reports. Nothing for HomePlug AV.
void apply_saved_network(KeyOperations& ops);

// The current NIC's network name (CP936).
std::string current_network_name(KeyOperations& ops);

}  // namespace zv
