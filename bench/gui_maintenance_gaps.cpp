// The longest time the window's event loop does not turn while the maintenance roads run,
// as a user would see them: the real window (message boxes, the scan tick on its QTimer,
// the event pump) on the simulator paced with real time, as `zv350 --simulate` runs.
// Each road is driven through its dialogs, message boxes answered with their first button:
//   reset          the factory reset dialog (GUI thread, 6 s + 1 s of fixed waits)
//   av-upgrade     a 1 MiB .NVM and a 15,560-byte .PIB (the transfer on its worker,
//                  then 20 s + 6 s of fixed waits)
//   turbo-upgrade  a 1 MiB .IMG and a 960-byte .CFG (GUI thread)
// Prints "<road>-longest-gap-ms", "<road>-seconds" and "<road>-done" (the adapter got it).
// Usage: QT_QPA_PLATFORM=offscreen gui_maintenance_gaps [reset|av|turbo ...]

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "maintenance/pib_test_block.h"
#include "sim/simulated_environment.h"
#include "support/firmware_images.h"
#include "ui/event_loop_gap_meter.h"
#include "ui/gui_system.h"
#include "ui/window_driver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kMiB = 1u << 20;
constexpr int kGiveUpMs = 120000;

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void give_up(const char* what) {
  std::fprintf(stderr, "gui_maintenance_gaps: %s never showed\n", what);
  std::exit(1);
}

// Runs `act` in the dialog `name` once it shows.
void in_dialog(const char* name, std::function<void(QWidget&)> act) {
  zv::test::when_shown(QString::fromLatin1(name), std::move(act), kGiveUpMs, [name] { give_up(name); });
}

void press(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

// The window on a scenario's simulated adapters, in real time, its first scan done.
class Window {
 public:
  Window(const char* scenario, const std::filesystem::path& data)
      : env_(zv::sim::load_scenario_file(std::string(ZV_SOURCE_DIR "/sim/scenarios/") + scenario + ".json")) {
    std::filesystem::create_directories(data);
    env_.clock.pace_with_real_time();
    env_.backend.keep_sent_frames(false);  // as zv350 --simulate runs
    gui_ = std::make_unique<zv::ui::GuiSystem>(
        env_.backend, env_.clock, zv::ui::GuiSetup{zv::SessionSetup{ZV_BINARY_DIR "/app/zv350", data}});
    gui_->qt_notice().beforeShow = [](QMessageBox& box) {
      QTimer::singleShot(0, &box, [&box] { box.defaultButton()->click(); });
    };
    gui_->show();
    while (!gui_->main_page().started()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  // Presses the page's `button`, which returns when the road has ended, and prints how
  // long the event loop stood still meanwhile and whether the road did its work.
  void measure(const char* road, const char* button, const std::function<bool(zv::sim::WriteRecord&)>& done) {
    meter_.restart();
    QElapsedTimer took;
    took.start();
    gui_->main_page().findChild<QPushButton*>(button)->click();
    const double longest = meter_.restart();
    std::printf("%s-longest-gap-ms %.1f\n%s-seconds %.1f\n%s-done %s\n", road, longest, road,
                static_cast<double>(took.elapsed()) / 1000.0, road, done(local_writes()) ? "yes" : "NO");
    std::fflush(stdout);
  }

 private:
  zv::sim::WriteRecord& local_writes() {
    const zv::sim::NicConfig& nic = env_.network->segment(0).config();
    return env_.network->find(nic.local->mac)->writes();
  }

  zv::sim::SimulatedEnvironment env_;
  std::unique_ptr<zv::ui::GuiSystem> gui_;
  zv::ui::EventLoopGapMeter meter_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::set<std::string> roads;
  for (int i = 1; i < argc; ++i) roads.insert(argv[i]);
  const auto wanted = [&roads](const char* road) { return roads.empty() || roads.count(road) != 0; };

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zv-gaps-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path nvm = folder / "firmware.NVM", pib = folder / "block.PIB";
  const std::filesystem::path image = folder / "firmware.IMG", config = folder / "firmware.CFG";
  // Two images of 1 MiB together with their headers.
  const std::uint32_t half = static_cast<std::uint32_t>(kMiB / 2 - 44);
  write_file(nvm, zv::test::image_file({{0x01000000, half, 0x11, 0x22}, {0x01100000, half, 0x33, 0x44}}));
  write_file(pib, zv::test::make_valid_pib());
  Bytes imageBytes(kMiB), configBytes(960);
  for (std::size_t i = 0; i < imageBytes.size(); ++i) imageBytes[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
  for (std::size_t i = 0; i < configBytes.size(); ++i) configBytes[i] = static_cast<std::uint8_t>(i * 5 + 1);
  write_file(image, imageBytes);
  write_file(config, configBytes);

  if (wanted("reset") || wanted("av")) {
    Window av("av-home", folder / "av");
    if (wanted("reset")) {
      in_dialog("resetDialog", [](QWidget& dialog) { press(dialog, "resetConfirmButton"); });
      av.measure("reset", "resetButton", [](zv::sim::WriteRecord& w) { return w.restoreDefaults == 1; });
    }
    if (wanted("av")) {
      in_dialog("avFilesDialog", [&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("pibPathEdit")->setText(QString::fromStdString(pib.string()));
        dialog.findChild<QLineEdit*>("nvmPathEdit")->setText(QString::fromStdString(nvm.string()));
        press(dialog, "avFilesOkButton");
      });
      av.measure("av-upgrade", "upgradeButton", [](zv::sim::WriteRecord& w) {
        return w.modules[1].size() == kMiB && w.modules[2].size() == 15560 && !w.commits.empty();
      });
    }
  }
  if (wanted("turbo")) {
    Window turbo("turbo-network", folder / "turbo");
    in_dialog("turboDialog", [&](QWidget& dialog) {
      dialog.findChild<QLineEdit*>("imagePathEdit")->setText(QString::fromStdString(image.string()));
      dialog.findChild<QLineEdit*>("configPathEdit")->setText(QString::fromStdString(config.string()));
      press(dialog, "turboOkButton");
    });
    turbo.measure("turbo-upgrade", "upgradeButton",
                  [](zv::sim::WriteRecord& w) { return w.loaderModules[0x100].size() == kMiB && w.hardwareResets == 1; });
  }
  std::filesystem::remove_all(folder);
  return 0;
}
