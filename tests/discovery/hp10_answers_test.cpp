/*
 * Builds HomePlug 1.0 answer frames, queues them on sim0 and drains them with
 * process_hp10_answers, then checks each answer kind's effect. Network statistics turn into
 * station and adapter rates, status blocks go into the state or the dump log, and Turbo
 * identification and query answers fill in station and adapter details. The fixture gives the one
 * NIC a local MAC and a valid status before each test. The last test hands truncated frames
 * straight to handle_hp10_answer.
 */
#include "discovery/hp10_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/bytes.h"
#include "discovery/hp10_frames.h"
#include "discovery/rate_update.h"
#include "discovery/station_table.h"
#include "discovery/turbo_answers.h"
#include "discovery_fixture.h"
#include "packed_field.h"
#include "records/fixed_text.h"

namespace zv {
namespace {

using test::field;

using test::hp10_frame;
using test::station_mac;

const MacAddress kLocal{0x00, 0x04, 0x87, 0x00, 0x00, 0x01};

class Hp10AnswersTest : public test::DiscoveryTest {
 protected:
  Hp10AnswersTest() {
    open_nics(1);
    d.current_nic().localMac = kLocal;
    d.current_nic().statusValid = 1;
  }
  // Drains the queued frames; when given, text receives the note that some answers leave.
  std::uint8_t drain(std::string* text = nullptr) { return process_hp10_answers(d, text); }
  // Registers the station through the normal path and then forces its device type, which changes
  // how its statistics are rated.
  StationEntry& station(std::uint8_t last, std::int32_t type) {
    add_or_refresh_station(d, station_mac(last).data());
    StationEntry* entry = find_station_by_mac(d, station_mac(last).data());
    entry->deviceType = type;
    return *entry;
  }
  // Reads the whole dump log into one string.
  std::string dump_log() {
    std::ifstream in(logs.dump_log_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Network statistics answer: 0x1A, kind, average, two NIC counters, 12-byte records.
std::vector<std::uint8_t> statistics_answer(
    std::initializer_list<std::pair<MacAddress, std::uint16_t>> records) {
  // Kind at byte 0 and the NIC counters 11 and 12 at bytes 3-6. Each record is a MAC followed by
  // its value, 21 and 22 as little-endian words.
  std::vector<std::uint8_t> data(7, 0);
  data[0] = 3;  // HomePlug 1.0 kind, answer
  put_le16(&data[3], 11);
  put_le16(&data[5], 12);
  for (const auto& [mac, value] : records) {
    data.insert(data.end(), mac.begin(), mac.end());
    std::uint8_t fields[6] = {};
    put_le16(fields, value);
    put_le16(fields + 2, 21);
    put_le16(fields + 4, 22);
    data.insert(data.end(), fields, fields + 6);
  }
  // The length byte is always 187, whatever number of records is given.
  return test::hp10_frame(kLocal, kEntryNetworkStats, data, 187);
}

TEST_F(Hp10AnswersTest, StatisticsFeedStationsCapTurboAndAverage) {
  StationEntry& plain = station(1, kDeviceHomePlug10);
  StationEntry& turbo = station(2, kDeviceTurbo);
  int refreshedWith = -1;
  RecordingMainPage page;
  page.onRefresh = [&](int phase) { refreshedWith = phase; };
  d.mainPage = &page;
  d.state.scanPhase = 3;

  // The records are listed in the opposite order to registration, so they must be matched by MAC,
  // not by position.
  arrive(0, statistics_answer({{station_mac(2), 600}, {station_mac(1), 600}}));
  EXPECT_EQ(drain(), 1);

  // Both expected rates are truncated to whole numbers. The Turbo station is rated from 3151
  // rather than its raw 600.
  const double plainRate = std::trunc(rate_mbps(600, RateRule::HomePlug10));
  const double turboRate = std::trunc(rate_mbps(3151, RateRule::HomePlug10));  // 519 × 85 / 14
  EXPECT_EQ(field(plain.rate.current), plainRate);
  EXPECT_EQ(field(turbo.rate.current), turboRate);
  EXPECT_EQ(field(turbo.rate.counterA), 21u);
  EXPECT_EQ(field(turbo.rate.counterB), 22u);
  // The adapter value is the sum of the two station rates, times 42, halved, truncated to 16 bits,
  // and then converted like a station rate.
  const auto average = static_cast<std::uint16_t>((plainRate + turboRate) * 42 / 2);
  EXPECT_EQ(field(block().nicRate.current), std::trunc(rate_mbps(average, RateRule::HomePlug10)));
  EXPECT_EQ(field(block().nicRate.counterA), 11u);
  EXPECT_EQ(field(block().nicRate.counterB), 12u);
  // The main page is refreshed with the current scan phase, 3.
  EXPECT_EQ(refreshedWith, 3);
}

TEST_F(Hp10AnswersTest, StatisticsWithoutStationsGiveAZeroAverage) {
  block().nicRate.current = 40;
  arrive(0, statistics_answer({{station_mac(1), 600}}));
  EXPECT_EQ(drain(), 1);
  // No station is registered, so the one record matches nothing. The average drops from 40 to 0
  // and is marked as changed.
  EXPECT_EQ(field(block().nicRate.current), 0.0);
  EXPECT_EQ(block().nicRate.changed, 1);
}

TEST_F(Hp10AnswersTest, OwnNetworkStatisticsRequestIsIgnored) {
  station(1, kDeviceHomePlug10);
  auto request = statistics_answer({{station_mac(1), 600}});
  // The first data byte is set to 0x80, which makes the frame our own request. It is not handled:
  // nothing is refreshed and no rate is set.
  request[17] = 0x80;
  bool refreshed = false;
  RecordingMainPage page;
  page.onRefresh = [&](int) { refreshed = true; };
  d.mainPage = &page;
  arrive(0, request);
  EXPECT_EQ(drain(), 0);
  EXPECT_FALSE(refreshed);
  EXPECT_EQ(field(block().stations[0].rate.current), 0.0);
}

TEST_F(Hp10AnswersTest, StatisticsAnswerRegistersItsSender) {
  arrive(0, hp10_frame(station_mac(5), kEntryStatisticsAnswer, {}));
  arrive(0, hp10_frame(station_mac(5), kEntryStatisticsAnswer, {}));
  // One drain handles both frames. The sender is registered once and counted as seen twice.
  EXPECT_EQ(drain(), 1);
  ASSERT_NE(find_station_by_mac(d, station_mac(5).data()), nullptr);
  EXPECT_EQ(field(find_station_by_mac(d, station_mac(5).data())->sightings), 2);
}

TEST_F(Hp10AnswersTest, AnAvFrameStopsTheDraining) {
  arrive(0, hp10_frame(station_mac(5), kEntryStatisticsAnswer, {}));
  arrive(0, test::make_frame(kLocal, station_mac(9), kEtherTypeHomePlugAv));
  arrive(0, hp10_frame(station_mac(6), kEntryStatisticsAnswer, {}));
  // Draining stops at the AV frame. Station 6, queued behind it, waits for the next drain, which
  // registers it.
  EXPECT_EQ(drain(), 0);
  EXPECT_EQ(find_station_by_mac(d, station_mac(6).data()), nullptr);
  EXPECT_EQ(drain(), 1);
  EXPECT_NE(find_station_by_mac(d, station_mac(6).data()), nullptr);
}

TEST_F(Hp10AnswersTest, DrainingIdlesBetweenFramesWithTheTimeLeft) {
  std::vector<std::uint64_t> left;
  // Records the time left each time draining waits between frames; the budget starts at 100 ms.
  d.transport.idleHook = [&](std::uint64_t usLeft) { left.push_back(usLeft); };
  arrive(0, hp10_frame(station_mac(5), kEntryStatisticsAnswer, {}));
  arrive(0, hp10_frame(station_mac(6), kEntryStatisticsAnswer, {}));
  drain();
  EXPECT_EQ(left, (std::vector<std::uint64_t>{100'000, 99'000}));  // a frame costs 1 ms
}

// Status answer: kind, then the 50-byte block.
std::vector<std::uint8_t> status_answer(std::uint8_t kind, std::uint8_t fill) {
  // With fill 0xFF the first seven block bytes are equal, which makes the block unreadable.
  std::vector<std::uint8_t> data(51, fill);
  data[0] = kind;
  data[8] = 0x42;  // only the first seven block bytes decide
  return test::hp10_frame(kLocal, kEntryStatus, data, 0x33);
}

struct UnreadableBlockCase {
  std::uint8_t kind;
  const char* tag;
};

class UnreadableStatusBlockTest : public Hp10AnswersTest,
                                  public ::testing::WithParamInterface<UnreadableBlockCase> {};

// The unreadable block leaves statusBlockSeen at 0. The log gets a blank line, then the kind's tag
// and all 50 bytes in lowercase hex, with block byte 7 showing 42.
TEST_P(UnreadableStatusBlockTest, GoesToTheDumpLogNotTheState) {
  const auto c = GetParam();
  arrive(0, status_answer(c.kind, 0xFF));
  drain();
  EXPECT_EQ(d.state.statusBlockSeen, 0);
  const std::string log = dump_log();
  std::string expected = std::string(c.tag);
  for (int i = 0; i < 50; ++i) expected += i == 7 ? " 42" : " ff";
  EXPECT_NE(log.find("\n\n" + expected + "\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStatusBlockTest,
                         ::testing::Values(UnreadableBlockCase{1, "**EEPROM**"},
                                           UnreadableBlockCase{2, "** RAM  **"}));

struct StatusCase {
  std::int32_t statusValid;
  std::uint8_t kind;
  bool taken;
};

class StatusBlockTest : public Hp10AnswersTest,
                        public ::testing::WithParamInterface<StatusCase> {};

// Of the four cases, only a kind-2 block on a NIC whose statusValid is 1 is refused.
TEST_P(StatusBlockTest, IsTakenWhenItsKindFitsTheNic) {
  const auto c = GetParam();
  d.current_nic().statusValid = c.statusValid;
  auto frame = status_answer(c.kind, 0x10);
  frame[19] = 0x11;  // not seven equal bytes
  arrive(0, frame);
  drain();
  EXPECT_EQ(d.state.statusBlockSeen, c.taken ? 1 : 0);
  // Frame byte 19 is block byte 1, set to 0x11 above, so it shows whether the block was copied.
  EXPECT_EQ(d.state.statusBlock50[1], c.taken ? 0x11 : 0);
  // A readable block never writes the dump log, whether it is taken or refused.
  EXPECT_FALSE(std::filesystem::exists(logs.dump_log_path()));
}

// (A kind-1 answer makes the receive snoop raise statusValid first, so it is always taken.)
INSTANTIATE_TEST_SUITE_P(Kinds, StatusBlockTest,
                         ::testing::Values(StatusCase{1, 1, true}, StatusCase{0, 2, true},
                                           StatusCase{1, 2, false}, StatusCase{0, 1, true}));

// Turbo identification: 00 04 87, selector | 0x80, remote flag, 0, version form and
// numbers, then counted manufacturer and model.
std::vector<std::uint8_t> identification(const MacAddress& from, bool remote, std::uint8_t form,
                                         std::uint8_t major, std::uint8_t minor,
                                         const std::string& maker, const std::string& model) {
  std::vector<std::uint8_t> data = {0x00, 0x04, 0x87, 0x90, remote ? std::uint8_t{1} : std::uint8_t{0},
                                    0, form, major, minor};
  // Each string is counted by one length byte, so its size is cut to 8 bits.
  data.push_back(static_cast<std::uint8_t>(maker.size()));
  data.insert(data.end(), maker.begin(), maker.end());
  data.push_back(static_cast<std::uint8_t>(model.size()));
  data.insert(data.end(), model.begin(), model.end());
  return test::hp10_frame(from, kEntryTurbo, data);
}

TEST_F(Hp10AnswersTest, TurboIdentificationOfTheLocalAdapter) {
  const MacAddress other{0x00, 0x04, 0x87, 0x00, 0x00, 0x09};
  // With the remote flag clear, the sender is the local adapter: the NIC's MAC becomes the
  // sender's, and form 1 with minor 0x15 reads as Version 1.2.
  arrive(0, identification(other, false, 1, 0, 0x15, "", "TurboPlug"));
  EXPECT_EQ(drain(), 1);
  EXPECT_EQ(d.state.turboFound, 1);
  EXPECT_EQ(d.current_nic().localMac, other);
  EXPECT_EQ(fixed_text(d.state.turboVersionText), "Version 1.2");
  EXPECT_EQ(fixed_text(d.state.turboManufacturer), " ");  // counted length 0
  EXPECT_EQ(fixed_text(d.state.turboModel), "TurboPlug");
}

TEST_F(Hp10AnswersTest, TurboIdentificationOfAKnownStation) {
  StationEntry& entry = station(3, kDeviceHomePlug10);
  // The entry is made stale first so that the refresh shows: it is in use again and its countdown
  // is back to 3.
  entry.countdown = 1;
  entry.inUse = 0;
  arrive(0, identification(station_mac(3), true, 0, 2, 7, std::string(120, 'M'), ""));
  arrive(0, identification(station_mac(4), true, 0, 2, 7, "Unknown", "Station"));
  drain();
  EXPECT_EQ(field(entry.inUse), 1);
  EXPECT_EQ(entry.countdown, 3);
  EXPECT_EQ(field(entry.deviceType), kDeviceTurbo);
  EXPECT_EQ(entry.typeChanged, 1);
  EXPECT_EQ(fixed_text(entry.firmwareVersion), "Version 2.7");
  EXPECT_EQ(fixed_text(entry.manufacturer), std::string(79, 'M'));  // cut to the field
  EXPECT_EQ(fixed_text(entry.model), " ");
  EXPECT_EQ(find_station_by_mac(d, station_mac(4).data()), nullptr);  // never created here
  EXPECT_EQ(d.state.turboFound, 0);
}

TEST(TurboVersionText, FollowsTheVersionForm) {
  // Form 1 takes the text from the last number alone (0x15 gives 1.2, 0x16 gives 1.4, and the 9
  // never appears). Forms 0 and 2 print major.minor.
  EXPECT_EQ(turbo_version_text(1, 9, 0x15), "Version 1.2");
  EXPECT_EQ(turbo_version_text(1, 9, 0x16), "Version 1.4");
  EXPECT_EQ(turbo_version_text(0, 2, 7), "Version 2.7");
  EXPECT_EQ(turbo_version_text(2, 10, 255), "Version 10.255");
}

struct FirmwareCase {
  const char* text;
  std::uint8_t tooOld;
};

class TurboFirmwareTest : public Hp10AnswersTest,
                          public ::testing::WithParamInterface<FirmwareCase> {};

// The entry's length byte counts the selector and the text; the byte behind the entry
// (here an 'X') is not part of the text.
TEST_P(TurboFirmwareTest, OldFirmwareIsFlagged) {
  const auto c = GetParam();
  std::vector<std::uint8_t> data = {kTurboQueryFirmware};
  data.insert(data.end(), c.text, c.text + std::strlen(c.text));
  auto frame = hp10_frame(kLocal, kEntryTurboQueryAnswer, data);
  // 17 header bytes plus the selector and the text put the 'X' just past the entry.
  frame[17 + data.size()] = 'X';
  arrive(0, frame);
  EXPECT_EQ(drain(), 1);
  EXPECT_EQ(fixed_text(d.state.turboFirmwareText), c.text);
  EXPECT_EQ(d.state.turboFirmwareTooOld, c.tooOld);
}

// The 1.5 and 1.6 texts are flagged while 1.8 and 2.6 are not; a bare "1.6" is not flagged either.
INSTANTIATE_TEST_SUITE_P(Versions, TurboFirmwareTest,
                         ::testing::Values(FirmwareCase{"TurboFirmware 1.6.3", 1},
                                           FirmwareCase{"TurboFirmware 1.5.0", 1},
                                           FirmwareCase{"TurboFirmware 1.8.1", 0},
                                           FirmwareCase{"TurboFirmware 2.6.1", 0},
                                           FirmwareCase{"1.6", 0}));

TEST_F(Hp10AnswersTest, TurboKeyAnswerSetsTheNetworkKey) {
  // The byte after the selector is skipped, and the next eight bytes become the key.
  arrive(0, hp10_frame(kLocal, kEntryTurboQueryAnswer, {kTurboQueryKey, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(drain(), 1);
  EXPECT_EQ(d.state.hp10Network.key, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Hp10AnswersTest, OtherTurboAnswersOnlyLeaveANote) {
  std::string text;
  // Each note shows the first data byte in parentheses: 5, then 6.
  arrive(0, hp10_frame(kLocal, kEntryTurbo, {0x05, 0x04, 0x87, 0x80 | kTurboExtendedStats}));
  drain(&text);
  EXPECT_EQ(text, "Extended Stats response recieved (5).");
  arrive(0, hp10_frame(kLocal, kEntryTurbo, {0x06, 0x04, 0x87, 0x80 | 0x31}));
  drain(&text);
  EXPECT_EQ(text, "Unknown private response recieved (6).");
  // Without the answer bit it is a request, not handled.
  arrive(0, hp10_frame(kLocal, kEntryTurbo, {0x06, 0x04, 0x87, kTurboIdentification}));
  EXPECT_EQ(drain(), 0);
}

TEST_F(Hp10AnswersTest, TurboRateAnswerFeedsKnownStations) {
  // The local adapter is marked Turbo for this answer.
  d.state.local_adapter_is_turbo = 1;
  StationEntry& entry = station(1, kDeviceTurbo);
  std::vector<std::uint8_t> data = {0x00, 0x04, 0x87, 0x80 | kTurboRates};
  // The first record names station 9, which is not registered and is passed over. The second is
  // station 1's, and its big-endian 1000 becomes rate 28.
  for (const MacAddress& mac : {station_mac(9), station_mac(1)}) {
    data.insert(data.end(), mac.begin(), mac.end());
    const std::uint8_t rest[8] = {0x03, 0xE8, 0, 0, 0, 0, 0, 0};  // 1000, big-endian
    data.insert(data.end(), rest, rest + 8);
  }
  arrive(0, hp10_frame(kLocal, kEntryTurbo, data, 3 + 2 * 14));
  EXPECT_EQ(drain(), 1);
  EXPECT_EQ(field(entry.rate.current), 28);
}

// Frames cut anywhere are read only as far as they go (each is handed over in a buffer of
// exactly its length, so the sanitizer build sees any read beyond).
class TruncatedAnswerTest : public Hp10AnswersTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TruncatedAnswerTest, IsReadOnlyAsFarAsItGoes) {
  const std::size_t length = GetParam();
  station(1, kDeviceTurbo);
  const std::vector<std::vector<std::uint8_t>> answers = {
      statistics_answer({{station_mac(1), 600}}),
      status_answer(1, 0x10),
      identification(station_mac(1), true, 0, 1, 2, std::string(60, 'x'), "model"),
      hp10_frame(kLocal, kEntryTurboQueryAnswer, {kTurboQueryFirmware, 'a', 'b'}, 255),
      hp10_frame(kLocal, kEntryTurboQueryAnswer, {kTurboQueryKey, 0, 1, 2, 3, 4, 5, 6, 7, 8}),
      hp10_frame(kLocal, kEntryTurbo, {0, 4, 0x87, 0x80 | kTurboRates, 1, 2, 3}, 255),
  };
  // Every answer kind is cut to the same length, so each length falls inside a different part of
  // each kind.
  for (const auto& answer : answers) {
    std::vector<std::uint8_t> frame(answer.begin(),
                                    answer.begin() + static_cast<std::ptrdiff_t>(std::min(answer.size(), length)));
    handle_hp10_answer(d, frame, nullptr);
  }
  // Even when cut short, the status answer must not be taken as a block.
  EXPECT_EQ(d.state.statusBlockSeen, 0);
}

// The lengths step through the 14-byte Ethernet header, the entry head, and points inside each
// body, up to just short of a full status answer.
INSTANTIATE_TEST_SUITE_P(Lengths, TruncatedAnswerTest,
                         ::testing::Values(14u, 15u, 16u, 17u, 18u, 20u, 21u, 23u, 24u, 26u, 27u,
                                           30u, 36u, 40u, 67u));

}  // namespace
}  // namespace zv
