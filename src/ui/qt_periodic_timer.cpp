#include "ui/qt_periodic_timer.h"

namespace zv::ui {

QtPeriodicTimer::~QtPeriodicTimer() {
  for (auto& [id, timer] : timers_) timer->stop();
}

TimerId QtPeriodicTimer::start(std::uint32_t periodMs, std::function<void()> callback) {
  const TimerId id = nextId_++;
  std::unique_ptr<QTimer> timer;
  if (spare_.empty()) {
    timer = std::make_unique<QTimer>();
  } else {
    timer = std::move(spare_.back());
    spare_.pop_back();
  }
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(static_cast<int>(periodMs));
  QObject::connect(timer.get(), &QTimer::timeout, [this, callback = std::move(callback)] {
    if (calls_.busy()) {
      ++skipped_;
      return;
    }
    CoreCall call(calls_);
    callback();
  });
  timer->start();
  timers_.emplace(id, std::move(timer));
  return id;
}

void QtPeriodicTimer::stop(TimerId id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->stop();
  // Disconnecting is safe while the callback runs (the connection keeps it alive until it
  // returns); the timer itself waits for reuse.
  QObject::disconnect(found->second.get(), &QTimer::timeout, nullptr, nullptr);
  spare_.push_back(std::move(found->second));
  timers_.erase(found);
}

}  // namespace zv::ui
