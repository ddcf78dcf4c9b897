#pragma once
// What the window-gap benchmarks share: the real window on a scenario's simulated
// adapters paced with real time (as `zv350 --simulate` runs), message boxes answered with
// their default button, and the measure of one road: the longest time the event loop stood
// still while the road ran, how long it took and whether the adapters hold its outcome.

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "sim/simulated_environment.h"
#include "ui/event_loop_gap_meter.h"
#include "ui/gui_system.h"

namespace zv::bench {

// The program's command line and scratch folder: the roads asked for (all when none is
// named) and a folder of its own, removed at the end.
class GapRun {
 public:
  GapRun(int argc, char** argv, const char* program);
  ~GapRun();
  bool wanted(const char* road) const { return roads_.empty() || roads_.count(road) != 0; }
  const std::filesystem::path& folder() const { return folder_; }
  const char* program() const { return program_; }

 private:
  const char* program_;
  std::set<std::string> roads_;
  std::filesystem::path folder_;
};

// Ends the program with "<program>: <what> never showed".
[[noreturn]] void give_up(const char* what);

// Runs `act` in the dialog `name` once it shows.
void in_dialog(const char* name, std::function<void(QWidget&)> act);
void press(QWidget& window, const char* button);
void type(QWidget& window, const char* box, const char* text);

class RoadWindow {
 public:
  // Shows the window on sim/scenarios/<scenario>.json with its data in `data`; returns
  // once `ready` holds (checked while the event loop runs).
  RoadWindow(const char* scenario, const std::filesystem::path& data, const std::function<bool(ui::GuiSystem&)>& ready);

  ui::GuiSystem& gui() { return *gui_; }
  sim::SimulatedEnvironment& env() { return env_; }

  // Presses `button` of `page`, which returns when the road has ended, and prints
  // "<road>-longest-gap-ms", "<road>-seconds" and "<road>-done" (yes when `done` holds).
  void measure(const char* road, QWidget& page, const char* button, const std::function<bool()>& done);

 private:
  sim::SimulatedEnvironment env_;
  std::unique_ptr<ui::GuiSystem> gui_;
  ui::EventLoopGapMeter meter_;
};

}  // namespace zv::bench
