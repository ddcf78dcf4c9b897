// The key and password checks with any typed text: the device password dialog's check and
// the add-device dialog on a simulated network (HomePlug AV, 1.0 or Turbo) where the
// station's own password is known, and the text rules every dialog applies. A password
// is taken only when it (or the upper-case or dashed variant the road tries) is the
// station's own. Input: a choice byte, then the typed text.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/scan_cycle.h"
#include "discovery/scan_timer.h"
#include "fuzz_discovery.h"
#include "fuzz_input.h"
#include "keys/add_station.h"
#include "keys/device_dialogs.h"
#include "keys/dialog_progress.h"
#include "keys/join_request.h"
#include "keys/key_operations.h"
#include "keys/network_page.h"
#include "records/fixed_text.h"
#include "security/network_password.h"
#include "session/main_page_state.h"
#include "sim/simulated_network.h"
#include "violated.h"

using zv::fuzz::violated;

namespace {

enum Choice : std::uint8_t {
  kFamilyMask = 0x03,      // 0 HomePlug AV, 1 HomePlug 1.0, 2 Turbo, 3: no network at all
  kAddDevice = 0x04,       // the add-device dialog, not the device password dialog
  kNetworkName = 0x08,     // the private network page's name for the local adapter
};

const std::string kStationPassword = "QWER-TYUI-OPAS-DFGH";
const zv::MacAddress kPcMac{0x02, 0x5A, 0x56, 0x00, 0x00, 0x01};

class Host final : public zv::KeyOperationsHost {
 public:
  void save_state() override {}
  void rescan(const std::string&) override {}
  void empty_device_list() override {}
};

// The road and what it runs on, on the virtual clock.
struct KeysWorld {
  explicit KeysWorld(zv::sim::Family family) {
    zv::sim::Scenario scenario;
    zv::sim::NicConfig nic;
    nic.name = "sim0";
    nic.mac = kPcMac;
    const std::uint8_t first = family == zv::sim::Family::HomePlugAv ? 0x00 : 0x02;
    nic.local = zv::sim::default_adapter(family, {first, 0xB0, 0x52, 0x00, 0x00, 0x01});
    station = zv::sim::default_adapter(family, {first, 0xB0, 0x52, 0x00, 0x00, 0x02});
    station.devicePassword = kStationPassword;
    nic.remotes = {station};
    scenario.nics.push_back(nic);
    simulated = std::make_unique<zv::sim::SimulatedNetwork>(backend, clock, scenario);
    cycle.start_scan(zv::kDefaultTimerUnit, zv::kMainPageScanRetries, 1);
  }

  zv::VirtualClock clock;
  zv::RecordingNotice notice;
  zv::MemoryBackend backend{clock};
  zv::Transport transport{backend, clock, notice};
  zv::VendorLayer vendor{transport};
  zv::DiagnosticLogs logs{zv::fuzz::scratch_folder(), "zv-fuzz"};
  zv::Discovery d{transport, vendor, logs};
  std::unique_ptr<zv::sim::SimulatedNetwork> simulated;
  zv::sim::AdapterConfig station;
  zv::ManualTimer timer;
  zv::ScanCycle cycle{d, timer};
  zv::MainPageState page;
  zv::KeysState keys;
  zv::DialogProgress progress;
  Host host;
  std::uint32_t draws = 0;
  zv::KeyOperations ops{d, cycle, page, keys, progress, host,
                        [this](std::uint8_t* out, std::size_t count) {
                          ++draws;
                          for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(draws * 37 + i * 11);
                          return true;
                        }};
};

// The texts a road may take in place of what was typed.
bool one_of_the_variants(const std::string& typed, const std::string& password) {
  const std::string upper = zv::password_upper_case(typed);
  return password == typed || password == upper || password == zv::insert_password_dashes(upper) ||
         password == zv::insert_password_dashes(typed);
}

void check_text_rules(const std::string& text) {
  const std::string dashed = zv::insert_password_dashes(text);
  if (dashed.size() > std::max<std::size_t>(text.size(), 24)) violated("dashes made the text too long");
  if (zv::insert_password_dashes(dashed) != dashed) violated("dashes put twice");
  if (zv::password_upper_case(text).size() != text.size()) violated("upper case changed the length");
  const zv::JoinRequest request = zv::make_join_request(text, {});
  if (zv::join_password(request).size() > 24) violated("a join request holds more than 24 bytes");
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7F;
  });
  const bool nameOk = text.size() >= 4 && text.size() <= 24 && printable;
  if ((zv::check_network_name(text) == zv::NameCheck::Accepted) != nameOk)
    violated("the network name check disagrees with its rule");
  std::ostringstream reasons;
  if (zv::check_network_password(text.c_str(), reasons) && std::string_view(text.c_str()).size() < 4)
    violated("a network password under 4 bytes taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  const std::uint8_t choice = input.byte();
  const auto rest = input.rest();
  const std::string typed(reinterpret_cast<const char*>(rest.data()), rest.size());
  check_text_rules(typed);
  if ((choice & kFamilyMask) == 3) return 0;

  const auto family = static_cast<zv::sim::Family>(choice & kFamilyMask);
  KeysWorld w(family);
  if (choice & kNetworkName) {
    zv::apply_network_name(w.ops, typed, zv::NetworkScope::LocalOnly);
    return 0;
  }
  if (choice & kAddDevice) {
    const zv::AddDeviceResult result = zv::add_device(w.ops, "fuzz", typed, {}, true);
    if (result.added == 1 && !one_of_the_variants(typed, kStationPassword))
      violated("a station added by a password that is not its own");
    return 0;
  }
  zv::DeviceRecord& record = w.d.state.deviceRecords[0];
  zv::set_fixed_text(record.name, std::string_view("fuzz"));
  record.mac = w.station.mac;
  w.d.state.deviceCount = 1;
  const zv::PasswordEntryResult result = zv::enter_device_password(w.ops, 1, typed);
  if (result.check == 1) {
    if (!one_of_the_variants(typed, kStationPassword)) violated("a device password taken that is not the station's");
    if (zv::fixed_text(record.passwordText) != kStationPassword) violated("the record keeps another password");
  }
  return 0;
}
