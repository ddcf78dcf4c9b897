#pragma once
// The HomePlug AV firmware upgrade of the current NIC's local adapter, as the main page's
// upgrade button runs it: asking the adapter what it is, the pre-flight on the two files
// the user picked, the transfer on one worker thread, and after a confirmed transfer
// 20 s for the adapter, a factory reset and 6 s more.
//
// One AvUpgrade lives as long as the file dialog: it holds the scan cycle from its
// construction to its destruction and acts on the NIC that was current at construction.
// Every call but cancel() and running() comes from the thread that made it (the GUI
// thread); while the worker runs, that thread must not use the transport (the held cycle
// and this object see to the rest).
//
//   AvUpgrade upgrade(d, cycle);
//   if (!upgrade.start_av_upgrade()) return;             // message shown
//   ... file dialog; on OK:
//   if (!upgrade.prepare(nvmPath, pibPath)) return;       // message shown, nothing sent
//   ... "确定您选择了正确的升级文件。" OK/Cancel; on OK:
//   upgrade.start(onProgress, onFinished);                // progress dialog
//   ... Cancel (after the warning): upgrade.cancel() — false once it is too late
//   ... when onFinished has fired (queued to the GUI thread): upgrade.finish();

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "discovery/scan_cycle.h"
#include "maintenance/av_transfer.h"
#include "maintenance/av_upgrade_plan.h"

namespace zv {

// The fixed waits after a confirmed transfer: two of 10 s before the factory reset, and
// 6 s after it.
inline constexpr std::uint32_t kUpgradeSettleMs = 10000;
inline constexpr std::uint32_t kUpgradeResetPauseMs = 6000;

enum class AvUpgradeStage {
  Transferring,  // chunks go out; Cancel is possible
  Finishing,     // the final request is queued or sent: Cancel is refused from here on
  Settling,      // the 20 s after a confirmed transfer
  Restoring,     // the factory reset and the 6 s after it
};

// One report of the worker; plain values, copied to whoever listens.
struct AvUpgradeProgress {
  AvUpgradeStage stage = AvUpgradeStage::Transferring;
  AvTransferProgress transfer;  // frame k of n, bytes
  const char* text = nullptr;   // the progress dialog's line: "正在升级......" or
                                // "正在恢复出厂设置......"
};

enum class AvUpgradeResult { Succeeded, Failed, Cancelled };

struct AvUpgradeOutcome {
  AvUpgradeResult result = AvUpgradeResult::Failed;
  const char* failure = nullptr;  // the text shown for Failed
};

class AvUpgrade {
 public:
  using ProgressCallback = std::function<void(const AvUpgradeProgress&)>;

  AvUpgrade(Discovery& d, ScanCycle& cycle);
  // Waits for a running worker to end (asking it to stop while that is still allowed);
  // then the cycle is released.
  ~AvUpgrade();
  AvUpgrade(const AvUpgrade&) = delete;
  AvUpgrade& operator=(const AvUpgrade&) = delete;

  // start_av_upgrade: asks the adapter for its chip (GET_VERSION) and, unless it is of
  // the 2400 family, whether it has flash (READ_DEVICE_BLOCK); neither changes it. false
  // with the message shown: "此类设备无法进行升级。" ("Stop") when the NIC has no HomePlug
  // AV adapter, "数据错误" ("错误") when the request cannot be built,
  // "无法获取本地设备的软件类型。" ("提示信息") when the adapter does not say.
  bool start_av_upgrade();
  const AvAdapterFacts& adapter() const { return facts_; }

  // The file dialog's OK: an empty path shows "请选择PIB和NVM文件。" ("提示"); otherwise
  // the pre-flight (prepare_av_upgrade), whose failure text is shown ("错误"). Sends
  // nothing. Needs a successful start_av_upgrade first.
  bool prepare(const std::filesystem::path& nvm, const std::filesystem::path& pib);
  // What prepare read and will write; its frames and bytes size a progress bar.
  const AvUpgradePlan& plan() const { return plan_; }
  // What exactly prepare refused, for a log or the command line.
  const std::string& refusal_detail() const { return refusalDetail_; }

  // Starts the worker on the prepared plan. `onProgress` and then `onFinished` run on the
  // worker thread: they must only copy values or post them on (no widget, no transport).
  // false when nothing is prepared or a worker already ran.
  bool start(ProgressCallback onProgress, std::function<void()> onFinished = {});
  // Cancel: true when the worker stops before its next frame (nothing more is sent, no
  // final request follows); false once the final request is queued, or when no worker
  // runs. Callable from any thread.
  bool cancel();
  bool running() const { return running_.load(); }

  // Waits for the worker to end, shows the failure text of a failed upgrade ("错误",
  // owner the main page) and returns the outcome. Cancelled shows nothing. Without a
  // worker started: Failed, no text, nothing shown.
  AvUpgradeOutcome finish();

 private:
  class Control;
  void work(std::stop_token stop, ProgressCallback onProgress);
  void show(const char* text, const char* caption, NoticeIcon icon);

  Discovery& d_;
  ScanHold hold_;
  int nic_;
  AvAdapterFacts facts_;
  bool identified_ = false;
  AvUpgradePlan plan_;
  bool prepared_ = false;
  std::string refusalDetail_;

  std::mutex mutex_;          // guards finalQueued_ and stop_ between cancel() and the worker
  bool finalQueued_ = false;
  std::stop_source stop_;
  std::atomic<bool> running_{false};
  std::function<void()> onFinished_;
  AvUpgradeOutcome outcome_;  // written by the worker, read after it ended
  std::jthread worker_;       // last: joined before anything above goes
};

}  // namespace zv
