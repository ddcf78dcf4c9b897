#pragma once
// The key operations on a simulated powerline network with the virtual clock: a scan
// cycle on a hand-ticked timer and a main page that rescans as the real one does.

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/scan_fixture.h"
#include "discovery/scan_cycle.h"
#include "keys/key_operations.h"
#include "sim/sim_keys.h"

namespace zv::test {

class RecordingHost final : public KeyOperationsHost {
 public:
  explicit RecordingHost(ScanCycle& cycle) : cycle_(cycle) {}
  void save_state() override { ++saves; }
  void rescan(const std::string& owner) override {
    rescans.push_back(owner);
    cycle_.refreshRequested = 1;
    cycle_.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 1);
  }
  void empty_device_list() override { ++listsEmptied; }

  int saves = 0;
  std::vector<std::string> rescans;  // owners
  int listsEmptied = 0;

 private:
  ScanCycle& cycle_;
};

class KeysTest : public ScanTest {
 protected:
  // Scans the network of `nics`; the cycle runs afterwards.
  void bring_up(std::vector<sim::NicConfig> nics) {
    load(std::move(nics));
    ASSERT_EQ(cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 1), 1);
  }
  // Lets `ms` pass and runs one whole scan cycle (HomePlug 1.0 status blocks come in,
  // keys given late are taken).
  void run_cycle(std::uint32_t ms = 0) {
    net.clock.sleep_us(std::uint64_t{ms} * 1000);
    timer.tick(2 * kDefaultTimerUnit + 5);
  }
  sim::SimulatedAdapter& local() { return *simulated->segment(0).local(); }
  sim::Key key_of(const MacAddress& mac) { return adapter(mac).network_key(); }

  // Adds a device record with a password text.
  void add_password_record(const MacAddress& mac, std::string_view password) {
    DeviceRecord& record = add_record("dev " + std::to_string(d.state.deviceCount + 1), mac);
    set_fixed_text(record.passwordText, password);
  }
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Notice& n : net.notice.shown) texts.push_back(n.text);
    return texts;
  }
  bool noticed(std::string_view text) const {
    const auto texts = notices();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Every operation gives the scan cycle back.
  void expect_cycle_running() const { EXPECT_EQ(cycle.autoScanSuspended, 0); }
  // Vendor requests of this MMTYPE sent on NIC 0.
  std::size_t vendor_requests_sent(std::uint16_t mmtype) {
    std::size_t n = 0;
    for (const auto& frame : net.backend.sent("sim0"))
      if (frame.size() >= 17 && frame[12] == 0x88 && frame[13] == 0xE1 &&
          (frame[15] | frame[16] << 8) == mmtype)
        ++n;
    return n;
  }
  // Vendor SET_KEY requests sent with this selector.
  std::size_t set_keys_sent(std::uint8_t selector) {
    std::size_t n = 0;
    for (const auto& frame : net.backend.sent("sim0"))
      if (frame.size() >= 64 && frame[12] == 0x88 && frame[13] == 0xE1 && frame[15] == 0x50 &&
          frame[16] == 0xA0 && frame[37] == selector)
        ++n;
    return n;
  }

  ManualTimer timer;
  ScanCycle cycle{d, timer};
  MainPageState pageState;
  KeysState keys;
  DialogProgress progress;
  RecordingHost host{cycle};
  std::uint32_t draws = 0;
  // Random keys from a counter: every key differs, every run is the same.
  KeyOperations ops{d, cycle, pageState, keys, progress, host,
                    [this](std::uint8_t* out, std::size_t count) {
                      ++draws;
                      for (std::size_t i = 0; i < count; ++i)
                        out[i] = static_cast<std::uint8_t>(draws * 37 + i * 11);
                      return true;
                    }};
};

// A HomePlug AV adapter with its device password.
inline sim::AdapterConfig av_with_password(std::uint8_t last, std::string password,
                                           std::uint8_t chipCode = 1) {
  auto config = sim::default_adapter(sim::Family::HomePlugAv, {0x00, 0xB0, 0x52, 0x00, 0x30, last});
  config.chipCode = chipCode;
  config.versionText = chipCode == 4 ? "QA-2400-MAC-5-2-5214" : "QA-1000-MAC-3-3-3312";
  config.devicePassword = std::move(password);
  return config;
}

inline sim::AdapterConfig hp10_with_password(sim::Family family, std::uint8_t last,
                                             std::string password) {
  auto config = sim::default_adapter(family, {0x02, 0x48, 0x50, 0x00, 0x30, last});
  config.devicePassword = std::move(password);
  return config;
}

}  // namespace zv::test
