#pragma once
// Measurements of the running window, for `zv350 --measure`: times from process start to
// the first paint and to filled lists, the longest gap between two turns of the event
// loop, and the resident memory. Printed as "name value" lines on standard output.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace zv::ui {

// Milliseconds since the process started (from its start time in /proc).
double ms_since_process_start();
// Resident memory of this process in KiB (0 when unknown).
long resident_kib();

// A timer that should fire every kProbeMs: the longest time between two firings is the
// longest the event loop did not turn.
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
