// The longest time the window's event loop does not turn while the network-key roads run,
// as a user would see them: the real window (message boxes, the scan tick on its QTimer,
// the event pump) on the simulator paced with real time, as `zv350 --simulate` runs.
// Each road is driven through its page or dialog, message boxes answered with their
// default button:
//   add        the add-device dialog on "av-add-device": a HomePlug AV adapter brought in
//              by its device password (15 s of fixed waits and its parameter-block reads),
//              until the main page's refresh has listed it and ended the dialog
//   set-all    then "设置所有设备" with a new name: the local adapter and the added one
//   password   the device password dialog on "hp10-network" with the password typed in
//              lower case without dashes (the HomePlug 1.0 road tries its variants)
// Prints "<road>-longest-gap-ms", "<road>-seconds" and "<road>-done" (the adapters took it).
// Usage: QT_QPA_PLATFORM=offscreen gui_key_road_gaps [add|set-all|password ...]

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "discovery/device_records.h"
#include "security/key_derivation.h"
#include "sim/simulated_environment.h"
#include "ui/event_loop_gap_meter.h"
#include "ui/gui_system.h"
#include "ui/private_network_page.h"
#include "ui/window_driver.h"

namespace {

constexpr int kGiveUpMs = 180000;
const zv::MacAddress kNewAdapter{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x09};
const zv::MacAddress kMember{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x02};
const zv::MacAddress kHp10Station{0x02, 0x48, 0x50, 0x0C, 0x00, 0x02};

[[noreturn]] void give_up(const char* what) {
  std::fprintf(stderr, "gui_key_road_gaps: %s never showed\n", what);
  std::exit(1);
}

// Runs `act` in the dialog `name` once it shows.
void in_dialog(const char* name, std::function<void(QWidget&)> act) {
  zv::test::when_shown(QString::fromLatin1(name), std::move(act), kGiveUpMs, [name] { give_up(name); });
}

void type(QWidget& window, const char* box, const char* text) {
  window.findChild<QLineEdit*>(box)->setText(QString::fromUtf8(text));
}
void press(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

// The window on a scenario's simulated adapters, in real time, with the station `listed`
// in its device list and in the device records.
class Window {
 public:
  Window(const char* scenario, const std::filesystem::path& data, const zv::MacAddress& listed)
      : env_(zv::sim::load_scenario_file(std::string(ZV_SOURCE_DIR "/sim/scenarios/") + scenario + ".json")) {
    std::filesystem::create_directories(data);
    env_.clock.pace_with_real_time();
    env_.backend.keep_sent_frames(false);  // as zv350 --simulate runs
    gui_ = std::make_unique<zv::ui::GuiSystem>(
        env_.backend, env_.clock, zv::ui::GuiSetup{zv::SessionSetup{ZV_BINARY_DIR "/app/zv350", data}});
    gui_->qt_notice().beforeShow = [](QMessageBox& box) {
      std::fprintf(stderr, "[%s] %s\n", qPrintable(box.windowTitle()), qPrintable(box.text()));
      QTimer::singleShot(0, &box, [&box] { box.defaultButton()->click(); });
    };
    gui_->show();
    QElapsedTimer waited;
    waited.start();
    while (gui_->main_page().device_list().find_device_row(listed) < 0 ||
           zv::find_device_by_mac(gui_->session().records(), listed.data()) == 0) {
      if (waited.elapsed() > kGiveUpMs) give_up("the device list");
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }

  zv::ui::GuiSystem& gui() { return *gui_; }

  // Presses `button` of `page`, which returns when the road has ended, and prints how long
  // the event loop stood still meanwhile and whether the road did its work.
  void measure(const char* road, QWidget& page, const char* button, const std::function<bool()>& done) {
    meter_.restart();
    QElapsedTimer took;
    took.start();
    press(page, button);
    const double longest = meter_.restart();
    std::printf("%s-longest-gap-ms %.1f\n%s-seconds %.1f\n%s-done %s\n", road, longest, road,
                static_cast<double>(took.elapsed()) / 1000.0, road, done() ? "yes" : "NO");
    std::fflush(stdout);
  }

  // True when every adapter of `macs` holds `key`.
  bool hold_key(std::initializer_list<zv::MacAddress> macs, const zv::sim::Key& key) {
    for (const zv::MacAddress& mac : macs) {
      const zv::sim::SimulatedAdapter* adapter = env_.network->find(mac);
      if (adapter == nullptr || adapter->network_key() != key) return false;
    }
    return true;
  }
  zv::sim::Key key_of(const zv::MacAddress& mac) { return env_.network->find(mac)->network_key(); }
  zv::MacAddress local_mac() { return env_.network->segment(0).config().local->mac; }

 private:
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

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zv-key-gaps-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);

  if (wanted("add") || wanted("set-all")) {
    Window av("av-add-device", folder / "av", kMember);
    zv::ui::MainPage& page = av.gui().main_page();
    in_dialog("addDeviceDialog", [](QWidget& dialog) {
      type(dialog, "nameBox", "Kitchen");
      type(dialog, "passwordBox", "NEWA-DAPT-ERPA-SS09");
      press(dialog, "saveButton");
    });
    av.measure("add", page, "addButton", [&] {
      return av.hold_key({kNewAdapter}, zv::derive_nmk("MyHome2026")) && zv::find_device_by_mac(av.gui().session().records(), kNewAdapter.data()) != 0;
    });
    if (wanted("set-all")) {
      zv::ui::PrivateNetworkPage& network = av.gui().network_page();
      av.gui().sheet().tabs().setCurrentWidget(&network);
      type(network, "networkNameBox", "Other2027");
      av.measure("set-all", network, "setAllButton",
                 [&] { return av.hold_key({av.local_mac(), kNewAdapter}, zv::derive_nmk("Other2027")); });
    }
  }
  if (wanted("password")) {
    Window hp10("hp10-network", folder / "hp10", kHp10Station);
    zv::ui::MainPage& page = hp10.gui().main_page();
    page.device_list().selectRow(page.device_list().find_device_row(kHp10Station));
    in_dialog("passwordDialog", [](QWidget& dialog) {
      type(dialog, "passwordBox", "hp10stationpwd02");
      press(dialog, "okButton");
    });
    hp10.measure("password", page, "passwordButton", [&] {
      return hp10.hold_key({kHp10Station}, hp10.key_of(hp10.local_mac()));  // joined its network
    });
  }
  std::filesystem::remove_all(folder);
  return 0;
}
