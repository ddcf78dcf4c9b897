#pragma once
// The add-device dialog ("添加设备") of the main page's "添加" button: a name and the device
// password printed on the new adapter, the progress line and the family's picture.
// "保存" runs the core's add_device; after a refused input the dialog stays, after a
// failed add it ends, and after a successful one it stays, its buttons disabled, until the
// main page's refresh has made the new device's record (or gave up) and ends it. The scan
// cycle is held while the dialog waits for input and given back when the add starts and
// on every way out.

#include <QDialog>

#include <optional>

#include "discovery/scan_cycle.h"
#include "ui/core_calls.h"
#include "ui/window_keys.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::ui {

class AddDeviceDialog final : public QDialog {
 public:
  // Holds the scan cycle; registers nothing with the main page until "保存".
  AddDeviceDialog(WindowKeys& keys, CoreCalls& calls, QWidget* owner);
  ~AddDeviceDialog() override;

  // Ends the dialog (always 0: the device list shows the outcome); the hold and the
  // progress line are given back and the main page forgets the dialog.
  void done(int result) override;
  // The add succeeded and the dialog waits for the main page.
  bool waiting() const { return waiting_; }

 protected:
  // Esc and the close box do nothing while the add runs or waits for the new station.
  void reject() override;

 private:
  void save();
  void enable_buttons(bool enabled);
  // The hold, the progress registration and the progress line given back.
  void release();

  WindowKeys& keys_;
  CoreCalls& calls_;
  QLineEdit* nameBox_ = nullptr;
  QLineEdit* passwordBox_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  std::optional<ScanHold> hold_;
  std::optional<ProgressLine> progressLine_;
  bool running_ = false;
  bool waiting_ = false;
  bool ended_ = false;
};

}  // namespace zv::ui
