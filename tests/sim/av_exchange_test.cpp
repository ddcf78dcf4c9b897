// HomePlug AV single-frame exchanges with the simulated adapters, requests written from
// the documented byte layouts and answers read at the documented offsets.

#include <gtest/gtest.h>

#include "sim/sim_keys.h"
#include "sim_test_support.h"

namespace zv::sim::test {
namespace {

// Station C alone starts on this key. The set-key tests move other adapters onto it, and the
// network-info checks count who shares it.
const Key kPrivateNmk = av_network_key("Private-Net-1");

// Starts from the family's default configuration and changes only the PHY rate. The network-info
// answers report that rate per station, which is why 120 and 80 are checked below.
AdapterConfig av(const MacAddress& mac, double rate = 150) {
  AdapterConfig a = default_adapter(Family::HomePlugAv, mac);
  a.phyRateMbps = rate;
  return a;
}

// Local adapter with three stations: A answers, B is silent, C is in another network.
Scenario home(std::uint8_t chipCode = 1) {
  // The chip code picks both the code GET_VERSION reports and the version text it returns.
  // NetworkInfoHeaders shows chip 4 understanding the long header and chip 1 not.
  AdapterConfig local = av(kLocalMac);
  local.chipCode = chipCode;
  local.versionText = chipCode == 4 ? "QA-2400-MAC-5-2" : "QA-1000-MAC-3-3";
  AdapterConfig b = av(kStationB, 80);
  // B keeps the default network key, so it still appears in the local adapter's station list
  // although it never answers.
  b.faults.silent = true;
  AdapterConfig c = av(kStationC, 60);
  // C is the only station given a different key. That keeps it out of the station list and
  // unreachable until the local adapter moves to kPrivateNmk.
  c.networkKey = kPrivateNmk;
  return one_nic(local, {av(kStationA, 120), b, c});
}

// Payload layout: a leading byte 1, the new key, the selector, the target MAC and the DAK, then
// zero padding.
Bytes set_key_payload(const Key& nmk, std::uint8_t selector, const MacAddress& target, const Key& dak) {
  Bytes p{0x01};
  append(p, nmk);
  p.push_back(selector);
  append(p, target);
  append(p, dak);
  // The payload starts at frame offset 20, so 44 bytes end at offset 63 and the frame is 64 bytes
  // long.
  p.resize(44, 0);  // up to frame offset 63
  return p;
}

// Written byte for byte instead of through vendor_request, so the simulator's parsing of the raw
// layout is checked, not just its agreement with the helper.
TEST(AvExchange, GetVersionFromTheDocumentedRequestBytes) {
  SimulatedWire wire(home());
  // GET_VERSION to the local management address, 64 bytes.
  Bytes request{0x00, 0xB0, 0x52, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x29, 0x00, 0x00, 0x01,
                0x88, 0xE1, 0x00, 0x00, 0xA0, 0x00, 0xB0, 0x52};
  // Zero-padded to 64 bytes, the same frame size the set-key requests reach.
  request.resize(64, 0);
  const auto answers = wire.exchange(request);
  // Exactly one answer comes back, from the local adapter.
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  // The fixed-offset reads below run up to the end of the version text, so the size is checked
  // before indexing.
  ASSERT_GE(a.size(), 88u);
  EXPECT_EQ(mac_in(a, 0), kPcMac);
  EXPECT_EQ(mac_in(a, 6), kLocalMac);  // its own address, not the management one
  // Bytes 12 to 19 match the request except byte 15, which goes from 0x00 to 0x01. Read
  // little-endian at 15, the type moves from 0xA000 to 0xA001, one above the request's.
  EXPECT_EQ(Bytes(a.begin() + 12, a.begin() + 20), (Bytes{0x88, 0xE1, 0x00, 0x01, 0xA0, 0x00, 0xB0, 0x52}));
  EXPECT_EQ(a[20], 0);  // status
  EXPECT_EQ(a[21], 1);  // chip code
  // Byte 22 holds the text length and the text follows from 23. home() set this string for the
  // default chip code 1.
  EXPECT_EQ(std::string(a.begin() + 23, a.begin() + 23 + a[22]), "QA-1000-MAC-3-3");
}

// Empty answeredBy means no answer may arrive. Otherwise it is the MAC expected at the answer's
// source offset 6.
struct VersionCase {
  const char* name;
  MacAddress destination;
  std::optional<MacAddress> answeredBy;
};

class GetVersionRouting : public ::testing::TestWithParam<VersionCase> {};

TEST_P(GetVersionRouting, OnlyReachableAdaptersAnswer) {
  SimulatedWire wire(home());
  // vendor_request builds a frame of type 0xA000, the same type the hand-written GET_VERSION
  // request carries.
  const auto answers = wire.exchange(vendor_request(GetParam().destination, kPcMac, 0xA000));
  if (!GetParam().answeredBy) {
    EXPECT_TRUE(answers.empty());
    return;
  }
  ASSERT_EQ(answers.size(), 1u);
  // Offset 6 is the sender, so this checks which adapter answered, not just that one did.
  EXPECT_EQ(mac_in(answers[0], 6), *GetParam().answeredBy);
}

// B shares the network but is silent, C holds another key, and the last MAC belongs to no adapter.
// All three must stay unanswered.
INSTANTIATE_TEST_SUITE_P(
    Destinations, GetVersionRouting,
    ::testing::Values(VersionCase{"LocalOwnMac", kLocalMac, kLocalMac},
                      VersionCase{"StationInTheNetwork", kStationA, kStationA},
                      VersionCase{"SilentStation", kStationB, std::nullopt},
                      VersionCase{"StationInAnotherNetwork", kStationC, std::nullopt},
                      VersionCase{"NobodyThere", MacAddress{0x00, 0xB0, 0x52, 9, 9, 9}, std::nullopt}),
    CaseName());

TEST(AvExchange, NetworkInfoShortHeaderListsStationsSharingTheNmk) {
  SimulatedWire wire(home());
  const auto answers = wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA038));
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  // The type read little-endian at 15 is the request's 0xA038 plus one.
  EXPECT_EQ(le16(a, 15), 0xA039);
  const std::size_t p = 20;  // position 0 of the payload
  ASSERT_EQ(a.at(p + 18), 2);  // A and the silent B; C holds another NMK
  EXPECT_EQ(mac_in(a, p + 19), kStationA);
  // Entries here are 15 bytes long, with the MAC at the start and a rate byte at +13. home() gave
  // A a rate of 120 and B a rate of 80.
  EXPECT_EQ(a.at(p + 19 + 13), 120);
  EXPECT_EQ(mac_in(a, p + 19 + 15), kStationB);
  EXPECT_EQ(a.at(p + 19 + 15 + 13), 80);
}

