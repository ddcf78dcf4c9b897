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

#include <fstream>

#include "gui_support/road_window.h"
#include "maintenance/pib_test_block.h"
#include "support/firmware_images.h"

namespace {

using zv::bench::in_dialog;
using zv::bench::press;

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kMiB = 1u << 20;

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The window on a scenario's simulated adapters, its first scan done.
class Window : public zv::bench::RoadWindow {
 public:
  Window(const char* scenario, const std::filesystem::path& data)
      : RoadWindow(scenario, data, [](zv::ui::GuiSystem& gui) { return gui.main_page().started(); }) {}

  // Presses the main page's `button` and judges the road by what the local adapter got.
  void measure(const char* road, const char* button, const std::function<bool(zv::sim::WriteRecord&)>& done) {
    RoadWindow::measure(road, gui().main_page(), button, [this, &done] { return done(local_writes()); });
  }

 private:
  zv::sim::WriteRecord& local_writes() {
    const zv::sim::NicConfig& nic = env().network->segment(0).config();
    return env().network->find(nic.local->mac)->writes();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const zv::bench::GapRun run(argc, argv, "gui_maintenance_gaps");
  const std::filesystem::path& folder = run.folder();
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

  if (run.wanted("reset") || run.wanted("av")) {
    Window av("av-home", folder / "av");
    if (run.wanted("reset")) {
      in_dialog("resetDialog", [](QWidget& dialog) { press(dialog, "resetConfirmButton"); });
      av.measure("reset", "resetButton", [](zv::sim::WriteRecord& w) { return w.restoreDefaults == 1; });
    }
    if (run.wanted("av")) {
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
  if (run.wanted("turbo")) {
    Window turbo("turbo-network", folder / "turbo");
    in_dialog("turboDialog", [&](QWidget& dialog) {
      dialog.findChild<QLineEdit*>("imagePathEdit")->setText(QString::fromStdString(image.string()));
      dialog.findChild<QLineEdit*>("configPathEdit")->setText(QString::fromStdString(config.string()));
      press(dialog, "turboOkButton");
    });
    turbo.measure("turbo-upgrade", "upgradeButton",
                  [](zv::sim::WriteRecord& w) { return w.loaderModules[0x100].size() == kMiB && w.hardwareResets == 1; });
  }
  return 0;
}
