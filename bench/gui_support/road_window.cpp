/*
 * Sets up and drives the window-gap benchmarks: GapRun reads the requested roads from the command
 * line and owns a per-process scratch folder, and it sets the program name that give_up prints.
 * The free helpers find a named child widget to click or fill, and in_dialog waits for a named
 * dialog, exiting the program if it has not shown within three minutes. RoadWindow builds the GUI
 * on a loaded scenario, has every message box answered with its default button, and runs the event
 * loop until the caller's ready check holds. measure then times one button press with the gap
 * meter.
 */
#include "gui_support/road_window.h"

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "ui/window_driver.h"

namespace zv::bench {
namespace {

// 180,000 ms, which is three minutes. It bounds both the dialog waits and the ready loop in the
// RoadWindow constructor.
constexpr int kGiveUpMs = 180000;
// Holds a default name until a GapRun replaces it. give_up reads this name.
const char* g_program = "gui bench";

}  // namespace

GapRun::GapRun(int argc, char** argv, const char* program) : program_(program) {
  g_program = program;
  for (int i = 1; i < argc; ++i) roads_.insert(argv[i]);
  // The name is the program name plus the process id, so runs at the same time get separate
  // folders.
  folder_ = std::filesystem::temp_directory_path() / (std::string(program) + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder_);
}

GapRun::~GapRun() {
  std::error_code ignored;
  // This overload reports failure through the error_code instead of throwing, so the destructor
  // cannot throw.
  std::filesystem::remove_all(folder_, ignored);
}

void give_up(const char* what) {
  std::fprintf(stderr, "%s: %s never showed\n", g_program, what);
  std::exit(1);
}

void in_dialog(const char* name, std::function<void(QWidget&)> act) {
  test::when_shown(QString::fromLatin1(name), std::move(act), kGiveUpMs, [name] { give_up(name); });
}

void press(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

void type(QWidget& window, const char* box, const char* text) {
  window.findChild<QLineEdit*>(box)->setText(QString::fromUtf8(text));
}

RoadWindow::RoadWindow(const char* scenario, const std::filesystem::path& data,
                       const std::function<bool(ui::GuiSystem&)>& ready)
    : env_(sim::load_scenario_file(std::string(ZV_SOURCE_DIR "/sim/scenarios/") + scenario + ".json")) {
  std::filesystem::create_directories(data);
  env_.clock.pace_with_real_time();
  env_.backend.keep_sent_frames(false);  // as zv350 --simulate runs
  gui_ = std::make_unique<ui::GuiSystem>(env_.backend, env_.clock,
                                         ui::GuiSetup{SessionSetup{ZV_BINARY_DIR "/app/zv350", data}});
  gui_->qt_notice().beforeShow = [](QMessageBox& box) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(box.windowTitle()), qPrintable(box.text()));
    // The click is posted for after the box has started its own loop. Because the box is the
    // context object, the call is dropped if the box is gone first.
    QTimer::singleShot(0, &box, [&box] { box.defaultButton()->click(); });
  };
  gui_->show();
  QElapsedTimer waited;
  waited.start();
  // ready is checked once per pass. Each pass waits up to 50 ms for events, and the program exits
  // once more than kGiveUpMs has passed.
  while (!ready(*gui_)) {
    if (waited.elapsed() > kGiveUpMs) give_up("the device list");
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
}

void RoadWindow::measure(const char* road, QWidget& page, const char* button, const std::function<bool()>& done) {
  // Restarting here drops any gap recorded before the press, so the next restart reports only the
  // road.
  meter_.restart();
  QElapsedTimer took;
  took.start();
  press(page, button);
  // press returns only after the road has ended, so this gap and `took` both cover the whole road.
  const double longest = meter_.restart();
  std::printf("%s-longest-gap-ms %.1f\n%s-seconds %.1f\n%s-done %s\n", road, longest, road,
              static_cast<double>(took.elapsed()) / 1000.0, road, done() ? "yes" : "NO");
  std::fflush(stdout);
}

}  // namespace zv::bench
