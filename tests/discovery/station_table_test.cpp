/*
 * Tests the station table of the current NIC. add_or_refresh_station returns 1 when it makes an
 * entry, 2 when the address already had one, and 0 when it stores nothing. find_station_by_mac
 * looks up an address in the same block. A new entry copies the key, name and device type of the
 * local network. The fixture's missesTillDrop of 3 is what a taken-back entry's countdown must
 * restart from.
 */
#include "discovery/station_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "discovery_fixture.h"
#include "packed_field.h"
#include "records/fixed_text.h"

namespace zv {
namespace {

using test::field;

using test::station_mac;

class StationTableTest : public test::DiscoveryTest {
 protected:
  StationTableTest() {
    // Uses a NIC other than 0, so that block 0 staying zero shows that only the current NIC's
    // block is written.
    d.transport.currentNic = 2;
    d.current_nic().localMac = station_mac(0xAA);
    d.state.missesTillDrop = 3;
  }
  int index_of(const StationEntry* entry) {
    // Gives the slot index by pointer difference, so it is only meaningful for pointers into the
    // current block's stations array.
    return static_cast<int>(entry - block().stations.data());
  }
  void fill_table() {
    // Slot i receives station_mac(i) in order, which leaves no free slot. Later tests rely on this
    // when they name slots 5 and 9 by their MACs.
    for (std::uint8_t i = 0; i < kStationsPerNic; ++i) add_or_refresh_station(d, station_mac(i).data());
  }
};

TEST_F(StationTableTest, ReturningStationGetsItsOldEntryAndKeepsCounting) {
  add_or_refresh_station(d, station_mac(1).data());
  add_or_refresh_station(d, station_mac(2).data());
  StationEntry* first = find_station_by_mac(d, station_mac(1).data());
  ASSERT_NE(first, nullptr);
  // Dropped by ageing: out of use, MAC kept.
  first->inUse = 0;
  first->countdown = 0;

  // Station 3 goes into slot 2 and not into slot 0. Slot 0 is out of use, but it still holds
  // station 1's MAC and is kept for it.
  EXPECT_EQ(add_or_refresh_station(d, station_mac(3).data()), 1);
  EXPECT_EQ(add_or_refresh_station(d, station_mac(1).data()), 2);
  EXPECT_EQ(index_of(find_station_by_mac(d, station_mac(1).data())), 0);
  EXPECT_EQ(field(first->inUse), 1);
  // The countdown restarts from missesTillDrop, which is 3 here.
  EXPECT_EQ(first->countdown, 3);
  EXPECT_EQ(index_of(find_station_by_mac(d, station_mac(3).data())), 2);
  // Only the current NIC's block is touched.
  EXPECT_TRUE(is_zero_mac(d.state.stationBlocks[0].stations[0].mac.data()));
}

TEST_F(StationTableTest, LocalAdapterAndZeroAddressAreNeverStations) {
  // Both the NIC's own local MAC and the zero address are refused with 0, and slot 0 stays empty.
  EXPECT_EQ(add_or_refresh_station(d, station_mac(0xAA).data()), 0);
  EXPECT_EQ(add_or_refresh_station(d, kZeroMac.data()), 0);
  EXPECT_EQ(find_station_by_mac(d, kZeroMac.data()), nullptr);
  EXPECT_TRUE(is_zero_mac(block().stations[0].mac.data()));
}

// av chooses which local network is present. deviceType and keyBytes are what the new entry must
// show: keyBytes is how many leading networkKey bytes the copy writes, 16 for AV and 8 for
// HomePlug 1.0.
struct NetworkCase {
  bool av;
  std::int32_t deviceType;
  std::size_t keyBytes;
};

class StationNetworkTest : public StationTableTest,
                           public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(StationNetworkTest, NewStationTakesTheLocalNetwork) {
  const NetworkCase c = GetParam();
  d.state.local_adapter_is_av = c.av;
  // The two keys get different fill bytes, so the entry shows which one was copied.
  d.state.avNetwork.nmk.fill(0xA5);
  set_fixed_text(d.state.avNetwork.name, "HomePlugAV");
  d.state.hp10Network.key.fill(0x5A);
  // A name filling its whole field: the entry gets it cut and terminated.
  std::memset(d.state.hp10Network.name.data(), 'N', d.state.hp10Network.name.size());

  StationEntry* entry = &block().stations[0];
  entry->networkKey.fill(0xEE);  // bytes a HomePlug 1.0 key does not cover stay
  ASSERT_EQ(add_or_refresh_station(d, station_mac(7).data()), 1);
  EXPECT_EQ(field(entry->deviceType), c.deviceType);
  const std::uint8_t expected = c.av ? 0xA5 : 0x5A;
  // Bytes below keyBytes must hold the copied key and the rest must keep 0xEE. For HomePlug 1.0
  // this means bytes 0 to 7 are 0x5A and byte 8 onward is still 0xEE.
  for (std::size_t i = 0; i < kNetworkKeySize; ++i)
    EXPECT_EQ(entry->networkKey[i], i < c.keyBytes ? expected : 0xEE) << i;
  const std::string_view name = fixed_text(entry->networkName);
  if (c.av)
    EXPECT_EQ(name, "HomePlugAV");
  else
    EXPECT_EQ(name, std::string(entry->networkName.size() - 1, 'N'));
}

INSTANTIATE_TEST_SUITE_P(Technologies, StationNetworkTest,
                         ::testing::Values(NetworkCase{true, kDeviceAv, 16},
                                           NetworkCase{false, kDeviceHomePlug10, 8}));

// With no free slot, the new station takes slot 5, the lower of the two out-of-use slots 5 and 9.
// The entry is reset on taking it, so rate.current goes from 80 to 0.
TEST_F(StationTableTest, FullTableReusesTheFirstEntryOutOfUse) {
  fill_table();
  StationEntry& old = block().stations[5];
  old.inUse = 0;
  old.sightings = 9;
  old.rate.current = 80;
  block().stations[9].inUse = 0;

  EXPECT_EQ(add_or_refresh_station(d, station_mac(0x77).data()), 1);
  EXPECT_EQ(index_of(find_station_by_mac(d, station_mac(0x77).data())), 5);
  EXPECT_EQ(field(old.inUse), 1);
  EXPECT_EQ(field(old.rate.current), 0.0);
  // Station 5's MAC was overwritten, so it is no longer found, while slot 9 keeps station 9.
  EXPECT_EQ(find_station_by_mac(d, station_mac(5).data()), nullptr);
  EXPECT_EQ(block().stations[9].mac, station_mac(9));
}

TEST_F(StationTableTest, FullTableInUseIgnoresANewStation) {
  fill_table();
  // Snapshots the whole block, which is compared byte by byte afterwards so that any write made by
  // the refused add would show.
  const StationBlock before = block();
  EXPECT_EQ(add_or_refresh_station(d, station_mac(0x77).data()), 0);
  EXPECT_EQ(find_station_by_mac(d, station_mac(0x77).data()), nullptr);
  EXPECT_EQ(std::memcmp(&before, &block(), sizeof before), 0);
}

}  // namespace
}  // namespace zv
