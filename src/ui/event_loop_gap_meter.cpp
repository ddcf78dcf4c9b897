/*
 * Each firing of the probe timer measures the time since the previous firing, converts nanoseconds
 * to milliseconds and keeps the largest; restart hands back that maximum and starts a new span.
 */
#include "ui/event_loop_gap_meter.h"

namespace zv::ui {

EventLoopGapMeter::EventLoopGapMeter() {
  probe_.setTimerType(Qt::PreciseTimer);
  probe_.setInterval(kProbeMs);
  QObject::connect(&probe_, &QTimer::timeout, this, [this] {
    const double gap = static_cast<double>(sinceLast_.nsecsElapsed()) / 1e6;
    if (gap > longestMs_) longestMs_ = gap;
    sinceLast_.restart();
  });
  sinceLast_.start();
  probe_.start();
}

double EventLoopGapMeter::restart() {
  const double longest = longestMs_;
  longestMs_ = 0;
  sinceLast_.restart();
  return longest;
}

}  // namespace zv::ui
