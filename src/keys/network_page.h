#pragma once
// The private network page without its widgets: the checks of a typed network name and
// applying it to the local adapter only or to every adapter whose password is known.
// The GUI's buttons and the command line's set-network call these.

#include <string_view>
#include <vector>

#include "keys/network_key.h"

namespace zv {

enum class NetworkScope { LocalOnly, AllDevices };

enum class NameCheck {
  Accepted,
  BadLength,     // fewer than 4 or more than 24 bytes
  BadCharacter,  // a byte outside 0x20..0x7F (Chinese characters included)
};

// The page's two checks in order, on the name's CP936 bytes.
NameCheck check_network_name(std::string_view name);

struct NetworkPageResult {
  NameCheck check = NameCheck::Accepted;  // anything else: nothing stored or sent
  bool cancelled = false;                 // the set-all confirmation was answered Cancel
  int status = 0;                         // the operation's result
  std::vector<RecordResult> records;      // set-all: what each device record did
  int localStatus = 0;                    // the local adapter's set (0: it kept its key)
};

// Buttons "仅设置本地设备" and "设置所有设备": checks `name` (both refusals say
// "网络名称长度限制为4-24个字符，请重新输入."), stores it as the current network's name
// (HomePlug AV: and its NMK as the network's key) for the next scan to take over, asks
// before setting all devices (OK/Cancel), runs set_network_key_local or
// set_network_key_all, clears the station table and, for a HomePlug 1.0 or Turbo local
// adapter set alone, rescans. A cancelled operation, or one whose local adapter did not
// take the key, puts the previous name and key back and lowers the flag that hands the
// name to the next scan before any rescan; the flag is always lowered at the end.
// The scan cycle is held throughout.
NetworkPageResult apply_network_name(KeyOperations& ops, std::string_view name, NetworkScope scope);

}  // namespace zv
