/*
 * Test fixture that runs a Session and its MainPageCore on a simulated environment loaded from a
 * scenario file. The environment has a virtual clock and an in-memory backend. Before each test
 * gets a fresh data folder. RecordingPageView only counts view calls and keeps the last texts
 * shown. run_cycles drives everything by advancing the virtual clock and ticking the manual timer.
 */
#pragma once
// A Session with the main page's logic on a simulated network (virtual clock, in-memory
// backend), a recording page view and a fresh data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "discovery/scan_timer.h"
#include "session/main_page_core.h"
#include "session/session.h"
#include "sim/simulated_environment.h"
#include "state/device_list_seam.h"

namespace zv::test {

class RecordingPageView final : public MainPageView {
 public:
  void show_device_rows() override { ++rowsShown; }
  void show_texts(const MainPageTexts& shown) override { texts = shown; }
  void fill_local_list() override { ++localFills; }
  void clear_local_list() override {}
  int selected_local_nic() const override { return selectedNic; }
  void end_add_dialog() override { ++addDialogEnded; }
  void advance_add_progress() override {}
  void enable_upgrade_button(bool) override {}
  void enable_reset_button(bool) override {}

  int rowsShown = 0, localFills = 0, addDialogEnded = 0;
  int selectedNic = -1;
  MainPageTexts texts;
};

// Scenarios are read from ZV_SOURCE_DIR when it is set, otherwise relative to the current folder.
inline std::filesystem::path scenario_file(const std::string& name) {
  const char* source = std::getenv("ZV_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "sim" / "scenarios" / (name + ".json");
}

class SessionTest : public ::testing::Test {
 protected:
  void open(const std::string& scenarioName) {
    env = std::make_unique<sim::SimulatedEnvironment>(sim::load_scenario_file(scenario_file(scenarioName)));
    // The folder is named after the current test and emptied, so tests never see each other's
    // saved files.
    data = std::filesystem::path(testing::TempDir()) /
           ("zv-session-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    session = std::make_unique<Session>(env->backend, env->clock, notice, timer, layout,
                                        SessionSetup{std::filesystem::path(), data, wallClock});
    page = std::make_unique<MainPageCore>(*session, view);
  }
  // Ticks on the period's deadlines until `cycles` more full scans refreshed the page.
  void run_cycles(int cycles) {
    const int target = page->full_scans() + cycles;
    // Stops once enough full scans are counted, when the timer stops, or after 10000 ticks, so a
    // scan that never completes cannot hang the test.
    for (int ticks = 0; page->full_scans() < target && timer.running() && ticks < 10000; ++ticks) {
      // Sleeps one scan period on the virtual clock, converted from milliseconds to microseconds,
      // before each tick.
      env->clock.sleep_us(session->cycle.period_ms() * 1000ull);
      timer.tick();
    }
  }

  RecordingNotice notice;
  ManualTimer timer;
  WallClock* wallClock = nullptr;  // null: the system clock
  StoredListLayout layout;
  RecordingPageView view;
  std::filesystem::path data;
  std::unique_ptr<sim::SimulatedEnvironment> env;
  std::unique_ptr<Session> session;
  std::unique_ptr<MainPageCore> page;
};

}  // namespace zv::test
