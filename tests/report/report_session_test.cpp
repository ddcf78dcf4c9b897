// The report and the about page on a running system: simulated adapters, the virtual
// clock and a hand-ticked scan cycle. Each NIC's adapter shows its own firmware; the
// about page's switch stops and restarts the timed scans for this run only; the
// diagnostics page holds the cycle while it is shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "discovery/scan_timer.h"
#include "report/about_page.h"
#include "report/diagnostics_page.h"
#include "session/main_page_core.h"
#include "session/session.h"
#include "session/session_fixture.h"
#include "sim/simulated_environment.h"
#include "state/device_list_seam.h"
#include "state/known_devices.h"
#include "support/text_file.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// parse_mac is dereferenced directly, so only well-formed MAC literals may be passed.
sim::AdapterConfig adapter(sim::Family family, const char* mac, const char* version) {
  sim::AdapterConfig a = sim::default_adapter(family, *parse_mac(mac));
  a.versionText = version;
  return a;
}

sim::NicConfig nic(const char* name, const char* mac, std::optional<sim::AdapterConfig> local) {
  sim::NicConfig config;
  config.name = name;
  config.mac = *parse_mac(mac);
  config.local = std::move(local);
  return config;
}

// Builds a Session over the simulated backend and virtual clock with a manually ticked timer, so
// scan cycles advance only when a test ticks them.
class ReportSession : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("zv-report-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "program");
  }
  void open(const sim::Scenario& scenario) {
    env = std::make_unique<sim::SimulatedEnvironment>(scenario);
    reopen();
  }
  // A new start of the program on the same network.
  void reopen() {
    // The page is built from *session, so it is dropped before the session it uses.
    page.reset();
    session.reset();
    session = std::make_unique<Session>(env->backend, env->clock, notice, timer, layout,
                                        SessionSetup{folder / "program", folder / "data"});
    session->discovery.trace = nullptr;
    page = std::make_unique<MainPageCore>(*session, view);
  }
  // Ticks on the period for as long as `cycles` scan cycles take; returns the full scans.
  int run_cycles_time(int cycles) {
    const int before = page->full_scans();
    // Two timer units plus four ticks per cycle; with a timerUnit of 10, one cycle is 24 ticks.
    // The loop stops early once the timer is no longer running.
    const long ticks = cycles * (2L * session->cycle.timerUnit + 4);
    for (long i = 0; i < ticks && timer.running(); ++i) {
      // The virtual clock moves by one period before each tick, so time-based steps see the time
      // pass.
      env->clock.sleep_us(session->cycle.period_ms() * 1000ull);
      timer.tick();
    }
    return page->full_scans() - before;
  }
  // An empty HostFacts, clock time 0 and a fixed build date keep the report rows the same from run
  // to run.
  DiagnosticsReport report() const {
    return build_diagnostics_report(report_sources(*session),
                                    ReportSetting{HostFacts{}, ReportClock{0, utc_time}, "Sep 19 2011", false});
  }
  static bool has_row(const DiagnosticsReport& r, const std::string& row) {
    return std::find(r.technical.begin(), r.technical.end(), row) != r.technical.end();
  }

  fs::path folder;
  RecordingNotice notice;
  ManualTimer timer;
  StoredListLayout layout;
  test::RecordingPageView view;
  std::unique_ptr<sim::SimulatedEnvironment> env;
  std::unique_ptr<Session> session;
  std::unique_ptr<MainPageCore> page;
};

// The second adapter's configured version starts "QA-2400" but its row is expected to read
// "QB-2400". Only chipCode 4 differs, so this checks that the shown version follows the adapter's
// own chip code and not the first NIC's.
TEST_F(ReportSession, EachNicShowsTheFirmwareOfItsOwnAvAdapter) {
  sim::AdapterConfig second = adapter(sim::Family::HomePlugAv, "00:B0:52:0B:00:01", "QA-2400-MAC-SECOND");
  second.chipCode = 4;
  open(sim::Scenario{"", 1,
                     {nic("sim0", "02:5A:56:00:00:01",
                          adapter(sim::Family::HomePlugAv, "00:B0:52:0A:00:01", "QA-1000-MAC-FIRST")),
                      nic("sim1", "02:5A:56:00:00:02", second)}});
  page->start();
  const DiagnosticsReport r = report();
  EXPECT_TRUE(has_row(r, "   版本: QA-1000-MAC-FIRST ")) << r.text;
  EXPECT_TRUE(has_row(r, "   版本: QB-2400-MAC-SECOND ")) << r.text;
}

TEST_F(ReportSession, EachNicShowsTheTextsOfItsOwnTurboAdapter) {
  sim::AdapterConfig first = adapter(sim::Family::Turbo, "02:48:50:0D:00:01", "PLT-TURBO-FW  1.8.0");
  first.manufacturer = "Maker A";
  first.model = "Model A";
  sim::AdapterConfig second = adapter(sim::Family::Turbo, "02:48:50:0E:00:01", "PLT-TURBO-FW  1.6.1");
  second.manufacturer = "Maker B";
  second.model = "Model B";
  open(sim::Scenario{"", 1, {nic("sim0", "02:5A:56:00:00:01", first), nic("sim1", "02:5A:56:00:00:02", second)}});
  session->prefs.diagnosticsLevel = 2;
  page->start();
  const DiagnosticsReport r = report();
  EXPECT_TRUE(has_row(r, "   生产商: Maker A, 机型: Model A.")) << r.text;
  EXPECT_TRUE(has_row(r, "   生产商: Maker B, 机型: Model B.")) << r.text;
  bool first_version = false, second_version = false;
  for (const std::string& row : r.technical) {
    // The text before the firmware in parentheses varies, so version rows are matched by their
    // start and end only.
    first_version = first_version || (row.starts_with("   版本: ") && row.ends_with("( PLT-TURBO-FW  1.8.0 )"));
    second_version = second_version || (row.starts_with("   版本: ") && row.ends_with("( PLT-TURBO-FW  1.6.1 )"));
  }
  EXPECT_TRUE(first_version && second_version) << r.text;
}

