#pragma once
// The maintenance roads on a simulated network: a Discovery with its scan cycle on a
// hand-ticked timer, the adapters of a scenario built in code, and a folder for the
// firmware files a test writes.

#include <fstream>
#include <string>
#include <vector>

#include "discovery/scan_cycle.h"
#include "discovery/scan_fixture.h"
#include "sim/simulated_adapter.h"

namespace zv::test {

class MaintenanceTest : public ScanTest {
 protected:
  ~MaintenanceTest() override { std::filesystem::remove_all(files); }

  // Attaches the NICs' adapters and runs the first scan with automatic scanning on.
  void start(std::vector<sim::NicConfig> nics, std::uint32_t seed = 1) {
    load(std::move(nics), seed);
    ASSERT_EQ(cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 1), 1);
    ASSERT_EQ(cycle.autoScanSuspended, 0);
  }
  // A file of `bytes` in the test's folder.
  std::filesystem::path write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = files / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Frames the program sent on NIC `nic` since `from` (an index into the sent list).
  const std::vector<std::vector<std::uint8_t>>& sent(int nic = 0) {
    return net.backend.sent("sim" + std::to_string(nic));
  }
  // The texts of every message box shown so far.
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Notice& n : net.notice.shown) texts.push_back(n.text);
    return texts;
  }

  ManualTimer timer;
  ScanCycle cycle{d, timer};
  std::filesystem::path files = make_folder();
};

}  // namespace zv::test
