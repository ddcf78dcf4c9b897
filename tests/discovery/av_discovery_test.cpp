/*
 * Drives AV station discovery on the simulated network. discover_av_stations sends one
 * network-info vendor request through the local adapter, registers each station listed in the
 * answer, and then sends each station a version request. The parameterised test checks which
 * header form the request carries at byte 14, and what is recorded for it. The fixed tests cover
 * adding-device mode, liveness probing, payload bounds, and a responder whose count promises more
 * entries than it sends. Some tests call register_av_stations directly with hand-built payloads.
 */
#include "discovery/av_discovery.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "discovery/station_table.h"
#include "discovery/vendor_request.h"
#include "hpav/vendor_frame.h"
#include "packed_field.h"
#include "records/fixed_text.h"
#include "sim_fixture.h"

namespace zv {
namespace {

using test::field;

// One header-form scenario: the chip code and header version decide the request form sent, and the
// version text, type and rate the first station ends up with.
struct DiscoveryCase {
  const char* name;
  std::uint8_t chipCode;       // of the local adapter and the first station
  int headerVersion;
  std::int32_t lastHeader;     // lastNetworkInfoHeader after the request
  std::uint8_t mmv;            // of the request sent
  std::int32_t firstType;      // deviceType of the first station
  const char* firstVersion;
  double firstRate;            // phy rate 151 in the answer
};

class AvDiscoveryTest : public test::SimulatedDiscoveryTest,
                        public ::testing::WithParamInterface<DiscoveryCase> {
 protected:
  // Runs before every test body, so each test here takes the AV path.
  AvDiscoveryTest() { d.state.local_adapter_is_av = 1; }
};

TEST_P(AvDiscoveryTest, RegistersListedStationsWithVersionAndRate) {
  const DiscoveryCase& c = GetParam();
  auto first = av_adapter(1, c.chipCode);
  first.phyRateMbps = 151;
  auto second = av_adapter(2, 1);
  second.versionText = "build QA-1000-X";  // text before the family prefix is dropped
  second.chipCode = 3;
  second.phyRateMbps = 76;
  auto mute = av_adapter(3, 1);
  mute.faults.silent = true;  // listed by the local adapter, answers nothing
  // The mute station is listed by the local adapter like the others, so it gets registered even
  // though it never answers.
  start(av_adapter(0, c.chipCode), {first, second, mute});
  vendor.header_version = c.headerVersion;

  // The round still returns 1 although one listed station stays silent.
  EXPECT_EQ(discover_av_stations(d, net.transport.nicRecords[0].localMac.data()), 1);
  const auto requests = sent_vendor(mmtype::NETWORK_INFO);
  ASSERT_EQ(requests.size(), 1u);
  // Byte 14 carries the form asked for: 0 in both short cases, 1 in the long one.
  EXPECT_EQ(requests[0][14], c.mmv);
  // The value recorded is not the configured header version: versions 0 and 5 both record 1, and
  // only version 4 keeps 4.
  EXPECT_EQ(d.state.lastNetworkInfoHeader, c.lastHeader);

  StationEntry* a = find_station_by_mac(d, first.mac.data());
  StationEntry* b = find_station_by_mac(d, second.mac.data());
  StationEntry* m = find_station_by_mac(d, mute.mac.data());
  ASSERT_TRUE(a && b && m);
  EXPECT_EQ(field(a->deviceType), c.firstType);
  EXPECT_EQ(fixed_text(a->firmwareVersion), c.firstVersion);
  EXPECT_EQ(field(a->rate.current), c.firstRate);
  EXPECT_EQ(field(b->deviceType), kDeviceAv);
  // The configured text "build QA-1000-X" is not stored as given; the stored text has its leading
  // word dropped.
  EXPECT_EQ(fixed_text(b->firmwareVersion), "QA-1400-X");
  // The configured rates 151 and 76 are read back from the answers as 200 and 100.
  EXPECT_EQ(field(b->rate.current), 100);
  // Registered, but nothing learnt from it.
  EXPECT_EQ(field(m->inUse), 1);
  EXPECT_EQ(field(m->sightings), 1);
  EXPECT_EQ(fixed_text(m->firmwareVersion), "");
  EXPECT_EQ(field(m->rate.current), 0);

  // A second round refreshes the same entries.
  discover_av_stations(d, net.transport.nicRecords[0].localMac.data());
  // The same slot address comes back, so the second round refreshes the entry instead of adding a
  // duplicate, and sightings counts the two rounds.
  EXPECT_EQ(find_station_by_mac(d, first.mac.data()), a);
  EXPECT_EQ(field(a->sightings), 2);
}

INSTANTIATE_TEST_SUITE_P(
    HeaderForms, AvDiscoveryTest,
    ::testing::Values(DiscoveryCase{"short", 1, 0, 1, 0, kDeviceAv, "QA-1000-MAC-3-3-3312", 200},
                      DiscoveryCase{"long", 4, 4, 4, 1, kDeviceAv2400, "QB-2400-MAC-5-2-5214", 200},
                      DiscoveryCase{"chip5_short", 5, 5, 1, 0, kDeviceAv, "QB-2405-MAC-3-3-3312", 200}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& p) { return std::string(p.param.name); });

class AvNetworkTest : public test::SimulatedDiscoveryTest {
 protected:
  AvNetworkTest() { d.state.local_adapter_is_av = 1; }
};

TEST_F(AvNetworkTest, AddingADeviceAsksInTheShortFormAndOtherFormsNotAtAll) {
  start(av_adapter(0, 4), {av_adapter(1, 4)});
  vendor.header_version = 7;
  // With header version 7 and no adding-device flag, no network-info request is sent at all.
  discover_av_stations(d, av_adapter(0).mac.data());
  EXPECT_TRUE(sent_vendor(mmtype::NETWORK_INFO).empty());

  d.state.addingDevice = 1;
  vendor.header_version = 4;
  const MacAddress local = av_adapter(0).mac;
  // While a device is being added, version 4 still produces a short request (byte 14 = 0) and
  // records header 1.
  EXPECT_EQ(send_vendor_request(d, local.data(), mmtype::NETWORK_INFO), 1);
  ASSERT_EQ(sent_vendor(mmtype::NETWORK_INFO).size(), 1u);
  EXPECT_EQ(sent_vendor(mmtype::NETWORK_INFO)[0][14], 0);
  EXPECT_EQ(d.state.lastNetworkInfoHeader, 1);
}

TEST_F(AvNetworkTest, WhileAddingALongHeaderAdapterIsStillReadInTheFormAsked) {
  const auto station = av_adapter(1, 4);
  start(av_adapter(0, 4), {station});
  vendor.header_version = 4;
  d.state.addingDevice = 1;
  // The adding-device flag makes discovery ask in the short form even though the adapter is
  // configured for version 4.
  discover_av_stations(d, av_adapter(0).mac.data());
  // The short request got a short answer, which is decoded and read as such.
  ASSERT_EQ(sent_vendor(mmtype::NETWORK_INFO).size(), 1u);
  StationEntry* entry = find_station_by_mac(d, station.mac.data());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(field(entry->inUse), 1);
  EXPECT_EQ(vendor.header_version, 4);  // lent for the answer only
}

TEST_F(AvNetworkTest, StationAnswersIsTheLivenessTest) {
  auto mute = av_adapter(2);
  mute.faults.silent = true;
  start(av_adapter(0), {av_adapter(1), mute});
  // station_answers is true for a responding adapter and false for the silent one.
  EXPECT_TRUE(station_answers(d, av_adapter(1).mac.data()));
  EXPECT_FALSE(station_answers(d, mute.mac.data()));
}

// Short-form payload: count at 18, 15-byte entries from 19, rate in entry byte 13.
std::vector<std::uint8_t> short_payload(std::uint8_t count, const std::vector<MacAddress>& macs) {
  // The first 19 bytes are zero apart from the count; each entry holds its MAC in bytes 0-5 and a
  // rate byte, with everything else zero.
  std::vector<std::uint8_t> payload(19, 0);
  payload[18] = count;
  for (const MacAddress& mac : macs) {
    std::vector<std::uint8_t> entry(15, 0);
    std::copy(mac.begin(), mac.end(), entry.begin());
    // 151 is the same rate byte the simulated adapters report, and it reads back as rate 200.
    entry[13] = 151;
    payload.insert(payload.end(), entry.begin(), entry.end());
  }
  return payload;
}

TEST_F(AvNetworkTest, LocalAdapterBroadcastAndEntriesBeyondThePayloadAreSkipped) {
  start(av_adapter(0), {av_adapter(1), av_adapter(2)});
  const MacAddress local = av_adapter(0).mac;
  // The count promises 255 entries; four arrived.
  const auto payload = short_payload(255, {local, av_adapter(1).mac, kBroadcastMac, av_adapter(2).mac});
  // Of the four entries that arrived, the local adapter and the broadcast address are skipped, so
  // two stations are registered. The other 251 promised entries are never read.
  EXPECT_EQ(register_av_stations(d, payload, NetworkInfoForm::Short), 2);

  std::vector<MacAddress> asked;
  // mac_at at the frame start reads the destination, so this lists the stations asked for a
  // version, in payload order.
  for (const auto& frame : sent_vendor(mmtype::GET_VERSION)) asked.push_back(mac_at(frame.data()));
  EXPECT_EQ(asked, (std::vector<MacAddress>{av_adapter(1).mac, av_adapter(2).mac}));
  EXPECT_EQ(find_station_by_mac(d, local.data()), nullptr);
  EXPECT_EQ(find_station_by_mac(d, kBroadcastMac.data()), nullptr);
  EXPECT_EQ(field(find_station_by_mac(d, av_adapter(2).mac.data())->rate.current), 200);
  // The third slot stays zero, so the skipped entries took no slot.
  EXPECT_TRUE(is_zero_mac(block().stations[2].mac.data()));
}

TEST_F(AvNetworkTest, PayloadsTooShortForTheirHeaderRegisterNothing) {
  start(av_adapter(0), {av_adapter(1)});
  // The 0xFF fill makes each payload claim 255 entries of broadcast MACs. Neither form may
  // register a station or send a version request from them.
  for (std::size_t length : {0u, 18u, 19u, 27u, 33u, 56u}) {
    std::vector<std::uint8_t> payload(length, 0xFF);  // a count of 255, broadcast entries
    EXPECT_EQ(register_av_stations(d, payload, NetworkInfoForm::Short), 0) << length;
    EXPECT_EQ(register_av_stations(d, payload, NetworkInfoForm::Long), 0) << length;
  }
  EXPECT_TRUE(sent_vendor(mmtype::GET_VERSION).empty());
}

// An adapter whose answer claims 255 stations in a frame holding two: a test responder,
// since the simulator always counts what it sends.
class OverclaimingAnswerTest : public test::DiscoveryTest {
 protected:
  const MacAddress local{0x00, 0xB0, 0x52, 0, 0, 0x01};
  const MacAddress stations[2] = {{0x00, 0xB0, 0x52, 0, 0, 0x02}, {0x00, 0xB0, 0x52, 0, 0, 0x03}};
  // Counts the version requests the responder sees, one per station asked.
  int versionRequests = 0;

