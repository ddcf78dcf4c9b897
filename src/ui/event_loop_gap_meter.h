#pragma once
// The longest time the GUI thread's event loop did not turn: a timer that should fire every
// kProbeMs, and the longest time between two of its firings. Inside nested loops (modal
// dialogs, the event pump in the core's waits) it fires as well, so it measures what the
// user sees: how long the window could not paint.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace zv::ui {

class EventLoopGapMeter final : public QObject {
 public:
  static constexpr int kProbeMs = 2;
  EventLoopGapMeter();
  // Starts a new measuring span; returns the longest gap of the span that ends (ms).
  double restart();
  double longest_ms() const { return longestMs_; }

 private:
  QTimer probe_;
  QElapsedTimer sinceLast_;
  double longestMs_ = 0;
};

}  // namespace zv::ui
