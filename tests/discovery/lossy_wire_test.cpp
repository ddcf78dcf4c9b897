// The scan on a lossy, hostile wire: with 30 % of the answers lost and as many others
// late, a scan that found the local adapter (a first scan whose probe is lost finds none
// and is repeated, as the user is asked to) lists every station within a bounded number
// of scan cycles, and nothing but the stations; a station answering garbage (random bytes
// behind a valid header, lengths that lie) changes nothing of what the others and the
// local adapter gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "discovery/scan_cycle.h"
#include "packed_field.h"
#include "records/fixed_text.h"
#include "scan_fixture.h"

namespace zv {
namespace {

using test::field;

// Full scan cycles after the first scan within which every station must be found. A
// HomePlug 1.0 station that is not listed has one answer a cycle to be heard by, so it
// stays unheard for n cycles with a chance of 0.3^n: 8 cycles (about 22 s) leave less
// than 1 in 10,000.
constexpr int kCycleBound = 8;
constexpr int kSeeds = 20;

sim::Faults lossy() {
  sim::Faults f;
  f.dropShare = 0.3;
  f.lateShare = 0.3;
  f.lateMs = 150;  // past every 100 ms answer wait: it arrives while another is awaited
  return f;
}

struct Network {
  const char* name;
  sim::Family family;
  std::int32_t stationType;
};

// One run of the program on a simulated network of its own: the local adapter and four
// stations of one family on NIC 0, the first station with faults of its own.
class SimulatedRun : public test::ScanTest {
 public:
  SimulatedRun(sim::Family family, std::uint32_t seed, const sim::Faults& faults,
               const sim::Faults& firstStationFaults) {
    page.onRefresh = [this](int phase) { fullScans += phase == kPhaseFullScan; };
    local = adapter(family, 1);
    local.faults = faults;
    for (std::uint8_t i = 2; i <= 5; ++i) {
      stations.push_back(adapter(family, i));
      stations.back().faults = i == 2 ? firstStationFaults : faults;
    }
    load({nic(0, local, stations)}, seed);
    // A first scan whose probe is lost finds no adapter and starts no cycle; the user is
    // told so and scans again.
    while (starts < kStartLimit && cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 1) == 0) ++starts;
    ++starts;
  }
  void TestBody() override {}
  using test::ScanTest::block;
  using test::ScanTest::net;

  // One tick of the cycle, a period of time after the last.
  void tick() {
    net.clock.sleep_us(std::uint64_t{cycle.period_ms()} * 1000);
    timer.tick();
  }
  const StationEntry* entry_of(const MacAddress& mac) {
    for (const StationEntry& entry : block().stations)
      if (field(entry.inUse) == 1 && field(entry.mac) == mac) return &entry;
    return nullptr;
  }
  bool everything_found(std::int32_t type) {
    const NicRecord& record = net.transport.nicRecords[0];
    if (record.present != 1 || record.localMac != local.mac) return false;
    return std::all_of(stations.begin(), stations.end(), [&](const sim::AdapterConfig& s) {
      const StationEntry* entry = entry_of(s.mac);
      return entry != nullptr && field(entry->deviceType) == type;
    });
  }
  // Every station listed is one of the network's own.
  void expect_only_stations() {
    std::set<MacAddress> known;
    for (const sim::AdapterConfig& s : stations) known.insert(s.mac);
    for (const StationEntry& entry : block().stations)
      if (field(entry.inUse) == 1) {
        EXPECT_TRUE(known.contains(field(entry.mac))) << format_mac(field(entry.mac));
      }
  }

  ManualTimer timer;
  ScanCycle cycle{d, timer};
  static constexpr int kStartLimit = 10;
  int starts = 0;  // scans started until one found the local adapter
  int fullScans = 0;
  sim::AdapterConfig local;
  std::vector<sim::AdapterConfig> stations;