  // Answers each frame sent on sim0 according to the little-endian type at offset 15. The reply
  // goes to the requester's source MAC at offset 6, and version answers come from the MAC the
  // request was addressed to.
  void SetUp() override {
    open_nics(1);
    net.transport.nicRecords[0].localMac = local;
    net.backend.attach("sim0", [this](std::span<const std::uint8_t> frame) {
      const std::uint16_t type = get_le16(frame.data() + 15);
      if (type == mmtype::NETWORK_INFO) arrive(0, network_info_answer(mac_at(frame.data() + 6)));
      if (type == mmtype::GET_VERSION) {
        versionRequests += 1;
        arrive(0, version_answer(mac_at(frame.data() + 6), mac_at(frame.data())));
      }
    });
  }
  // Sends the short payload with a count of 255 but only two entries behind it.
  std::vector<std::uint8_t> network_info_answer(const MacAddress& to) const {
    auto frame = test::make_frame(to, local, kEtherTypeHomePlugAv, 20);
    frame[15] = 0x39;
    frame[16] = 0xA0;
    frame[17] = 0x00, frame[18] = 0xB0, frame[19] = 0x52;
    const auto payload = short_payload(255, {stations[0], stations[1]});
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.resize(std::max<std::size_t>(frame.size(), 60), 0);
    return frame;
  }
  // The version text is counted: its length is at byte 22 and the text starts at byte 23.
  static std::vector<std::uint8_t> version_answer(const MacAddress& to, const MacAddress& from) {
    auto frame = test::make_frame(to, from, kEtherTypeHomePlugAv, 88);
    frame[15] = 0x01;
    frame[16] = 0xA0;
    frame[17] = 0x00, frame[18] = 0xB0, frame[19] = 0x52;
    frame[21] = 1;
    const std::string text = "QA-1000-X";
    frame[22] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), frame.begin() + 23);
    return frame;
  }
};

TEST_F(OverclaimingAnswerTest, OnlyTheEntriesThatArrivedAreRegistered) {
  d.state.local_adapter_is_av = 1;
  discover_av_stations(d, local.data());
  // Two version requests were sent, one per entry that arrived, not 255.
  EXPECT_EQ(versionRequests, 2);
  int listed = 0;
  // Summing inUse over the whole table shows that the overclaimed count filled no extra slots.
  for (const StationEntry& entry : block().stations) listed += entry.inUse;
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(fixed_text(find_station_by_mac(d, stations[1].data())->firmwareVersion), "QA-1000-X");
}

}  // namespace
}  // namespace zv