// Describes one request form: the chip code for the local adapter, whether the long header
// replaces the short one, and whether any answer is expected.
struct HeaderCase {
  const char* name;
  std::uint8_t chipCode;
  bool longRequest;
  bool answered;
};

class NetworkInfoHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(NetworkInfoHeaders, AnswerInTheRequestsForm) {
  const HeaderCase& c = GetParam();
  SimulatedWire wire(home(c.chipCode));
  Bytes request = vendor_request(kLocalMac, kPcMac, 0xA038);
  // Copies 12 bytes over frame offsets 14 to 25. The answer must then echo the first of them at 14
  // and use the longer layout.
  if (c.longRequest) {
    const Bytes longHeader{0x01, 0x38, 0xA0, 0x00, 0x00, 0x00, 0xB0, 0x52, 0x00, 0x00, 0x00, 0x00};
    std::copy(longHeader.begin(), longHeader.end(), request.begin() + 14);
    // Re-padded so the frame is 64 bytes whatever length vendor_request produced.
    request.resize(64, 0);
  }
  const auto answers = wire.exchange(request);
  if (!c.answered) {
    EXPECT_TRUE(answers.empty());
    return;
  }
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  // Byte 14 echoes the request's form: 1 for the long header, 0 for the short one.
  EXPECT_EQ(a[14], c.longRequest ? 1 : 0);
  if (!c.longRequest) {
    // Short answers keep the station count at payload offset 18, as in the test above.
    EXPECT_EQ(a.at(20 + 18), 2);
    return;
  }
  EXPECT_EQ(Bytes(a.begin() + 19, a.begin() + 22), (Bytes{0x00, 0xB0, 0x52}));
  const std::size_t p = 27;
  // In the long layout the payload starts at 27 and the count sits at its offset 27. Entries are
  // 24 bytes, with the rate as a 16-bit value at +16, again 120 for A and 80 for B.
  ASSERT_EQ(a.at(p + 27), 2);
  EXPECT_EQ(mac_in(a, p + 33), kStationA);
  EXPECT_EQ(le16(a, p + 33 + 16), 120);
  EXPECT_EQ(mac_in(a, p + 33 + 24), kStationB);
  EXPECT_EQ(le16(a, p + 33 + 24 + 16), 80);
}

// Chip 1 answers only the short form, while chip 4 answers both forms.
INSTANTIATE_TEST_SUITE_P(Forms, NetworkInfoHeaders,
                         ::testing::Values(HeaderCase{"Chip1Short", 1, false, true},
                                           HeaderCase{"Chip4Short", 4, false, true},
                                           HeaderCase{"Chip4Long", 4, true, true},
                                           HeaderCase{"Chip1LongIsNotUnderstood", 1, true, false}),
                         CaseName());

