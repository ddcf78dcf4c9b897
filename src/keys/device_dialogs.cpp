/*
 * Runs the device password dialog and the add device dialog: both check their input, then call
 * check_device_password or add_station and record what came out. enter_device_password puts the
 * typed text into the record before the check. Afterwards it finds the record again by MAC and
 * rewrites its text by the result. add_device saves the local NMK first on HomePlug AV, so that a
 * failed add can put the local adapter back on it.
 */
#include "keys/device_dialogs.h"

#include <algorithm>

#include "discovery/local_adapter_nmk.h"
#include "keys/add_station.h"
#include "keys/station_keys.h"
#include "records/device_records.h"
#include "records/fixed_text.h"

namespace zv {

namespace {

// Passwords are 4 to 24 characters. The box keeps 25, so an over-long text still reaches the
// length check and is refused rather than silently shortened.
constexpr std::size_t kMinPasswordLength = 4;
constexpr std::size_t kMaxPasswordLength = 24;
constexpr std::size_t kPasswordBoxLength = 25;
constexpr std::size_t kNameBoxLength = 79;
constexpr std::size_t kMaxNameLength = 31;
constexpr std::uint32_t kRestorePauseMs = 1000;

bool firmware_too_old(KeyOperations& ops, const char* text, const char* owner) {
  // The flag is taken once: it is cleared, the notice shown and a rescan started with an empty
  // owner, and the caller stops.
  if (ops.state().turboFirmwareTooOld == 0) return false;
  ops.state().turboFirmwareTooOld = 0;
  ops.tell(text, N_("注意!"), NoticeIcon::Warning, owner);
  ops.host.rescan("");
  return true;
}

// A NUL would end the text the key is made of, so what was checked would not be what is
// used: such a text is refused like one of the wrong length.
bool password_text_ok(std::string_view password) {
  return password.size() >= kMinPasswordLength && password.size() <= kMaxPasswordLength &&
         password.find('\0') == std::string_view::npos;
}

}  // namespace

std::string password_box_text(const DeviceRecord& record) {
  return std::string(strip_password_markers(fixed_text(record.passwordText)));
}

PasswordEntryResult enter_device_password(KeyOperations& ops, int recordIndex,
                                          std::string_view typed) {
  PasswordEntryResult result;
  ScanHold hold(ops.cycle);
  if (firmware_too_old(ops, N_("设备的软件版本过低，请将软件版本升级到1.8后再尝试输入密码。"),
                       kOwnerPasswordDialog)) {
    result.outcome = DialogOutcome::FirmwareTooOld;
    return result;
  }
  // For example, a 30-character entry is cut to 25 and then refused for being over 24.
  typed = typed.substr(0, std::min(typed.size(), kPasswordBoxLength));
  // recordIndex counts from 1 and must not exceed deviceCount.
  if (!password_text_ok(typed) || recordIndex < 1 || recordIndex > ops.state().deviceCount) {
    ops.tell(N_("密码错误，请重新输入."), N_("输入错误"), NoticeIcon::Error, kOwnerPasswordDialog);
    return result;
  }
  DeviceRecord& entered = ops.state().deviceRecords[static_cast<std::size_t>(recordIndex - 1)];
  const MacAddress mac = entered.mac;
  // The local adapter's own record cannot take a device password.
  if (mac == MacAddress(ops.d.current_block().localMac)) {
    ops.tell(kLocalAdapterPasswordText, N_("注意!"), NoticeIcon::Warning, kOwnerPasswordDialog);
    return result;
  }
  // The previous text is copied so that a check that could not be made can restore it.
  const auto previousText = entered.passwordText;
  set_fixed_text(entered.passwordText, typed);
  JoinRequest request = make_join_request(typed, mac);
  ops.progress.open(ProgressDialog::DevicePassword);
  ops.progress.step(ops.notice(), ProgressDialog::DevicePassword, 0);
  ops.keys.passwordDialogJoin = 1;
  result.check = check_device_password(ops, kOwnerPasswordDialog, request);
  ops.progress.close();
  // Only a HomePlug 1.0 join takes the flag; it must not outlive this check.
  ops.keys.passwordDialogJoin = 0;

  // A rescan during the check may have moved the records: find this one again.
  const int index = find_device_by_mac(ops.state(), mac.data());
  // An index of 0 means the record is gone: the state is saved and no text is written.
  if (index == 0) {
    ops.host.save_state();
    result.outcome = DialogOutcome::Done;
    return result;
  }
  DeviceRecord& record = ops.state().deviceRecords[static_cast<std::size_t>(index - 1)];
  const std::string typedText(typed);
  // For a refused "abcd", the record keeps kRefusedMarker followed by "abcd". An accepted check
  // stores the request's password, which on HomePlug 1.0 is the variant that worked.
  if (result.check == kPasswordNotChecked)
    record.passwordText = previousText;
  else if (result.check == kPasswordNoSource)
    set_fixed_text(record.passwordText, std::string(kUncheckedMarker) + typedText);
  else if (result.check == kPasswordRefused)
    set_fixed_text(record.passwordText, std::string(kRefusedMarker) + typedText);
  else
    set_fixed_text(record.passwordText, join_password(request));
  ops.host.save_state();
  result.outcome = DialogOutcome::Done;
  return result;
}

AddDeviceResult add_device(KeyOperations& ops, std::string_view name, std::string_view password,
                           std::span<const std::string> listedPasswords, bool autoScan) {
  AddDeviceResult result;
  if (firmware_too_old(ops, N_("设备的软件版本过低，请将软件版本升级到1.8后再尝试添加其它设备。"),
                       kOwnerAddDialog)) {
    result.outcome = DialogOutcome::FirmwareTooOld;
    return result;
  }
  if (device_records_full(ops.state())) {
    ops.tell(kRecordTableFullText, N_("注意!"), NoticeIcon::Warning, kOwnerAddDialog);
    return result;
  }
  name = name.substr(0, std::min(name.size(), kNameBoxLength));
  // A name is refused when it is empty, longer than 31 characters, or already used by another
  // record.
  const char* nameRefusal = name.empty()                           ? N_("请输入用户名.")
                            : name.size() > kMaxNameLength         ? N_("设备名称由1-31个字符组成.")
                            : find_device_by_name(ops.state(), name) != 0
                                ? N_("该用户名已经存在，请输入另外一个用户名.")
                                : nullptr;
  if (nameRefusal != nullptr) {
    ops.tell(nameRefusal, N_("注意!"), NoticeIcon::Warning, kOwnerAddDialog);
    return result;
  }
  password = password.substr(0, std::min(password.size(), kPasswordBoxLength));
  // The placeholder text counts as no password.
  if (password.empty() || password == kPasswordPlaceholder) {
    ops.tell(N_("请输入密码."), N_("注意!"), NoticeIcon::Warning, kOwnerAddDialog);
    return result;
  }
  if (!password_text_ok(password)) {
    ops.tell(N_("密码错误，请重新输入."), N_("输入错误"), NoticeIcon::Error, kOwnerAddDialog);
    return result;
  }
  // A password already among the listed ones is reported as already added, and nothing is sent.
  if (std::find(listedPasswords.begin(), listedPasswords.end(), password) != listedPasswords.end()) {
    ops.tell(N_("设备已成功添加到您的网络中。"), N_("注意!"), NoticeIcon::Warning, kOwnerAddDialog);
    return result;
  }

  DiscoveryState& s = ops.state();
  // addingDevice stays set after a successful add. Only the failure path below clears it.
  s.keepNameOnce = 1;
  s.addingDevice = 1;
  ops.host.adding_device_changed();
  ops.progress.open(ProgressDialog::AddDevice);
  Transport& t = ops.transport();
  KeyBuffer savedNmk{};
  bool nmkRead = false;
  if (ops.is_av()) {
    ops.progress.step(ops.notice(), ProgressDialog::AddDevice, 0);
    MacAddress localMac{};
    t.local_adapter_mac(localMac.data());
    ScanHold hold(ops.cycle);
    // The local NMK is saved on HomePlug AV only, so only there can a failed add be undone.
    nmkRead = read_local_nmk_checked(ops.d, localMac.data(), savedNmk) == NmkRead::Read;
  }
  const std::string nameText(name);
  std::string passwordText(password);
  result.outcome = DialogOutcome::Done;
  result.added = add_station(ops, kOwnerAddDialog, &nameText, passwordText, nullptr);
  if (result.added == 0) {
    s.addingDevice = 0;
    ops.host.adding_device_changed();
    // The key is restored only when it was read, followed by a one-second pause.
    if (nmkRead) {
      MacAddress source{};
      t.nic_source_mac(source.data());
      ScanHold hold(ops.cycle);
      set_local_key(ops, &source, savedNmk);
      t.delay_ms(kRestorePauseMs);
    }
    ops.progress.close();
    return result;
  }
  ops.host.save_state();
  // Without auto-scan, the main page is refreshed and a rescan started here.
  if (!autoScan) {
    ops.d.main_page().refresh_main_page(50);
    ops.host.rescan(kOwnerAddDialog);
  }
  // If the new name is now listed, the device list is emptied.
  if (find_device_by_name(s, nameText) != 0) ops.host.empty_device_list();
  ops.cycle.suspend_auto_scan(1);
  return result;
}

}  // namespace zv
