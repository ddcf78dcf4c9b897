#pragma once
// Restoring the factory settings of a NIC's local HomePlug AV adapter: one RESTORE_DEFAULTS
// request, a 6 s pause, and a look for the adapter's confirmation. The dialog of the main
// page's reset button runs it; so does the end of every successful AV upgrade.

#include <functional>

#include "discovery/scan_cycle.h"

namespace zv {

// Length of the RESTORE_DEFAULTS request as built (the transport pads it to 60 bytes).
inline constexpr std::size_t kRestoreDefaultsLength = 20;
// The dialog's pauses: before looking for the answer, and after showing the outcome.
inline constexpr std::uint32_t kResetAnswerPauseMs = 6000;
inline constexpr std::uint32_t kResetOutcomePauseMs = 1000;

// Whether NIC `nic` has a local HomePlug AV adapter that a reset can be sent to: present,
// of an AV kind, with a known address, on a NIC whose own address is known.
bool can_restore_defaults(const Transport& transport, int nic);

// Sends RESTORE_DEFAULTS (no payload) from NIC `nic`'s address to its local adapter. The
// result of send_frame; 0 without sending when either address is zero.
int send_restore_defaults(Transport& transport, int nic);

// 1 when NIC `nic`'s local adapter confirmed RESTORE_DEFAULTS with status 0 within
// 100 ms (answers already queued count; other frames are passed over), else 0.
int await_restore_defaults(Transport& transport, VendorLayer& vendor, int nic);

// The factory reset dialog. It acts on the NIC that was current when it opened, whatever
// becomes current later, and holds the scan cycle until it is destroyed (closed).
class FactoryReset {
 public:
  FactoryReset(Discovery& d, ScanCycle& cycle);
  FactoryReset(const FactoryReset&) = delete;
  FactoryReset& operator=(const FactoryReset&) = delete;

  int nic() const { return nic_; }
  // Whether the NIC has an adapter the reset can act on (sends nothing).
  bool possible() const { return can_restore_defaults(d_.transport, nic_); }

  // The "确认" button. `setText` shows the dialog's line: "正在恢复出厂设置......", then
  // "恢复出厂设置成功!" or "恢复出厂设置失败!". Sends RESTORE_DEFAULTS, pauses 6 s, looks
  // for the confirmation, pauses 1 s after the outcome (the dialog closes then). A NIC
  // without a resettable adapter fails at once and sends nothing. Runs on the calling
  // thread, about 7 s; 1 when the adapter confirmed, else 0.
  int confirm(const std::function<void(const char* text)>& setText);

 private:
  Discovery& d_;
  ScanHold hold_;
  int nic_;
};

}  // namespace zv
