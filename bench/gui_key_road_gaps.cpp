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

#include "gui_support/road_window.h"
#include "records/device_records.h"
#include "security/key_derivation.h"
#include "ui/private_network_page.h"

namespace {

using zv::bench::in_dialog;
using zv::bench::press;
using zv::bench::type;

const zv::MacAddress kNewAdapter{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x09};
const zv::MacAddress kMember{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x02};
const zv::MacAddress kHp10Station{0x02, 0x48, 0x50, 0x0C, 0x00, 0x02};

// The window on a scenario's simulated adapters, with the station `listed` in its device
// list and in the device records.
class Window : public zv::bench::RoadWindow {
 public:
  Window(const char* scenario, const std::filesystem::path& data, const zv::MacAddress& listed)
      : RoadWindow(scenario, data, [listed](zv::ui::GuiSystem& gui) {
          return gui.main_page().device_list().find_device_row(listed) >= 0 &&
                 zv::find_device_by_mac(gui.session().records(), listed.data()) != 0;
        }) {}

  // True when every adapter of `macs` holds `key`.
  bool hold_key(std::initializer_list<zv::MacAddress> macs, const zv::sim::Key& key) {
    for (const zv::MacAddress& mac : macs) {
      const zv::sim::SimulatedAdapter* adapter = env().network->find(mac);
      if (adapter == nullptr || adapter->network_key() != key) return false;
    }
    return true;
  }
  zv::sim::Key key_of(const zv::MacAddress& mac) { return env().network->find(mac)->network_key(); }
  zv::MacAddress local_mac() { return env().network->segment(0).config().local->mac; }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const zv::bench::GapRun run(argc, argv, "gui_key_road_gaps");

  if (run.wanted("add") || run.wanted("set-all")) {
    Window av("av-add-device", run.folder() / "av", kMember);
    zv::ui::MainPage& page = av.gui().main_page();
    in_dialog("addDeviceDialog", [](QWidget& dialog) {
      type(dialog, "nameBox", "Kitchen");
      type(dialog, "passwordBox", "NEWA-DAPT-ERPA-SS09");
      press(dialog, "saveButton");
    });
    av.measure("add", page, "addButton", [&] {
      return av.hold_key({kNewAdapter}, zv::derive_nmk("MyHome2026")) && zv::find_device_by_mac(av.gui().session().records(), kNewAdapter.data()) != 0;
    });
    if (run.wanted("set-all")) {
      zv::ui::PrivateNetworkPage& network = av.gui().network_page();
      av.gui().sheet().tabs().setCurrentWidget(&network);
      type(network, "networkNameBox", "Other2027");
      av.measure("set-all", network, "setAllButton",
                 [&] { return av.hold_key({av.local_mac(), kNewAdapter}, zv::derive_nmk("Other2027")); });
    }
  }
  if (run.wanted("password")) {
    Window hp10("hp10-network", run.folder() / "hp10", kHp10Station);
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
  return 0;
}
