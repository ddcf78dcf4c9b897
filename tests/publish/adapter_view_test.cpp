// What the outputs show of a cycle: the local adapter and its stations with UTF-8 names
// from the device records, family, chip and firmware; and the roster that keeps showing a
// station after it left the table.

#include <gtest/gtest.h>

#include <string>

#include "publish/adapter_roster.h"
#include "publish/adapter_view.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

// kLocal, kLiving and kGone share their first five bytes; kOld has another prefix and no device
// record in home().
const MacAddress kLocal{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};
const MacAddress kLiving{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
const MacAddress kGone{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};
const MacAddress kOld{0x00, 0x50, 0x43, 0x00, 0x00, 0x04};

// Appends a device record at deviceCount and advances the count. The name is stored as CP936, so
// the view must convert it back to produce the UTF-8 text the tests expect.
void add_record(DiscoveryState& s, const MacAddress& mac, const std::string& utf8Name) {
  DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(s.deviceCount++)];
  record.mac = mac;
  set_fixed_text(record.name, utf8_to_cp936(utf8Name));
}

// Fills one slot of the station table; the returned entry allows further edits. Slots never
// written keep their defaults, so home() leaves slot 3 empty.
StationEntry& add_station(StationBlock& block, int slot, const MacAddress& mac, std::int32_t type, bool inUse,
                          double rate, const std::string& firmware = "") {
  StationEntry& entry = block.stations[static_cast<std::size_t>(slot)];
  entry.inUse = inUse ? 1 : 0;
  entry.mac = mac;
  entry.deviceType = type;
  entry.rate.current = rate;
  set_fixed_text(entry.firmwareVersion, firmware);
  return entry;
}

// An AV local adapter on NIC 1 with a living room station (AV), one that left, the local
// adapter's own MAC in the table and a HomePlug 1.0 station without a record.
DiscoveryState home() {
  DiscoveryState s;
  StationBlock& block = s.stationBlocks[1];
  block.localPresent = 1;
  block.localKind = kAdapterAvFirstFamily;
  block.localMac = kLocal;
  set_fixed_text(block.firmwareVersion, "QA-1000-MAC-3-3-3312-01-20110801-FINAL");
  add_station(block, 0, kLiving, kDeviceAv, true, 120.6, "QA-1300-MAC-3-4-3412-01-20120315-FINAL");
  add_station(block, 1, kGone, kDeviceAv2400, false, 80, "QB-2400-MAC-5");
  add_station(block, 2, kLocal, kDeviceAv, true, 99);
  add_station(block, 4, kOld, kDeviceHomePlug10, true, 14, "ignored");
  add_record(s, kLocal, "书房");
  add_record(s, kLiving, "Living \x1b room");
  add_record(s, kGone, "车库");
  return s;
}

