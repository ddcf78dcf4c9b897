#pragma once
// The device password dialog ("设置密码") of the main page's "输入密码" button: the device
// of the selected row, its password box (the record's password without a status marker),
// the progress line and the family's picture. OK checks the password with the core's
// enter_device_password and writes the outcome into the record and the row's password
// column; the dialog stays open after a refused input. The scan cycle is held while the
// dialog is open and given back on every way out.

#include <QDialog>

#include <optional>

#include "base/mac.h"
#include "discovery/scan_cycle.h"
#include "ui/core_calls.h"
#include "ui/window_keys.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::ui {

class PasswordDialog final : public QDialog {
 public:
  PasswordDialog(WindowKeys& keys, CoreCalls& calls, QWidget* owner);
  ~PasswordDialog() override;

  // The initialisation: holds the scan cycle and takes the device of the device list's
  // selected row. False when no row is selected or the row has no device record (said
  // with "请选中一个设备."; the hold is given back): the dialog is not to be shown.
  bool take_selected_device();

  // Ends the dialog (1 after a check was made, 0 otherwise) and gives the hold back.
  void done(int result) override;

 protected:
  // Esc and the close box do nothing while the check runs.
  void reject() override;

 private:
  void check_password();

  WindowKeys& keys_;
  CoreCalls& calls_;
  QLabel* deviceText_ = nullptr;
  QLineEdit* passwordBox_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  std::optional<ScanHold> hold_;
  std::optional<ProgressLine> progressLine_;
  MacAddress mac_{};
  bool running_ = false;
};

}  // namespace zv::ui
