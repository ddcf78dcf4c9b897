// The window shows the core's device rows: it asks the stations nothing the core alone
// would not, and lists the same devices.

#include <QTest>

#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "session/main_page_core.h"

namespace zv::ui {
namespace {

// Counts the frames sent on "sim0" that carry EtherType 0x88E1 at bytes 12–13 and read 0xA000 as a
// little-endian value at bytes 15–16. The 17-byte minimum keeps byte 16 inside the frame.
std::size_t get_version_frames(sim::SimulatedEnvironment& env) {
  std::size_t count = 0;
  for (const auto& frame : env.backend.sent("sim0"))
    if (frame.size() >= 17 && frame[12] == 0x88 && frame[13] == 0xE1 && (frame[15] | frame[16] << 8) == 0xA000) ++count;
  return count;
}

// Ticks on the period's deadlines until `cycles` more full scans refreshed `page`.
void run_cycles(VirtualClock& clock, ManualTimer& timer, Session& session, MainPageCore& page, int cycles) {
  // The target is set relative to the scans already done, so `cycles` always means that many more
  // full scans, even after the window's own start-up scans.
  const int target = page.full_scans() + cycles;
  // The loop also stops if the timer stops or after 10000 ticks, so a page that never finishes a
  // scan ends the loop instead of hanging the test.
  for (int ticks = 0; page.full_scans() < target && timer.running() && ticks < 10000; ++ticks) {
    // Advancing the clock by one whole period (milliseconds times 1000 gives microseconds) puts
    // the timer's deadline in the past before each tick fires it.
    clock.sleep_us(session.cycle.period_ms() * 1000ull);
    timer.tick();
  }
}

// A view that ignores every callback and reports no selected local adapter (-1), so the core can
// run without any widgets.
class NoView final : public MainPageView {
 public:
  void show_device_rows() override {}
  void show_texts(const MainPageTexts&) override {}
  void fill_local_list() override {}
  void clear_local_list() override {}
  int selected_local_nic() const override { return -1; }
  void end_add_dialog() override {}
  void advance_add_progress() override {}
  void enable_upgrade_button(bool) override {}
  void enable_reset_button(bool) override {}
};

// Sorted, so the comparison checks which devices are listed and ignores the order the rows were
// found in.
QStringList macs(const std::vector<DeviceRow>& rows) {
  QStringList texts;
  for (const DeviceRow& row : rows) texts << QString::fromStdString(format_mac(row.mac));
  texts.sort();
  return texts;
}

TEST(WindowRows, TheWindowAsksWhatTheCoreAloneAsksAndListsTheSame) {
  test::GuiOnSim window("av-home");
  window.start();
  run_cycles(window.env().clock, window.timer, window.session(), window.page().core(), 3);

  // The headless session loads the same scenario and uses the window's program path, but gets a
  // fresh scratch data folder, so both sides start from the same devices.
  sim::SimulatedEnvironment env(sim::load_scenario_file(test::scenario_path("av-home")));
  test::ScratchFolder data;
  RecordingNotice notice;
  ManualTimer timer;
  StoredListLayout layout;
  NoView view;
  Session headless(env.backend, env.clock, notice, timer, layout, SessionSetup{window.program.path, data.path});
  MainPageCore page(headless, view);
  page.start();
  page.activate();
  run_cycles(env.clock, timer, headless, page, 3);

  // Equal counts mean the window sent the stations no more version requests and probes than the
  // core sent on its own.
  EXPECT_EQ(get_version_frames(window.env()), get_version_frames(env));
  EXPECT_EQ(window.page().core().rows().probes_sent(), page.rows().probes_sent());
  EXPECT_EQ(macs(window.page().core().rows().rows()), macs(page.rows().rows()));
  // The window's list shows two rows for the av-home scenario.
  EXPECT_EQ(window.list().rowCount(), 2);
  ::testing::Test::RecordProperty("windowGetVersionFrames", static_cast<int>(get_version_frames(window.env())));
  ::testing::Test::RecordProperty("coreGetVersionFrames", static_cast<int>(get_version_frames(env)));
  ::testing::Test::RecordProperty("windowProbeWaitMs", static_cast<int>(window.page().core().rows().probe_wait_ms()));
  ::testing::Test::RecordProperty("coreProbeWaitMs", static_cast<int>(page.rows().probe_wait_ms()));
}

}  // namespace
}  // namespace zv::ui
