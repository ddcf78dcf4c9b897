/*
 * Runs the upgrade in four calls from the GUI thread: start_av_upgrade fills facts_ from the NIC
 * records and the probes, prepare turns the two files into plan_, start launches a jthread running
 * work, and finish joins it. Control is what the transfer sees: it reads the stop token, records
 * the last progress, and, under mutex_, sets finalQueued_ when the final request is allowed.
 * cancel checks that flag under the same lock.
 */
#include "maintenance/av_upgrade.h"

#include "discovery/chip_table.h"
#include "maintenance/factory_reset.h"
#include "maintenance/maintenance_texts.h"

namespace zv {

// Steers the transfer from the worker thread: cancel is honoured before every frame and
// refused from the moment the final request is let through.
class AvUpgrade::Control final : public AvTransferControl {
 public:
  Control(AvUpgrade& owner, std::stop_token stop, const ProgressCallback& report)
      : owner_(owner), stop_(std::move(stop)), report_(report) {}

  bool may_send(bool final) override {
    bool cancelled = false;
    {
      // The stop check and the finalQueued_ flag share cancel's lock. A cancel therefore either
      // lands before the final request is let through or is refused; it never requests a stop once
      // the commit may have begun.
      const std::lock_guard lock(owner_.mutex_);
      cancelled = stop_.stop_requested();
      if (!cancelled && final) owner_.finalQueued_ = true;
    }
    if (!cancelled && final) {
      // From here every report carries Finishing. One goes out at once with the last confirmed
      // numbers, before the final frame is sent.
      stage_ = AvUpgradeStage::Finishing;
      if (report_) report_({stage_, last_, texts::kUpgrading});
    }
    return !cancelled;
  }
  bool stop_requested() override { return stop_.stop_requested(); }
  void progress(const AvTransferProgress& progress) override {
    last_ = progress;
    if (report_) report_({stage_, progress, texts::kUpgrading});
  }
  const AvTransferProgress& last() const { return last_; }

