/*
 * Maps a dialog's step count to its progress text and keeps one step counter per dialog. step
 * resets or advances the counter of the dialog it is given, and shows the text only while that
 * dialog is the one registered through open.
 */
#include "keys/dialog_progress.h"

#include <algorithm>
#include <iterator>

#include "language/translation.h"

namespace zv {

namespace {

// Steps 0..4; later steps show the last text.
constexpr const char* kAddDeviceTexts[] = {
    N_("本操作将花费70秒左右的时间，请耐心等待..."), N_("设备正在重启..."), N_("正在添加设备..."),
    N_("正在添加设备..."), N_("完成")};
constexpr const char* kPasswordTexts[] = {
    N_("本操作将花费一些时间，请耐心等待..."), N_("运行中..."), N_("运行中..."), N_("完成"), N_("完成")};

}  // namespace

const char* progress_text(ProgressDialog dialog, int n) {
  const auto pick = [n](const auto& table) {
    // std::clamp keeps any count in range: a negative count shows the first text and any count
    // past the end shows the last, so add-device step 7 shows the fifth text.
    const auto last = static_cast<int>(std::size(table)) - 1;
    return table[std::clamp(n, 0, last)];
  };
  switch (dialog) {
    case ProgressDialog::AddDevice: return pick(kAddDeviceTexts);
    case ProgressDialog::DevicePassword: return pick(kPasswordTexts);
    case ProgressDialog::None: break;
  }
  // Reached only for ProgressDialog::None.
  return "";
}

int DialogProgress::steps(ProgressDialog dialog) const {
  return dialog == ProgressDialog::AddDevice ? addSteps_
         : dialog == ProgressDialog::DevicePassword ? passwordSteps_
                                                     : 0;
}

void DialogProgress::step(UserNotice& notice, ProgressDialog dialog, int call) {
  if (dialog == ProgressDialog::None) return;
  // None has already returned, so any dialog other than AddDevice uses the password counter.
  int& count = dialog == ProgressDialog::AddDevice ? addSteps_ : passwordSteps_;
  // A dialog's counter moves even while it is not registered, so the next text it shows is the one
  // for the step actually reached.
  count = call == 0 ? 0 : count + 1;
  if (dialog == dialog_) notice.show_progress(progress_text(dialog, count));
}

}  // namespace zv