TEST(AvExchange, SetKeySelector15MovesTheLocalAdapterIntoTheNewNetwork) {
  SimulatedWire wire(home());
  // Selector 15 addressed to the local adapter itself, carrying kPrivateNmk.
  const auto answers =
      wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA050, set_key_payload(kPrivateNmk, 15, kLocalMac, Key{})));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(le16(answers[0], 15), 0xA051);
  // Byte 20 is the status, and 0 means the change was accepted.
  EXPECT_EQ(answers[0][20], 0);
  // The key change is checked on the adapter's own state, not only in the reply.
  EXPECT_EQ(wire.adapter(kLocalMac).network_key(), kPrivateNmk);
  // Now only C shares the NMK, and A is out of reach.
  const auto info = wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA038));
  ASSERT_EQ(info.size(), 1u);
  // Frame offset 38 is payload offset 18, the station count. It drops to 1 because A and B still
  // hold the old key.
  ASSERT_EQ(info[0].at(38), 1);
  EXPECT_EQ(mac_in(info[0], 39), kStationC);
  // A now sits in another network, so even GET_VERSION to it goes unanswered, as
  // StationInAnotherNetwork showed for C.
  EXPECT_TRUE(wire.exchange(vendor_request(kStationA, kPcMac, 0xA000)).empty());
}

// An empty taker means no adapter may end up on the fresh key. The expected status is the byte at
// 20 of the local adapter's confirmation.
struct HandOverCase {
  const char* name;
  MacAddress owner;       // whose device password gives the DAK sent
  MacAddress target;
  std::uint8_t expectedStatus;
  std::optional<MacAddress> taker;
};

class SetKeySelector0 : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(SetKeySelector0, OnlyTheStationWithThatDakTakesTheKey) {
  const HandOverCase& c = GetParam();
  SimulatedWire wire(home());
  // The DAK comes from the owner's device password, so only that adapter should match it.
  const Key dak = av_device_key(wire.adapter(c.owner).config().devicePassword);
  const Key fresh = av_network_key("Fresh-Network");
  const auto answers =
      wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA050, set_key_payload(fresh, 0, c.target, dak)));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(mac_in(answers[0], 6), kLocalMac);  // the local adapter confirms
  EXPECT_EQ(answers[0][20], c.expectedStatus);
  // Exactly the taker must hold the fresh key. With taker empty, the comparison is false for every
  // MAC, so no adapter may hold it.
  for (const MacAddress& mac : {kLocalMac, kStationA, kStationB, kStationC})
    EXPECT_EQ(wire.adapter(mac).network_key() == fresh, c.taker == mac) << format_mac(mac);
}

// The target must be broadcast or the DAK owner's own MAC; aiming A's DAK at C gets status 1. C
// joins with its own DAK although it is in another network, silent B takes nothing, and the local
// adapter's own DAK is not taken by anyone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetKeySelector0,
    ::testing::Values(HandOverCase{"RightDakBroadcastTarget", kStationA, kBroadcastMac, 0, kStationA},
                      HandOverCase{"RightDakOwnMac", kStationA, kStationA, 0, kStationA},
                      HandOverCase{"RightDakOtherTarget", kStationA, kStationC, 1, std::nullopt},
                      HandOverCase{"StationOfAnotherNetworkJoins", kStationC, kBroadcastMac, 0, kStationC},
                      HandOverCase{"SilentStationTakesNothing", kStationB, kBroadcastMac, 1, std::nullopt},
                      HandOverCase{"WrongDak", kLocalMac, kBroadcastMac, 1, std::nullopt}),
    CaseName());

// A local adapter that misbehaves on set-key requests alone: unanswered, answered with a
// failure status (and nothing taken), or answered late (the key taken at once).
struct SetKeyFaultCase {
  const char* name;
  // Turns on one set-key fault in the scenario's local configuration.
  void (*apply)(Faults&);
  // Confirmations expected from the first exchange, and then from the second exchange, which waits
  // 1000 ms.
  std::size_t answersAtOnce;
  std::size_t answersLater;
  std::uint8_t status;
  bool taken;
};

class SetKeyFaults : public ::testing::TestWithParam<SetKeyFaultCase> {};

