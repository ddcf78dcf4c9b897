#pragma once
// The add-device dialog ("添加设备") of the main page's "添加" button: a name and the device
// password printed on the new adapter, the progress line and the family's picture.
// "保存" runs the core's add_device; after a refused input the dialog stays, after a
// failed add it ends, and after a successful one it stays, its buttons disabled, until the
// main page's refresh has made the new device's record (or gave up) and ends it, or until
// a wait of its own runs out (no refresh may ever come: the rescan found no adapter); then
// it says so and its Cancel (and Esc) closes it. The scan cycle is held while the dialog
// waits for input and given back when the add starts and on every way out.

#include <QDialog>

#include <chrono>
#include <optional>

#include "discovery/scan_cycle.h"
#include "language/translation.h"
#include "ui/core_calls.h"
#include "ui/window_keys.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zv::ui {

// How long the dialog waits for the main page to list the device it added.
inline constexpr std::chrono::milliseconds kAddWaitBound{60000};
// What it says when that wait ran out.
inline constexpr const char* kAddWaitOverText =
    N_("新设备已加入网络，但没有在设备列表中出现。请点击“取消”关闭本窗口，稍后点击“扫描”。");

class AddDeviceDialog final : public QDialog {
 public:
  // Holds the scan cycle; registers nothing with the main page until "保存". `waitBound`:
  // how long it waits for the added device to be listed.
  AddDeviceDialog(WindowKeys& keys, CoreCalls& calls, QWidget* owner,
                  std::chrono::milliseconds waitBound = kAddWaitBound);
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
  // The wait for the new device ran out: addingDevice lowered, Cancel enabled, told.
  void wait_over();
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
  QTimer* waitTimer_ = nullptr;
  std::optional<ScanHold> hold_;
  std::optional<ProgressLine> progressLine_;
  bool running_ = false;
  bool waiting_ = false;
  bool ended_ = false;
};

}  // namespace zv::ui
