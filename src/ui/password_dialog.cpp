/*
 * Implements the set-password dialog. take_selected_device must succeed before exec: it takes the
 * scan hold and loads the selected row's MAC. check_password converts the typed text to CP936 and
 * runs the core's password entry with both buttons disabled. On Done it rereads the records and
 * reselects the row by MAC. done releases the hold and the progress line on every exit. Each entry
 * into the core runs inside a CoreCall.
 */
#include "ui/password_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "keys/device_dialogs.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session/session.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"
#include "ui/dialog_support.h"
#include "ui/main_page.h"
#include "ui/membership_dialog_parts.h"
#include "ui/qt_user_notice.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

constexpr int kMacColumn = 1;
constexpr int kNameColumn = 0;

}  // namespace

PasswordDialog::PasswordDialog(WindowKeys& keys, CoreCalls& calls, QWidget* owner)
    : QDialog(owner), keys_(keys), calls_(calls) {
  setObjectName("passwordDialog");
  setWindowTitle(qtr("设置密码"));
  deviceText_ = new QLabel(this);
  deviceText_->setObjectName("deviceText");
  passwordBox_ = new QLineEdit(this);
  passwordBox_->setObjectName("passwordBox");
  okButton_ = make_button(qtr("确定"), "okButton", this);
  okButton_->setDefault(true);
  cancelButton_ = make_button(qtr("取消"), "cancelButton", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(qtr("设备名称:"), this), 0, 0);
  grid->addWidget(deviceText_, 0, 1);
  grid->addWidget(new QLabel(qtr("密码:"), this), 1, 0);
  grid->addWidget(passwordBox_, 1, 1);
  grid->setColumnStretch(1, 1);
  progress_ = add_picture_and_progress(*grid, 2, keys_.session(), "progressText", this);
  grid->addLayout(button_row({okButton_, cancelButton_}), grid->rowCount(), 0, 1, 2);
  setMinimumWidth(380);

  own_notices(keys_.window(), kOwnerPasswordDialog, this);
  // This needs progress_, so it can only follow add_picture_and_progress.
  progressLine_.emplace(keys_.window(), progress_);
  connect(okButton_, &QPushButton::clicked, this, &PasswordDialog::check_password);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { done(0); });
}

PasswordDialog::~PasswordDialog() = default;

bool PasswordDialog::take_selected_device() {
  CoreCall call(calls_);
  Session& s = keys_.session();
  // Every false return below resets this hold itself, because a dialog that is never shown never
  // reaches done.
  hold_.emplace(s.cycle);
  DeviceList& list = keys_.page().device_list();
  std::string macText;
  std::string name;
  const bool selected = list.selected_row_text(kMacColumn, macText) != 0;
  // A row without a record (the record table was full) has nothing to keep a password in.
  const int record = selected ? find_device_by_mac_text(s.records(), macText) : 0;
  if (record == 0) {
    // A selected row with no record is blamed on the full record table when the table is full.
    // Otherwise, including when nothing is selected, the user is asked to select a device.
    const char* why = selected && device_records_full(s.records()) ? kRecordTableFullText : kSelectDeviceText;
    keys_.ops().tell(why, N_("注意!"), NoticeIcon::Warning, kMainPageWindow);
    hold_.reset();
    return false;
  }
  list.selected_row_text(kNameColumn, name);
  // Records are numbered from 1, so record 1 is deviceRecords[0]. A value of 0 means not found and
  // has already returned above.
  const DeviceRecord& r = s.records().deviceRecords[static_cast<std::size_t>(record - 1)];
  // Only the MAC is kept. check_password finds the record again by it rather than holding this
  // index or a reference.
  mac_ = r.mac;
  deviceText_->setText(QString::fromStdString(name + "  (" + macText + ")"));
  passwordBox_->setText(QString::fromStdString(cp936_to_utf8(password_box_text(r))));
  passwordBox_->selectAll();
  passwordBox_->setFocus();
  return true;
}

void PasswordDialog::check_password() {
  if (running_) return;
  CoreCall call(calls_);
  Session& s = keys_.session();
  const std::optional<std::string> typed = utf8_to_cp936_strict(passwordBox_->text().toStdString());
  const int record = find_device_by_mac(s.records(), mac_.data());
  // Text that CP936 cannot encode gives no value. It is reported as a wrong password, and the
  // dialog stays open without reaching the core.
  if (!typed) {
    keys_.ops().tell(N_("密码错误，请重新输入."), N_("输入错误"), NoticeIcon::Error, kOwnerPasswordDialog);
    return;
  }
  // While running_ is set, a second OK click and reject both do nothing.
  running_ = true;
  okButton_->setEnabled(false);
  cancelButton_->setEnabled(false);
  const PasswordEntryResult result = enter_device_password(keys_.ops(), record, *typed);
  running_ = false;
  okButton_->setEnabled(true);
  cancelButton_->setEnabled(true);
  if (result.outcome == DialogOutcome::Refused) return;
  if (result.outcome == DialogOutcome::Done) {
    // The check may have rescanned: the row is found again by the MAC and shows the
    // record's new password text.
    keys_.page().core().reread_device_records();
    DeviceList& list = keys_.page().device_list();
    if (const int row = list.find_device_row(mac_); row >= 0) list.selectRow(row);
  }
  // Any outcome other than Done or Refused also closes the dialog, with result 0.
  done(result.outcome == DialogOutcome::Done ? 1 : 0);
}

void PasswordDialog::reject() {
  if (!running_) done(0);
}

void PasswordDialog::done(int result) {
  // These are released before QDialog::done, so OK, Cancel, Esc and the close box, which goes
  // through reject, all end the hold and the progress line.
  hold_.reset();
  progressLine_.reset();
  QDialog::done(result);
}

}  // namespace zv::ui
