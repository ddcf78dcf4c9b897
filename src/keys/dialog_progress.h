#pragma once
// The progress lines of the add-device and device password dialogs. Each dialog counts
// its steps; the text of the step reached goes out through the user notice's
// show_progress, and only while that dialog is registered (open and waiting).

#include "base/user_notice.h"

namespace zv {

enum class ProgressDialog { None, AddDevice, DevicePassword };

class DialogProgress {
 public:
  // The dialog that receives the texts from now on (addDialog / passwordDialogWindow).
  void open(ProgressDialog dialog) { dialog_ = dialog; }
  void close() { dialog_ = ProgressDialog::None; }
  ProgressDialog registered() const { return dialog_; }

  // A step of `dialog`: 0 starts its count again, anything else adds one. The text of
  // the step reached is shown when `dialog` is the registered one.
  void step(UserNotice& notice, ProgressDialog dialog, int call);
  int steps(ProgressDialog dialog) const;

 private:
  ProgressDialog dialog_ = ProgressDialog::None;
  int addSteps_ = 0;
  int passwordSteps_ = 0;
};

// The text of step `n` of `dialog`'s progress line (UTF-8); empty for ProgressDialog::None.
const char* progress_text(ProgressDialog dialog, int n);

}  // namespace zv