 private:
  AvUpgrade& owner_;
  std::stop_token stop_;
  const ProgressCallback& report_;
  AvTransferProgress last_;
  AvUpgradeStage stage_ = AvUpgradeStage::Transferring;
};

AvUpgrade::AvUpgrade(Discovery& d, ScanCycle& cycle)
    : d_(d), hold_(cycle), nic_(d.transport.currentNic) {}

AvUpgrade::~AvUpgrade() {
  // cancel may be refused once the final request is queued. In that case the destructor waits for
  // the whole upgrade, including the settle and reset waits.
  if (worker_.joinable()) {
    cancel();
    worker_.join();
  }
}

void AvUpgrade::show(const char* text, const char* caption, NoticeIcon icon) {
  d_.transport.notice().show(Notice{text, caption, icon, NoticeButtons::Ok, kMainPageOwner});
}

bool AvUpgrade::start_av_upgrade() {
  if (worker_.joinable()) return false;  // the worker owns the transport now
  Transport& t = d_.transport;
  identified_ = false;
  facts_ = AvAdapterFacts{};
  facts_.nic = nic_;
  if (nic_ >= 0 && nic_ < kMaxNics) {
    facts_.nicMac = t.captureSlots[nic_].mac;
    facts_.adapterMac = t.nicRecords[nic_].localMac;
    facts_.adapterKind = t.nicRecords[nic_].adapterKind;
  }
  // facts_ keeps its default addresses when nic_ is out of range; av is then false, so nothing is
  // sent.
  const bool av = nic_ >= 0 && nic_ < t.nicCount && nic_ < kMaxNics &&
                  t.nicRecords[nic_].present != 0 &&
                  (facts_.adapterKind == kAdapterAvFirstFamily || facts_.adapterKind == kAdapterAv2400);
  if (!av) {
    show(texts::kCannotUpgrade, texts::kStopCaption, NoticeIcon::Information);
    return false;
  }
  // A failed chip probe skips the flash probe, and its result alone picks the message below.
  ProbeResult asked = ask_chip_code(t, d_.vendor, nic_, facts_.adapterMac, facts_.chipCode);
  if (asked == ProbeResult::Answered) {
    const ChipRow* chip = chip_for_code(facts_.chipCode);
    facts_.chipName = chip != nullptr ? chip->chipName : "";
    // The 2400 family keeps its firmware in flash; it is not asked.
    if (facts_.adapterKind == kAdapterAv2400)
      facts_.hasFlash = true;
    else
      asked = probe_flash(t, d_.vendor, nic_, facts_.adapterMac, facts_.hasFlash);
  }
  if (asked == ProbeResult::NotBuilt) {
    show(texts::kDataError, texts::kErrorCaption, NoticeIcon::Error);
    return false;
  }
  if (asked != ProbeResult::Answered) {
    show(texts::kNoSoftwareType, texts::kInformationCaption, NoticeIcon::Information);
    return false;
  }
  identified_ = true;
  return true;
}

bool AvUpgrade::prepare(const std::filesystem::path& nvm, const std::filesystem::path& pib) {
  if (running() || worker_.joinable()) return false;
  prepared_ = false;
  refusalDetail_.clear();
  if (nvm.empty() || pib.empty()) {
    show(texts::kChooseBothFiles, texts::kPromptCaption, NoticeIcon::Error);
    return false;
  }
  if (!identified_) return false;
  const PreflightOutcome outcome = prepare_av_upgrade(facts_, nvm, pib, plan_);
  if (!outcome.ok) {
    refusalDetail_ = outcome.detail;
    show(outcome.failure, texts::kErrorCaption, NoticeIcon::Error);
    return false;
  }
  prepared_ = true;
  return true;
}

bool AvUpgrade::start(ProgressCallback onProgress, std::function<void()> onFinished) {
  if (!prepared_ || worker_.joinable()) return false;
  onFinished_ = std::move(onFinished);
  {
    // The worker's own stop source is made here, not taken from the jthread: a report may
    // reach cancel() before the jthread object is assigned.
    const std::lock_guard lock(mutex_);
    stop_ = std::stop_source();
  }
  // Set before the thread starts, so running() and cancel() see the upgrade as running from the
  // moment start returns.
  running_.store(true);
  worker_ = std::jthread([this, stop = stop_.get_token(), report = std::move(onProgress)] {
    work(stop, report);
  });
  return true;
}

bool AvUpgrade::cancel() {
  const std::lock_guard lock(mutex_);
  if (!running() || finalQueued_) return false;
  stop_.request_stop();
  return true;
}

void AvUpgrade::work(std::stop_token stop, ProgressCallback onProgress) {
  Transport& t = d_.transport;
  Control control(*this, std::move(stop), onProgress);
  const AvTransferResult transferred = run_av_upgrade(t, d_.vendor, plan_, control);
  if (transferred == AvTransferResult::Done) {
    // These waits and the reset follow the final confirmation and cannot be cancelled, since
    // cancel is refused once finalQueued_ is set.
    if (onProgress) onProgress({AvUpgradeStage::Settling, control.last(), texts::kUpgrading});
    t.delay_ms(kUpgradeSettleMs);
    t.delay_ms(kUpgradeSettleMs);
    if (onProgress) onProgress({AvUpgradeStage::Restoring, control.last(), texts::kResetRunning});
    send_restore_defaults(t, nic_);
    t.delay_ms(kUpgradeResetPauseMs);
    outcome_ = {AvUpgradeResult::Succeeded, nullptr};
  } else if (transferred == AvTransferResult::Cancelled) {
    outcome_ = {AvUpgradeResult::Cancelled, nullptr};
  } else {
    outcome_ = {AvUpgradeResult::Failed, texts::kUpgradeFailed};
  }
  // Cleared before onFinished_, so a listener that checks running() when notified sees the worker
  // as done. finish must still join.
  running_.store(false);
  if (onFinished_) onFinished_();
}

AvUpgradeOutcome AvUpgrade::finish() {
  // After a join the thread is no longer joinable, so a second finish returns the stored outcome
  // without showing the message again.
  if (!worker_.joinable()) return outcome_;
  worker_.join();
  if (outcome_.result == AvUpgradeResult::Failed)
    show(outcome_.failure, texts::kErrorCaption, NoticeIcon::Error);
  return outcome_;
}

}  // namespace zv
