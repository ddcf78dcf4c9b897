// What frames from an untrusted wire may change: group, zero and our own addresses never
// become stations or the local adapter, and a block is taken only from a frame holding it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "discovery/av_discovery.h"
#include "discovery/hp10_answers.h"
#include "discovery/hp10_frames.h"
#include "discovery/local_adapter_scan.h"
#include "discovery/station_table.h"
#include "hpav/vendor_frame.h"
#include "packed_field.h"
#include "scan_fixture.h"
#include "sim_fixture.h"
#include "sim/scenario.h"
#include "support/hostile_frames.h"

namespace zv {
namespace {

using test::field;
using test::hp10_frame;
using test::ScanTest;

const MacAddress kMulticast{0x01, 0x00, 0x5E, 0x00, 0x00, 0x07};
const MacAddress kIpv6Multicast{0x33, 0x33, 0x00, 0x00, 0x00, 0x01};
const MacAddress kSimNic{0x02, 0, 0, 0, 0, 0x10};  // SimulatedDiscoveryTest's NIC

struct BadMac {
  const char* name;
  MacAddress mac;
};
const BadMac kBadStationMacs[] = {{"broadcast", kBroadcastMac},
                                  {"multicast", kMulticast},
                                  {"ipv6_multicast", kIpv6Multicast},
                                  {"zero", kZeroMac},
                                  {"own_nic", kSimNic}};

class ListedNonStation : public test::SimulatedDiscoveryTest,
                         public ::testing::WithParamInterface<BadMac> {
 protected:
  ListedNonStation() { d.state.local_adapter_is_av = 1; }
};

// Short-form NETWORK_INFO payload listing `macs`.
std::vector<std::uint8_t> listing(const std::vector<MacAddress>& macs) {
  std::vector<std::uint8_t> payload(19, 0);
  payload[18] = static_cast<std::uint8_t>(macs.size());
  for (const MacAddress& mac : macs) {
    std::vector<std::uint8_t> entry(15, 0);
    std::copy(mac.begin(), mac.end(), entry.begin());
    entry[13] = 151;
    payload.insert(payload.end(), entry.begin(), entry.end());
  }
  return payload;
}

TEST_P(ListedNonStation, IsNeitherRegisteredNorAsked) {
  start(av_adapter(0), {av_adapter(1)});
  const MacAddress bad = GetParam().mac;
  // A malformed answer may list the same address many times.
  EXPECT_EQ(register_av_stations(d, listing({bad, bad, av_adapter(1).mac, bad}), NetworkInfoForm::Short), 1);
  std::vector<MacAddress> asked;
  for (const auto& frame : sent_vendor(mmtype::GET_VERSION)) asked.push_back(mac_at(frame.data()));
  EXPECT_EQ(asked, std::vector<MacAddress>{av_adapter(1).mac});
  int inUse = 0;
  for (const StationEntry& entry : block().stations) inUse += field(entry.inUse);
  EXPECT_EQ(inUse, 1);
  EXPECT_EQ(add_or_refresh_station(d, bad.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Macs, ListedNonStation, ::testing::ValuesIn(kBadStationMacs),
                         test::CaseName{});

// Frames whose source no station can have, arriving while the answers are drained.
class GroupSourceFrame : public test::DiscoveryTest, public ::testing::WithParamInterface<BadMac> {};

TEST_P(GroupSourceFrame, ChangesNothing) {
  open_nics(1);
  const MacAddress source = GetParam().mac;
  // An announcement of a HomePlug 1.0 adapter of kind 3, of kind 4, a 0x1E announcement,
  // a self-addressed frame, a statistics answer and a Turbo identification of a local adapter.
  std::vector<std::uint8_t> selfAddressed = hp10_frame(source, kEntryStatus, {2});
  std::copy(source.begin(), source.end(), selfAddressed.begin());
  std::vector<std::uint8_t> turbo(60, 0);
  turbo = hp10_frame(source, kEntryTurbo, std::vector<std::uint8_t>(40, 0));
  turbo[20] = 0x80 | kTurboIdentification;
  for (const auto& frame : {hp10_frame(source, kEntryNetworkStats, {0x03}), hp10_frame(source, kEntryNetworkStats, {0x04}),
                            hp10_frame(source, 0x1E, {0x00}), selfAddressed,
                            hp10_frame(source, kEntryStatisticsAnswer, {}), turbo}) {
    d.state.local_adapter_is_turbo = 0;
    arrive(0, frame);
    process_hp10_answers(d);
    const NicRecord& record = net.transport.nicRecords[0];
    EXPECT_TRUE(is_zero_mac(record.localMac.data()));
    EXPECT_EQ(record.present, 0);
    EXPECT_EQ(d.state.turboFound, 0);
    for (const StationEntry& entry : block().stations) EXPECT_EQ(field(entry.inUse), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Macs, GroupSourceFrame,
                         ::testing::Values(BadMac{"broadcast", kBroadcastMac}, BadMac{"multicast", kMulticast},
                                           BadMac{"zero", kZeroMac}),
                         test::CaseName{});

TEST_F(ScanTest, OurOwnAddressIsNeverTheLocalAdapter) {
  load({nic(0, std::nullopt)});
  const MacAddress own{0x02, 0x5A, 0x56, 0x00, 0x00, 0x01};
  // Whatever answers the probes comes from our own address.
  net.backend.attach("sim0", [&](std::span<const std::uint8_t> frame) {
    if (frame[12] == 0x88 && frame[13] == 0xE1)
      arrive(0, test::version_answer(own, mac_at(frame.data() + 6), 1, "QA-1000-X"));
    else
      arrive(0, hp10_frame(own, kEntryNetworkStats, {0x03}));
  });
  EXPECT_EQ(scan_all_nics(d), 0);
  EXPECT_TRUE(is_zero_mac(net.transport.nicRecords[0].localMac.data()));
  EXPECT_EQ(d.state.deviceCount, 0);
}

struct StatusLength {
  const char* name;
  std::size_t length;
  bool taken;
};

class StatusAnswerLength : public test::DiscoveryTest,
                           public ::testing::WithParamInterface<StatusLength> {};

TEST_P(StatusAnswerLength, BlockIsTakenOnlyWhenTheFrameHoldsIt) {
  open_nics(1);
  std::vector<std::uint8_t> block(51, 0x5A);
  block[0] = 1;  // kind 1: the block the snoop keeps
  auto frame = hp10_frame(test::station_mac(1), kEntryStatus, block, 0x33);
  frame.resize(GetParam().length, 0);
  arrive(0, frame);
  process_hp10_answers(d);
  const NicRecord& record = net.transport.nicRecords[0];
  EXPECT_EQ(record.statusValid, GetParam().taken ? 1 : 0);
  EXPECT_EQ(record.statusBlock[49], GetParam().taken ? 0x5A : 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StatusAnswerLength,
                         ::testing::Values(StatusLength{"minimum_frame", 60, false},
                                           StatusLength{"one_byte_short", 67, false},
                                           StatusLength{"whole_block", 68, true}),
                         test::CaseName{});

// The simulator's hostile network: late answers of other stations, answers from group and
// zero addresses, group and own addresses listed, and a flood passing by.
TEST_F(ScanTest, HostileNetworkShowsOnlyWhatIsTrue) {
  const char* source = std::getenv("ZV_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZV_SOURCE_DIR is not set";
  const sim::Scenario scenario = sim::load_scenario_file(std::string(source) + "/sim/scenarios/av-hostile.json");
  simulated = std::make_unique<sim::SimulatedNetwork>(net.backend, net.clock, scenario);
  const std::uint64_t start = net.clock.now_us();
  ASSERT_EQ(scan_all_nics(d), 1);
  const MacAddress local{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};
  EXPECT_EQ(net.transport.nicRecords[0].localMac, local);
  discover_av_stations(d, local.data());
  // The flood costs no time beyond the waits themselves.
  EXPECT_LT(net.clock.now_us() - start, 2'000'000u);

  std::vector<MacAddress> listed;
  for (const StationEntry& entry : block().stations)
    if (field(entry.inUse) != 0) listed.push_back(entry.mac);
  const MacAddress garage{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x04};
  EXPECT_EQ(listed, (std::vector<MacAddress>{{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02},
                                             {0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03}, garage}));
  // The silent garage station shows nothing another station said.
  const StationEntry* silent = find_station_by_mac(d, garage.data());
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(fixed_text(silent->firmwareVersion), "");
  EXPECT_EQ(field(silent->rate.current), 0);
  EXPECT_EQ(d.state.deviceCount, 1);
  EXPECT_EQ(d.state.deviceRecords[0].mac, local);
}

TEST_F(ScanTest, InternalTracesStayOffTheUsersTerminal) {
  open_nics(1);
  net.transport.nicRecords[0].present = 1;
  add_or_refresh_station(d, test::station_mac(2).data());
  // A statistics answer with one station record and two zero (padding) records.
  std::vector<std::uint8_t> data(7 + 3 * 12, 0);
  data[0] = 0x03;
  const MacAddress station = test::station_mac(2);
  std::copy(station.begin(), station.end(), data.begin() + 7);
  arrive(0, hp10_frame(test::station_mac(1), kEntryNetworkStats, data, 187));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  process_hp10_answers(d);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zv