 private:
  static sim::AdapterConfig adapter(sim::Family family, std::uint8_t last) {
    return family == sim::Family::HomePlugAv ? av(last) : hp10(family, last);
  }
};

class LossyScan : public ::testing::TestWithParam<Network> {};

// Cycles until everything is found, for each seed; -1 when not within the bound.
TEST_P(LossyScan, FindsEveryStationWithinBoundedCycles) {
  const Network& network = GetParam();
  std::vector<int> cycles;
  std::vector<int> starts;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    SimulatedRun run(network.family, seed, lossy(), lossy());
    starts.push_back(run.starts);
    ASSERT_LE(run.starts, SimulatedRun::kStartLimit) << "no scan found the local adapter";
    const int tickLimit = (kCycleBound + 1) * (7 * kDefaultTimerUnit + 8);
    for (int ticks = 0; !run.everything_found(network.stationType) && ticks < tickLimit; ++ticks) run.tick();
    cycles.push_back(run.everything_found(network.stationType) ? run.fullScans : -1);
    EXPECT_LE(cycles.back(), kCycleBound);
    EXPECT_GE(cycles.back(), 0) << "not everything found within " << kCycleBound << " cycles";
    run.expect_only_stations();
  }
  std::printf("%s, 30 %% lost, 30 %% late, per seed: scans started until the local adapter was found:", network.name);
  for (int s : starts) std::printf(" %d", s);
  std::printf("; then full scan cycles until every station was found:");
  for (int c : cycles) std::printf(" %d", c);
  std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(Families, LossyScan,
                         ::testing::Values(Network{"av", sim::Family::HomePlugAv, kDeviceAv},
                                           Network{"hp10", sim::Family::HomePlug10, kDeviceHomePlug10},
                                           Network{"turbo", sim::Family::Turbo, kDeviceTurbo}),
                         test::CaseName{});

// What the scans made of the local adapter and of the stations but the first.
struct Outcome {
  NicRecord record;
  std::vector<StationEntry> others;
  std::string networkName;
};

class GarbageStation : public ::testing::TestWithParam<Network> {
 protected:
  Outcome scan_with_first_station(const sim::Faults& firstStation) {
    SimulatedRun run(GetParam().family, 1, sim::Faults{}, firstStation);
    for (int ticks = 0; ticks < 3 * (2 * kDefaultTimerUnit + 4); ++ticks) run.tick();
    run.expect_only_stations();
    Outcome outcome{run.net.transport.nicRecords[0], {}, std::string(fixed_text(run.block().networkName))};
    for (std::size_t i = 1; i < run.stations.size(); ++i)
      if (const StationEntry* entry = run.entry_of(run.stations[i].mac)) outcome.others.push_back(*entry);
    return outcome;
  }
};

TEST_P(GarbageStation, ChangesNothingOfTheOthers) {
  sim::Faults silent;
  silent.silent = true;
  const Outcome clean = scan_with_first_station(silent);
  sim::Faults garbage;
  garbage.garbageShare = 1.0;
  const Outcome hostile = scan_with_first_station(garbage);

  EXPECT_EQ(hostile.record.present, clean.record.present);
  EXPECT_EQ(hostile.record.localMac, clean.record.localMac);
  EXPECT_EQ(hostile.record.adapterKind, clean.record.adapterKind);
  EXPECT_EQ(hostile.networkName, clean.networkName);
  ASSERT_EQ(hostile.others.size(), 3u);
  ASSERT_EQ(clean.others.size(), hostile.others.size());
  for (std::size_t i = 0; i < clean.others.size(); ++i) {
    SCOPED_TRACE(i);
    const StationEntry& a = clean.others[i];
    const StationEntry& b = hostile.others[i];
    EXPECT_EQ(field(b.deviceType), field(a.deviceType));
    EXPECT_EQ(fixed_text(b.firmwareVersion), fixed_text(a.firmwareVersion));
    EXPECT_EQ(fixed_text(b.manufacturer), fixed_text(a.manufacturer));
    EXPECT_EQ(fixed_text(b.model), fixed_text(a.model));
    EXPECT_EQ(field(b.rate.current), field(a.rate.current));
    EXPECT_EQ(field(b.networkKey), field(a.networkKey));
  }
}

INSTANTIATE_TEST_SUITE_P(Families, GarbageStation,
                         ::testing::Values(Network{"av", sim::Family::HomePlugAv, kDeviceAv},
                                           Network{"hp10", sim::Family::HomePlug10, kDeviceHomePlug10},
                                           Network{"turbo", sim::Family::Turbo, kDeviceTurbo}),
                         test::CaseName{});

}  // namespace
}  // namespace zv
