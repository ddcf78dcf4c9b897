#include "keys/dialog_progress.h"

#include <algorithm>
#include <iterator>

namespace zv {

namespace {

// Steps 0..4; later steps show the last text.
constexpr const char* kAddDeviceTexts[] = {
    "本操作将花费70秒左右的时间，请耐心等待...", "设备正在重启...", "正在添加设备...",
    "正在添加设备...", "完成"};
constexpr const char* kPasswordTexts[] = {
    "本操作将花费一些时间，请耐心等待...", "运行中...", "运行中...", "完成", "完成"};

}  // namespace

const char* progress_text(ProgressDialog dialog, int n) {
  const auto pick = [n](const auto& table) {
    const auto last = static_cast<int>(std::size(table)) - 1;
    return table[std::clamp(n, 0, last)];
  };
  switch (dialog) {
    case ProgressDialog::AddDevice: return pick(kAddDeviceTexts);
    case ProgressDialog::DevicePassword: return pick(kPasswordTexts);
    case ProgressDialog::None: break;
  }
  return "";
}

int DialogProgress::steps(ProgressDialog dialog) const {
  return dialog == ProgressDialog::AddDevice ? addSteps_
         : dialog == ProgressDialog::DevicePassword ? passwordSteps_
                                                     : 0;
}

void DialogProgress::step(UserNotice& notice, ProgressDialog dialog, int call) {
  if (dialog == ProgressDialog::None) return;
  int& count = dialog == ProgressDialog::AddDevice ? addSteps_ : passwordSteps_;
  count = call == 0 ? 0 : count + 1;
  if (dialog == dialog_) notice.show_progress(progress_text(dialog, count));
}

}  // namespace zv