TEST(AdapterView, TheLocalAdapterFirstThenTheStationsInTableOrder) {
  const CycleView view = cycle_view(home(), 1, "eth1", 1'714'536'000'123, true);
  EXPECT_EQ(view.nic, "eth1");
  EXPECT_EQ(view.timeMs, 1'714'536'000'123);
  ASSERT_EQ(view.adapters.size(), 4u);
  const AdapterView expected[] = {
      {kLocal, true, "书房", "AV", "QA-1000", "QA-1000-MAC-3-3-3312-01-20110801-FINAL", true, 0},
      {kLiving, false, "Living \x1b room", "AV", "QA-1300", "QA-1300-MAC-3-4-3412-01-20120315-FINAL", true, 120},
      {kGone, false, "车库", "AV 2400", "QB-2400", "QB-2400-MAC-5", false, 0},
      {kOld, false, "", "HomePlug 1.0", "", "", true, 14},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(view.adapters[i], expected[i]) << i;
  EXPECT_EQ(adapter_model(view.adapters[1]), "AV QA-1300");
  EXPECT_EQ(adapter_model(view.adapters[3]), "HomePlug 1.0");
}

// Every case gets the same block and Turbo texts, so the family alone decides which text is read.
// The AV 2400 adapter takes the block's firmware, and Turbo takes its versionText with the ESC
// byte replaced by U+241B. Both rates of 12 come from nicRate 12.4, cut to a whole number.
TEST(AdapterView, LocalAdaptersOfEachFamily) {
  struct Case {
    std::int32_t kind;
    const char* family;
    const char* firmware;
    std::uint16_t rate;
  };
  const Case cases[] = {
      {kAdapterAv2400, "AV 2400", "QB-2400-MAC-7", 0},       // no rate of its own
      {kAdapterTurbo, "Turbo", "2.1.0 \xe2\x90\x9b", 12},  // its ESC shown as a picture
      {kAdapterHomePlug10, "HomePlug 1.0", "", 12},         // the average of its stations
  };
  for (const Case& c : cases) {
    DiscoveryState s;
    StationBlock& block = s.stationBlocks[0];
    block.localPresent = 1;
    block.localKind = c.kind;
    block.localMac = kLocal;
    set_fixed_text(block.firmwareVersion, "QB-2400-MAC-7");
    set_fixed_text(s.turboAdapters[0].versionText, "2.1.0 \x1b");
    block.nicRate.current = 12.4;
    const CycleView view = cycle_view(s, 0, "eth0", 0, true);
    ASSERT_EQ(view.adapters.size(), 1u) << c.family;
    EXPECT_EQ(view.adapters[0].family, c.family);
    EXPECT_EQ(view.adapters[0].firmware, c.firmware) << c.family;
    EXPECT_EQ(view.adapters[0].rateMbps, c.rate) << c.family;
  }
}

// found false gives no adapters although NIC 1 holds a local adapter; indices 8 and -1 also give
// an empty view.
TEST(AdapterView, NoAdapterFoundShowsNone) {
  const DiscoveryState s = home();
  EXPECT_TRUE(cycle_view(s, 1, "eth1", 0, false).adapters.empty());
  EXPECT_TRUE(cycle_view(s, 0, "eth0", 0, true).adapters.empty()) << "nothing on NIC 0";
  EXPECT_TRUE(cycle_view(s, 8, "eth8", 0, true).adapters.empty());
  EXPECT_TRUE(cycle_view(s, -1, "", 0, true).adapters.empty());
}

// merge keeps every adapter it has seen, in first-seen order, and takes the time of the new cycle.
// An adapter missing from a cycle is filled from its last view with up false and rate 0. A cycle
// without a local adapter marks every remembered adapter down, and a returning station comes back
// up with its new rate.
TEST(AdapterRoster, AStationThatLeftStaysAsGoneWithItsLastTexts) {
  const DiscoveryState s = home();
  AdapterRoster roster;
  const CycleView first = roster.merge(cycle_view(s, 1, "eth1", 1000, true));
  ASSERT_EQ(first.adapters.size(), 4u);

  CycleView without = cycle_view(s, 1, "eth1", 2000, true);
  without.adapters.erase(without.adapters.begin() + 1);  // the living room is no longer listed
  const CycleView second = roster.merge(std::move(without));
  ASSERT_EQ(second.adapters.size(), 4u);
  EXPECT_EQ(second.timeMs, 2000);
  EXPECT_EQ(second.adapters[1].mac, kLiving) << "in the order first seen";
  EXPECT_FALSE(second.adapters[1].up);
  EXPECT_EQ(second.adapters[1].rateMbps, 0);
  EXPECT_EQ(second.adapters[1].name, "Living \x1b room");
  EXPECT_TRUE(second.adapters[0].up);

  const CycleView none = roster.merge(cycle_view(s, 1, "eth1", 3000, false));
  ASSERT_EQ(none.adapters.size(), 4u);
  for (const AdapterView& a : none.adapters) EXPECT_FALSE(a.up) << "no local adapter: every adapter is gone";

  const CycleView back = roster.merge(cycle_view(s, 1, "eth1", 4000, true));
  EXPECT_TRUE(back.adapters[1].up);
  EXPECT_EQ(back.adapters[1].rateMbps, 120);
}

// Each cycle reports a new MAC, with prefix 0x02 and its low two bytes from i, so without a limit
// the roster would keep growing. It must peak at exactly kMaxRosterAdapters while still showing
// the newest adapter last and up.
TEST(AdapterRoster, AWireThatInventsAddressesCannotGrowIt) {
  AdapterRoster roster;
  std::size_t most = 0;
  for (int i = 0; i < 1000; ++i) {
    AdapterView adapter;
    adapter.mac = {0x02, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    adapter.up = true;
    const CycleView shown = roster.merge(CycleView{"eth0", i, {adapter}});
    most = std::max(most, shown.adapters.size());
    ASSERT_TRUE(shown.adapters.back().up) << "the newest adapter is shown, " << i;
  }
  EXPECT_EQ(most, kMaxRosterAdapters);
}

}  // namespace
}  // namespace zv
