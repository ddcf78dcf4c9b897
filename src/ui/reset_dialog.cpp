/*
 * Shows the reset prompt and runs the factory reset synchronously inside confirm(). The running_
 * flag makes confirm() ignore a second press and reject() ignore Esc, the close box and "关闭" while
 * the reset runs.
 */
#include "ui/reset_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "maintenance/maintenance_texts.h"
#include "session/session.h"
#include "ui/dialog_support.h"
#include "ui/translated_text.h"

namespace zv::ui {

ResetDialog::ResetDialog(Session& session, QWidget* owner)
    : QDialog(owner), s_(session), reset_(session.discovery, session.cycle) {
  setObjectName("resetDialog");
  setWindowTitle(qtr(texts::kResetDialogCaption));
  text_ = new QLabel(qtr(texts::kResetPrompt), this);
  text_->setObjectName("resetText");
  text_->setMinimumWidth(320);
  confirmButton_ = make_button(qtr("确认"), "resetConfirmButton", this);
  confirmButton_->setDefault(true);
  closeButton_ = make_button(qtr("关闭"), "resetCloseButton", this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(button_row({confirmButton_, closeButton_}));

  connect(confirmButton_, &QPushButton::clicked, this, &ResetDialog::confirm);
  connect(closeButton_, &QPushButton::clicked, this, &ResetDialog::reject);
}

void ResetDialog::reject() {
  if (!running_) QDialog::reject();
}

void ResetDialog::confirm() {
  if (running_) return;
  running_ = true;
  // Both buttons are disabled before the wait starts, so the run gets no click. The reset's
  // progress texts replace the prompt in the label.
  confirmButton_->setEnabled(false);
  closeButton_->setEnabled(false);
  {
    // The wait cursor lives only in this scope, so it is taken back before the dialog closes.
    // outcome_ keeps what confirm returned.
    const WaitCursor busy(s_.notice());
    outcome_ = reset_.confirm([this](const char* text) { text_->setText(qtr(text)); });
  }
  running_ = false;
  accept();
}

}  // namespace zv::ui
