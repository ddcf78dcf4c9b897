#pragma once
// Measurements of the running window, for `zv350 --measure`: times from process start to
// the first paint and to filled lists, the longest gap between two turns of the event
// loop, and the resident memory. Printed as "name value" lines on standard output.

#include "ui/event_loop_gap_meter.h"

namespace zv::ui {

// Milliseconds since the process started (from its start time in /proc).
double ms_since_process_start();
// Resident memory of this process in KiB (0 when unknown).
long resident_kib();

}  // namespace zv::ui
