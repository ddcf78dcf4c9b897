#pragma once
// The device password dialog and the add-device dialog without their widgets: what their
// OK buttons check and do. The GUI's dialogs and the command line call these; the
// dialogs themselves hold the scan cycle while they are open and show the progress
// texts that come through the user notice while they are registered.

#include <span>
#include <string>
#include <string_view>

#include "keys/key_operations.h"
#include "language/translation.h"

namespace zv {

// The add-device dialog's hints in its empty name and password boxes (no values).
inline constexpr const char* kNameHint = N_("名称");
inline constexpr std::string_view kPasswordPlaceholder = "TYPE-CODE-INTO-THIS";

// What the device password dialog's box shows for a record: its password text without
// a leading "CHECK " and then a leading "Not ".
std::string password_box_text(const DeviceRecord& record);

enum class DialogOutcome {
  FirmwareTooOld,  // a Turbo local adapter below 1.8: warned, rescanned; the dialog ends
  Refused,         // an input check failed and said why; the dialog stays open
  Done,            // the operation ran (see the result)
};

struct PasswordEntryResult {
  DialogOutcome outcome = DialogOutcome::Refused;
  // Done: kPasswordAccepted, kPasswordRefused, kPasswordNoSource or kPasswordNotChecked
  int check = 0;
};

// The local adapter's own record has no device password to check: it is not a remote
// device (caption "注意!", warning icon).
inline constexpr const char* kLocalAdapterPasswordText =
    N_("这是连接到本计算机的本地设备，不是远程设备，无需输入设备密码.");

// The device password dialog's OK for device record `recordIndex` (1-based) and the
// typed password (CP936). The record's password text becomes the password that worked,
// "Not " + typed text when refused, "CHECK " + typed text when nothing could be sent (no
// source address); when the check could not be made (the local key unreadable, the
// station silent) it stays as it was. The state is saved. Refused with
// kLocalAdapterPasswordText for the current NIC's local adapter. Progress texts go to the
// password dialog while it runs.
PasswordEntryResult enter_device_password(KeyOperations& ops, int recordIndex,
                                          std::string_view typed);

struct AddDeviceResult {
  DialogOutcome outcome = DialogOutcome::Refused;
  int added = 0;  // Done: 1 when the station joined (the main page's refresh then names it)
};

// The add-device dialog's OK ("保存") with the typed name and password (CP936).
// `listedPasswords`: the password column of the main page's device list; `autoScan`: the
// automatic scanning preference. Refuses at once while all 32 device records are in use
// (kRecordTableFullText: the new device could get none). Checks the name (1-31 bytes,
// not used by a record) and the password (given, not the placeholder, 4-24 bytes, not
// listed already), raises addingDevice and runs add_station. HomePlug AV reads the local adapter's NMK first and, when the
// add fails, puts the adapter back on it (only a key really read). On success the state
// is saved and the scan cycle switched on; the add-device progress stays registered
// until the main page has made the new record (it then calls ops.progress.close()).
AddDeviceResult add_device(KeyOperations& ops, std::string_view name, std::string_view password,
                           std::span<const std::string> listedPasswords, bool autoScan);

}  // namespace zv
