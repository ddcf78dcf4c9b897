/*
 * Builds and drives the add-device dialog. The constructor takes the scan-cycle hold and the
 * progress line. save() gives the hold up, runs the core's add_device inside a CoreCall and then
 * decides whether to close, re-arm or wait. While waiting, either the main page ends the dialog
 * through done(), or the single-shot timer calls wait_over(). done() and the destructor both reach
 * release(), so giving back the hold, the progress registration and the progress line is written
 * once.
 */
#include "ui/add_device_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "keys/device_dialogs.h"
#include "session/session.h"
#include "state/cp936_text.h"
#include "ui/dialog_support.h"
#include "ui/main_page.h"
#include "ui/membership_dialog_parts.h"
#include "ui/qt_user_notice.h"
#include "ui/translated_text.h"

namespace zv::ui {

AddDeviceDialog::AddDeviceDialog(WindowKeys& keys, CoreCalls& calls, QWidget* owner,
                                 std::chrono::milliseconds waitBound)
    : QDialog(owner), keys_(keys), calls_(calls) {
  setObjectName("addDeviceDialog");
  setWindowTitle(qtr("添加设备"));
  // The hints are no values: an untouched box is empty.
  nameBox_ = new QLineEdit(this);
  nameBox_->setObjectName("nameBox");
  nameBox_->setPlaceholderText(qtr(kNameHint));
  passwordBox_ = new QLineEdit(this);
  passwordBox_->setObjectName("passwordBox");
  passwordBox_->setPlaceholderText(QString::fromLatin1(kPasswordPlaceholder.data(),
                                                       static_cast<qsizetype>(kPasswordPlaceholder.size())));
  waitTimer_ = new QTimer(this);
  waitTimer_->setSingleShot(true);
  waitTimer_->setInterval(waitBound);
  connect(waitTimer_, &QTimer::timeout, this, &AddDeviceDialog::wait_over);
  saveButton_ = make_button(qtr("保存"), "saveButton", this);
  saveButton_->setDefault(true);
  cancelButton_ = make_button(qtr("取消"), "cancelButton", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(qtr("设备名称:"), this), 0, 0);
  grid->addWidget(nameBox_, 0, 1);
  grid->addWidget(new QLabel(qtr("密码:"), this), 1, 0);
  grid->addWidget(passwordBox_, 1, 1);
  grid->setColumnStretch(1, 1);
  progress_ = add_picture_and_progress(*grid, 2, keys_.session(), "progressText", this);
  grid->addLayout(button_row({saveButton_, cancelButton_}), grid->rowCount(), 0, 1, 2);
  setMinimumWidth(380);

  nameBox_->setFocus();
  own_notices(keys_.window(), kOwnerAddDialog, this);
  progressLine_.emplace(keys_.window(), progress_);
  // Taken after the widgets and the progress line exist; until save() releases it, scan ticks stay
  // held while the user types.
  hold_.emplace(keys_.session().cycle);
  connect(saveButton_, &QPushButton::clicked, this, &AddDeviceDialog::save);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { done(0); });
  // The refreshes that wait for the new station move the progress line on.
  connect(&keys_.page(), &MainPage::addProgressStep, this, [this] {
    keys_.ops().progress.step(keys_.ops().notice(), ProgressDialog::AddDevice, 1);
  });
}

AddDeviceDialog::~AddDeviceDialog() { release(); }

// Can run twice (done() then the destructor): resetting an empty optional does nothing, and the
// progress box is closed only while it is still registered to AddDevice, so another dialog's
// progress is never closed here.
void AddDeviceDialog::release() {
  hold_.reset();
  if (keys_.ops().progress.registered() == ProgressDialog::AddDevice) keys_.ops().progress.close();
  progressLine_.reset();
}

void AddDeviceDialog::enable_buttons(bool enabled) {
  saveButton_->setEnabled(enabled);
  cancelButton_->setEnabled(enabled);
}

void AddDeviceDialog::save() {
  // add_device waits with the event loop running, so a second click, or a click after done(), must
  // not start a second add.
  if (running_ || waiting_ || ended_) return;
  // Held for the whole method so that scan ticks falling due during the add are skipped.
  CoreCall call(calls_);
  KeyOperations& ops = keys_.ops();
  // An empty result, whatever the text's fault, keeps the dialog open with its hold still taken.
  const std::optional<std::string> name = utf8_to_cp936_strict(nameBox_->text().toStdString());
  if (!name) {
    ops.tell(N_("设备名称由1-31个字符组成."), N_("注意!"), NoticeIcon::Warning, kOwnerAddDialog);
    return;
  }
  const std::optional<std::string> password = utf8_to_cp936_strict(passwordBox_->text().toStdString());
  if (!password) {
    ops.tell(N_("密码错误，请重新输入."), N_("输入错误"), NoticeIcon::Error, kOwnerAddDialog);
    return;
  }
  Session& s = keys_.session();
  MainPage& page = keys_.page();
  // The add holds the cycle itself and switches it on when it succeeds.
  hold_.reset();
  // Registered before the add so that a refresh inside it can end the dialog; ended_ then reports
  // that.
  page.set_add_dialog(this);
  running_ = true;
  enable_buttons(false);
  const AddDeviceResult result =
      add_device(ops, *name, *password, page.device_list().rowPasswordTexts(), s.prefs.autoScan != 0);
  running_ = false;
  if (ended_) return;  // a refresh inside the add already found the new station
  switch (result.outcome) {
    case DialogOutcome::Refused:
      page.set_add_dialog(nullptr);
      // Refused input: the page forgets the dialog, the hold is taken again and the buttons come
      // back so the user can correct and retry.
      hold_.emplace(s.cycle);
      enable_buttons(true);
      return;
    case DialogOutcome::Done:
      // Only exactly one added device starts the wait, with the buttons still disabled; any other
      // count, or a firmware refusal, closes the dialog.
      if (result.added == 1) {
        waiting_ = true;
        waitTimer_->start();
        return;
      }
      break;
    case DialogOutcome::FirmwareTooOld:
      break;
  }
  done(0);
}

void AddDeviceDialog::wait_over() {
  // A late timer after done(), or a stray call, changes nothing.
  if (!waiting_ || ended_) return;
  waiting_ = false;
  {
    CoreCall call(calls_);
    Session& s = keys_.session();
    // Lowered only if the add is still marked, so a refresh that already cleared it is not undone;
    // the status texts are then redrawn inside the same CoreCall.
    if (s.records().addingDevice != 0) {
      s.records().addingDevice = 0;
      s.page.addWaitCount = 0;
      keys_.page().core().update_status_texts();
    }
  }
  if (keys_.ops().progress.registered() == ProgressDialog::AddDevice) keys_.ops().progress.close();
  progress_->setText(qtr(kAddWaitOverText));
  // Only Cancel returns; Save stays disabled. Because waiting_ is now false, Esc works again.
  cancelButton_->setEnabled(true);
  cancelButton_->setFocus();
}

void AddDeviceDialog::reject() {
  // While an add runs or waits, Esc and the close box are ignored; afterwards they close with 0.
  if (!running_ && !waiting_) done(0);
}

void AddDeviceDialog::done(int result) {
  // Set before anything else so that save() returning from its add, and a pending wait_over(),
  // both see the dialog as ended.
  ended_ = true;
  waiting_ = false;
  // Stopped so that wait_over() cannot fire after the dialog has ended.
  waitTimer_->stop();
  release();
  keys_.page().set_add_dialog(nullptr);
  QDialog::done(result);
}

}  // namespace zv::ui