// The stored file turns automatic scanning on; each switch afterwards changes only the in-memory
// prefs and the cycle.
TEST_F(ReportSession, AutoScanSwitchHoldsTheCycleForThisRunOnly) {
  PrefsRecord stored = default_preferences();
  stored.autoScan = 1;
  const auto bytes = encode_preferences(stored);
  { std::ofstream(folder / "program" / kPrefsFileName, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
  open(sim::load_scenario_file(test::scenario_file("av-home")));
  page->start();
  ASSERT_TRUE(auto_scan_on(session->prefs));
  ASSERT_EQ(run_cycles_time(1), 1);

  EXPECT_STREQ(toggle_auto_scan(session->prefs, session->cycle), " 自动扫描已关闭 ");
  EXPECT_FALSE(auto_scan_on(session->prefs));
  // Three cycles' worth of ticks yield no full scan while the switch is off.
  EXPECT_EQ(run_cycles_time(3), 0);
  EXPECT_EQ(main_page_texts(*session, 7).status, " 自动扫描已关闭 ");

  EXPECT_STREQ(toggle_auto_scan(session->prefs, session->cycle), " 自动扫描已开启 ");
  EXPECT_EQ(run_cycles_time(1), 1);
  EXPECT_STREQ(set_auto_scan(session->prefs, session->cycle, false), " 自动扫描已关闭 ");

  // Nothing was written: the next start reads the file again.
  EXPECT_EQ(test::read_text_file(folder / "program" / kPrefsFileName), std::string(bytes.begin(), bytes.end()));
  reopen();
  // The stored setting returns after reopening, which shows the switch lasted for that run only.
  EXPECT_TRUE(auto_scan_on(session->prefs));
}

TEST_F(ReportSession, AboutTexts) {
  open(sim::load_scenario_file(test::scenario_file("no-adapter")));
  const AboutTexts texts = about_texts(session->prefs, "Jun  5 2012");
  EXPECT_EQ(texts.caption, "ZV350 应用软件");
  // "Jun  5 2012" becomes 120605: the last two digits of the year, month 06, and the day with its
  // leading space turned into 0.
  EXPECT_EQ(texts.versionText, "v1.0    发布日期:  120605");
  EXPECT_EQ(texts.webAddress, "https://zv350.example.org/");
  EXPECT_FALSE(texts.noticeText.empty());
}

TEST_F(ReportSession, DiagnosticsPageHoldsTheCycleWhileShown) {
  open(sim::load_scenario_file(test::scenario_file("av-home")));
  session->prefs.autoScan = 1;
  page->start();
  ASSERT_EQ(run_cycles_time(1), 1);
  {
    DiagnosticsPage diagnostics(*session, HostFacts{}, "Sep 19 2011");
    const DiagnosticsReport& shown = diagnostics.activate(ReportClock{0, utc_time});
    EXPECT_EQ(shown.history.size(), 3u);
    // A second activate does not add a hold, so the single deactivate below is enough to let scans
    // resume.
    diagnostics.activate(ReportClock{0, utc_time});  // shown again: still one hold
    EXPECT_TRUE(diagnostics.active());
    EXPECT_EQ(run_cycles_time(2), 0);
    diagnostics.deactivate();
    EXPECT_EQ(run_cycles_time(1), 1);
    diagnostics.activate(ReportClock{0, utc_time});
  }  // a page destroyed while shown gives the cycle back
  EXPECT_EQ(run_cycles_time(1), 1);

  // With automatic scanning off, leaving the page keeps it off.
  set_auto_scan(session->prefs, session->cycle, false);
  DiagnosticsPage diagnostics(*session, HostFacts{}, "Sep 19 2011");
  diagnostics.activate(ReportClock{0, utc_time});
  diagnostics.deactivate();
  EXPECT_EQ(run_cycles_time(2), 0);
}

// Rows are looked up by MAC. Before the deletion the selected device :03 is at row 1. After :02 is
// deleted and the page refreshed, :03 moves to row 0 and :02 gives -1.
TEST_F(ReportSession, HistorySelectionIsFoundByMacAfterARefresh) {
  open(sim::load_scenario_file(test::scenario_file("av-home")));
  page->start();
  run_cycles_time(1);
  DiagnosticsPage diagnostics(*session, HostFacts{}, "Sep 19 2011");
  diagnostics.activate(ReportClock{0, utc_time});
  const MacAddress selected = *parse_mac("00:B0:52:0A:00:03");
  ASSERT_EQ(diagnostics.history_row_of(selected), 1);
  delete_device_record(session->stateContext, find_device_by_mac_text(session->records(), "00:B0:52:0A:00:02"));
  diagnostics.refresh(ReportClock{0, utc_time});
  EXPECT_EQ(diagnostics.history_row_of(selected), 0);
  EXPECT_EQ(diagnostics.history_row_of(*parse_mac("00:B0:52:0A:00:02")), -1);
  // With true as the second argument the produced text doesn't contain the full MAC of the
  // selected device.
  EXPECT_EQ(diagnostics.text(ReportClock{0, utc_time}, true).find("00:B0:52:0A:00:03"), std::string::npos);
}

}  // namespace
}  // namespace zv
