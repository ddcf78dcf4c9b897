#pragma once
// The factory reset dialog of the main page's "恢复出厂设置" button: a line of text, "确认"
// and "关闭". "确认" sends the reset to the local adapter of the NIC that was current when
// the dialog opened, shows the outcome and closes the dialog, about 7 s later; meanwhile
// the GUI thread waits with the event pump running, so the dialog keeps painting but takes
// no input and cannot be closed. The scan cycle is held while the dialog is open.

#include <QDialog>

#include "maintenance/factory_reset.h"

class QLabel;
class QPushButton;

namespace zv {
class Session;
}

namespace zv::ui {

class ResetDialog final : public QDialog {
 public:
  ResetDialog(Session& session, QWidget* owner);

  // 1 when the adapter confirmed the reset, 0 when it did not, -1 when "确认" was not
  // pressed.
  int outcome() const { return outcome_; }

 protected:
  // Esc and the close box do nothing while the reset runs.
  void reject() override;

 private:
  void confirm();

  Session& s_;
  FactoryReset reset_;
  QLabel* text_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  bool running_ = false;
  int outcome_ = -1;
};

}  // namespace zv::ui
