#pragma once
// The scan cycle's periodic tick on the GUI thread's event loop. A tick that falls due
// while the window is inside another call into the core (CoreCalls busy) is skipped; a
// tick runs as a core call itself. A callback may stop its own timer or start others.

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "discovery/scan_timer.h"
#include "ui/core_calls.h"

namespace zv::ui {

class QtPeriodicTimer final : public PeriodicTimer {
 public:
  explicit QtPeriodicTimer(CoreCalls& calls) : calls_(calls) {}
  ~QtPeriodicTimer() override;

  TimerId start(std::uint32_t periodMs, std::function<void()> callback) override;
  void stop(TimerId id) override;

  bool running(TimerId id) const { return timers_.count(id) != 0; }
  // Ticks skipped because another core call was running.
  int skippedTicks() const { return skipped_; }

 private:
  CoreCalls& calls_;
  std::map<TimerId, std::unique_ptr<QTimer>> timers_;
  // Stopped timers, disconnected and kept for reuse: a callback may stop its own timer,
  // which must not be deleted under it.
  std::vector<std::unique_ptr<QTimer>> spare_;
  TimerId nextId_ = 1;
  int skipped_ = 0;
};

}  // namespace zv::ui