TEST_P(SetKeyFaults, OnlyTheSetKeyAnswerChanges) {
  const SetKeyFaultCase& c = GetParam();
  Scenario scenario = home();
  // The fault is set before the wire is built from the scenario.
  c.apply(scenario.nics[0].local->faults);
  SimulatedWire wire(scenario);
  const auto now = wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA050, set_key_payload(kPrivateNmk, 15, kLocalMac, Key{})));
  EXPECT_EQ(now.size(), c.answersAtOnce);
  // Waiting 1000 ms is long enough for the 500 ms late confirmation to arrive together with a
  // fresh GET_VERSION answer.
  const auto later = wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA000), 1000);
  ASSERT_EQ(later.size(), 1 + c.answersLater);  // GET_VERSION is answered as ever
  std::vector<Bytes> confirmations;
  // Confirmations are picked out by type 0xA051 from both batches, since a late one lands in the
  // second.
  for (const auto* frames : {&now, &later})
    for (const Bytes& frame : *frames)
      if (le16(frame, 15) == 0xA051) confirmations.push_back(frame);
  ASSERT_EQ(confirmations.size(), c.answersAtOnce + c.answersLater);
  for (const Bytes& answer : confirmations) EXPECT_EQ(answer[20], c.status);
  // Taken means the local adapter now holds kPrivateNmk.
  EXPECT_EQ(wire.adapter(kLocalMac).network_key() == kPrivateNmk, c.taken);
}

// FailureStatus answers at once with status 3 and keeps the old key. Late answers only in the
// second exchange but has taken the key already.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetKeyFaults,
    ::testing::Values(SetKeyFaultCase{"Unanswered", [](Faults& f) { f.setKeySilent = true; }, 0, 0, 0, false},
                      SetKeyFaultCase{"FailureStatus", [](Faults& f) { f.setKeyStatus = 3; }, 1, 0, 3, false},
                      SetKeyFaultCase{"Late", [](Faults& f) { f.setKeyLateMs = 500; }, 0, 1, 0, true}),
    CaseName());

TEST(AvExchange, AnAdapterDeafToReadsStillAnswersTheRest) {
  Scenario scenario = home();
  scenario.nics[0].local->faults.readSilent = true;
  SimulatedWire wire(scenario);
  Bytes read{0x02, 0x00, 0x00, 0x04, 0, 0, 0, 0};  // module 2, 1024 bytes from 0
  // Given 100 ms, the read still gets no answer.
  EXPECT_TRUE(wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA024, read), 100).empty());
  // The same adapter still answers GET_VERSION, so only reads are silenced.
  EXPECT_EQ(wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA000)).size(), 1u);
}

TEST(AvExchange, RestoreDefaultsReturnsFactoryKeyAndName) {
  AdapterConfig local = av(kLocalMac);
  local.name = "Factory name";
  SimulatedWire wire(one_nic(local));
  // Moves the adapter off the default key first, so the restore has something to undo.
  wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA050, set_key_payload(kPrivateNmk, 15, kLocalMac, Key{})));
  ASSERT_EQ(wire.adapter(kLocalMac).network_key(), kPrivateNmk);
  // The 20-byte request, padded by the transport.
  const Bytes request{0x00, 0xB0, 0x52, 0x00, 0x10, 0x01, 0x00, 0x0C, 0x29, 0x00,
                      0x00, 0x01, 0x88, 0xE1, 0x00, 0x7C, 0xA0, 0x00, 0xB0, 0x52};
  const auto answers = wire.exchange(request);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(le16(answers[0], 15), 0xA07D);
  EXPECT_EQ(answers[0][20], 0);
  // The key returns to the family default while the configured name is kept, and exactly one
  // restore is counted.
  EXPECT_EQ(wire.adapter(kLocalMac).network_key(), default_network_key(Family::HomePlugAv));
  EXPECT_EQ(wire.adapter(kLocalMac).device_name(), "Factory name");
  EXPECT_EQ(wire.adapter(kLocalMac).writes().restoreDefaults, 1u);
}

class ReadDeviceBlock : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ReadDeviceBlock, AnswersWithTheConfiguredCode) {
  AdapterConfig local = av(kLocalMac);
  local.deviceBlockCode = GetParam();
  SimulatedWire wire(one_nic(local));
  // Type 0xA058 is answered as 0xA059.
  const auto answers = wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA058));
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  EXPECT_EQ(le16(a, 15), 0xA059);
  // Byte 20 carries the configured code rather than a fixed status, so 16 and 1 come back as
  // given.
  EXPECT_EQ(a[20], GetParam());
  // Byte 21 is a length, and the frame must hold that many bytes after offset 22.
  EXPECT_GE(a.size(), 22u + a[21]);
}

INSTANTIATE_TEST_SUITE_P(Codes, ReadDeviceBlock, ::testing::Values(0, 16, 1));

}  // namespace
}  // namespace zv::sim::test
