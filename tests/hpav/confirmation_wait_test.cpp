// Waiting for an answer on the in-memory transport and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "hpav/hpav_test_support.h"
#include "hpav/vendor_layer.h"
#include "support/hostile_frames.h"
#include "support/memory_network.h"

namespace zv {
namespace {

using test::kDevice;
using test::vendor_frame;
using Bytes = std::vector<std::uint8_t>;

// Status is written at byte 20 only for a short-header frame longer than 20 bytes; long-header
// frames and frames too short to hold it keep the zero fill.
Bytes answer(std::uint16_t type, std::uint8_t status, std::size_t length = 60, bool longHeader = false) {
  Bytes frame = vendor_frame(type, length, longHeader);
  if (length > 20 && !longHeader) frame[20] = status;
  return frame;
}

class WaitTest : public ::testing::Test {
 protected:
  WaitTest() {
    net.add_nics(1);
    net.transport.open_all_nics();
  }
  // Delivers on sim0, the only NIC this fixture opens.
  void arrive(const Bytes& frame) { net.backend.deliver("sim0", frame); }

  test::MemoryNetwork net;
  VendorLayer layer{net.transport};
  VendorResult result;
};

// One parameter case: the frames waiting before the call, whether the wait should succeed, and the
// MMTYPE the result must then carry.
struct WaitCase {
  const char* name;
  std::vector<Bytes> frames;
  bool accepted;
  std::uint16_t acceptedType;
};

class WaitForSetKey : public WaitTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitForSetKey, AcceptsOnlyAGoodAnswerToTheRequest) {
  for (const Bytes& frame : GetParam().frames) arrive(frame);
  // Reset before waiting so the count below reflects only this wait: 1 when an answer was taken, 0
  // otherwise.
  layer.confirmation_seen = 0;
  EXPECT_EQ(layer.wait_confirmation(mmtype::SET_KEY, result), GetParam().accepted);
  EXPECT_EQ(layer.confirmation_seen, GetParam().accepted ? 1 : 0);
  if (GetParam().accepted) {
    EXPECT_EQ(result.mmtype, GetParam().acceptedType);
    EXPECT_EQ(result.status, 0);
  }
}

// SET_KEY cases: a status-0 0xA051 or 0xA029 is taken; a nonzero status is not, though a later
// good answer in the same wait still is; other types before it are skipped; and 0xA050, the
// request's own type, is never taken.
INSTANTIATE_TEST_SUITE_P(
    Frames, WaitForSetKey,
    ::testing::Values(
        WaitCase{"its_confirmation", {answer(0xA051, 0)}, true, 0xA051},
        WaitCase{"commit_confirmation", {answer(0xA029, 0)}, true, 0xA029},
        WaitCase{"device_refused", {answer(0xA051, 0x30)}, false, 0},
        WaitCase{"refusal_then_success", {answer(0xA051, 0x30), answer(0xA051, 0)}, true, 0xA051},
        WaitCase{"other_answers_skipped", {answer(0xA001, 0, 100), answer(0xA07D, 0), answer(0xA051, 0)}, true, 0xA051},
        WaitCase{"someone_elses_answer", {answer(0xA001, 0, 100)}, false, 0},
        // Too short to carry a status byte: refused, so not taken for a success.
        WaitCase{"commit_too_short", {answer(0xA029, 0, 21)}, false, 0},
        WaitCase{"own_request_echoed", {answer(0xA050, 0)}, false, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The 0xA039 answer with a long header is refused under the default header_version and taken once
// header_version is 4; after that, a short-header 0xA039 is refused while a short GET_VERSION
// answer is still taken.
TEST_F(WaitTest, NetworkInfoAnswerFollowsTheHeaderVersion) {
  const Bytes longAnswer = vendor_frame(0xA039, 200, true);
  arrive(longAnswer);
  EXPECT_FALSE(layer.wait_confirmation(mmtype::NETWORK_INFO, result));

  layer.header_version = 4;
  arrive(longAnswer);
  EXPECT_TRUE(layer.wait_confirmation(mmtype::NETWORK_INFO, result));
  EXPECT_EQ(result.resultKind, ResultKind::NetworkInfo);

  arrive(vendor_frame(0xA039, 200));  // the short form is for other chips only
  EXPECT_FALSE(layer.wait_confirmation(mmtype::NETWORK_INFO, result));
  arrive(answer(0xA001, 0, 100));     // and the long form only for NETWORK_INFO
  EXPECT_TRUE(layer.wait_confirmation(mmtype::GET_VERSION, result));
}

// On the virtual clock, an answer due at 60 ms falls inside the wait. One due at 150 ms does not,
// and the failed wait must have returned at or after 100 ms but before the late answer arrived.
TEST_F(WaitTest, WaitsUpToAHundredMilliseconds) {
  net.clock.schedule_after_us(60'000, [&] { arrive(answer(0xA001, 0, 100)); });
  EXPECT_TRUE(layer.wait_confirmation(mmtype::GET_VERSION, result));

  const std::uint64_t start = net.clock.now_us();
  net.clock.schedule_after_us(150'000, [&] { arrive(answer(0xA001, 0, 100)); });
  EXPECT_FALSE(layer.wait_confirmation(mmtype::GET_VERSION, result));
  EXPECT_GE(net.clock.now_us() - start, 100'000u);
  EXPECT_LT(net.clock.now_us() - start, 150'000u);
}

TEST_F(WaitTest, ReceiveDoesNotWait) {
  net.clock.schedule_after_us(1'000, [&] { arrive(answer(0xA001, 0, 100)); });
  // The answer is only scheduled 1 ms ahead, so a call that does not wait finds nothing queued and
  // returns false.
  EXPECT_FALSE(layer.receive_confirmation(mmtype::GET_VERSION, result));
}

// The 0xA062 frame is skipped while waiting for GET_VERSION, but it is still decoded: the next
// frame built is 64 bytes and its MMTYPE low byte (byte 15) is 0x63, one above the event's type.
TEST_F(WaitTest, FramesPassedOverAreStillDecoded) {
  arrive(answer(0xA062, 0));  // a device event on the way
  arrive(answer(0xA001, 0, 100));
  ASSERT_TRUE(layer.wait_confirmation(mmtype::GET_VERSION, result));
  Bytes frame(kRequestCapacity);
  ASSERT_EQ(layer.build_next_frame(frame.size(), frame.data()), 64u);
  EXPECT_EQ(frame[15], 0x63);  // its response is queued
}

// --- who may answer, and how long a wait may last ---

const MacAddress kNic0{0x02, 0, 0, 0, 0, 0};
// kNic0 and kNic1 stand for the two local NICs; kGroup has the multicast bit set in its first
// octet.
const MacAddress kNic1{0x02, 0, 0, 0, 0, 1};
const MacAddress kOther{0x00, 0xB0, 0x52, 0x44, 0x55, 0x66};
const MacAddress kGroup{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};

// Two NICs are opened so an answer arriving on sim1 can be told apart from one on sim0, where the
// request went out.
class AskedWaitTest : public ::testing::Test {
 protected:
  AskedWaitTest() {
    net.add_nics(2);
    net.transport.open_all_nics();
  }
  // Sends a GET_VERSION request from NIC 0 to `station`.
  void ask(const MacAddress& station) {
    const Bytes request = test::vendor_answer(mmtype::GET_VERSION, kNic0, station, 0, 60);
    // send_frame returns 1 when the frame was sent; the wait below judges answers against this
    // request.
    ASSERT_EQ(net.transport.send_frame(0, request.data(), request.size()), 1);
  }

  test::MemoryNetwork net;
  VendorLayer layer{net.transport};
  VendorResult result;
};

struct Arrival {
  std::string nic;
  Bytes frame;
};

struct SourceCase {
  const char* name;
  MacAddress asked;
  std::vector<Arrival> arrivals;
  bool accepted;
  MacAddress answerer;
};

Arrival on0(Bytes frame) { return {"sim0", std::move(frame)}; }
// A GET_VERSION answer from `from` to `to` with the given status; by default it is addressed to
// kNic0, the NIC that asked.
Bytes version_from(const MacAddress& from, std::uint8_t status = 0, const MacAddress& to = kNic0) {
  return test::version_answer(from, to, 1, "QA-1000-1.0", status);
}

class AnswerSourceTest : public AskedWaitTest, public ::testing::WithParamInterface<SourceCase> {};

// Delivers the case's frames after asking, then expects success only when an acceptable answer is
// among them, with result.sourceMac naming the station that answered.
TEST_P(AnswerSourceTest, TakesOnlyTheAskedStationsGoodAnswer) {
  ask(GetParam().asked);
  for (const Arrival& arrival : GetParam().arrivals) net.backend.deliver(arrival.nic, arrival.frame);
  layer.confirmation_seen = 0;
  EXPECT_EQ(layer.wait_confirmation(mmtype::GET_VERSION, result), GetParam().accepted);
  EXPECT_EQ(layer.confirmation_seen, GetParam().accepted ? 1 : 0);
  if (GetParam().accepted) {
    EXPECT_EQ(result.sourceMac, GetParam().answerer);
  }
}

// Only a status-0 answer from the station asked, addressed to kNic0 and arriving on sim0, is
// taken. When the local management address was asked, any other unicast, nonzero source that is
// not our own NIC is accepted instead.
INSTANTIATE_TEST_SUITE_P(
    Frames, AnswerSourceTest,
    ::testing::Values(
        SourceCase{"the_station_asked", kDevice, {on0(version_from(kDevice))}, true, kDevice},
        SourceCase{"late_answer_of_another_station", kDevice, {on0(version_from(kOther))}, false, {}},
        SourceCase{"late_answer_then_the_right_one", kDevice,
                   {on0(version_from(kOther)), on0(version_from(kDevice))}, true, kDevice},
        SourceCase{"failure_status", kDevice, {on0(version_from(kDevice, 1))}, false, {}},
        SourceCase{"other_type", kDevice,
                   {on0(test::vendor_answer(0xA051, kDevice, kNic0))}, false, {}},
        SourceCase{"addressed_to_someone_else", kDevice,
                   {on0(version_from(kDevice, 0, kOther))}, false, {}},
        SourceCase{"on_another_nic", kDevice,
                   {{"sim1", version_from(kDevice, 0, kNic0)}, {"sim1", version_from(kDevice, 0, kNic1)}},
                   false, {}},
        SourceCase{"local_adapter_answers_from_its_own_mac", kAvLocalManagementMac,
                   {on0(version_from(kDevice))}, true, kDevice},
        SourceCase{"local_request_echoed_from_our_own_address", kAvLocalManagementMac,
                   {on0(version_from(kNic0))}, false, {}},
        SourceCase{"group_source", kAvLocalManagementMac,
                   {on0(version_from(kGroup)), on0(version_from(kBroadcastMac))}, false, {}},
        SourceCase{"zero_source", kAvLocalManagementMac, {on0(version_from(kZeroMac))}, false, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Copies the source rule of the last request and adds a refused callback; kOther's answer alone
// fails the wait, and kDevice's later answer passes it.
TEST_F(AskedWaitTest, LocalRequestRefusesStationsKnownToBeRemote) {
  ask(kAvLocalManagementMac);
  net.backend.deliver("sim0", version_from(kOther));
  VendorLayer::AnswerSource from = layer.last_request_source();
  from.refused = [](const MacAddress& mac) { return mac == kOther; };
  EXPECT_FALSE(layer.wait_confirmation(mmtype::GET_VERSION, result, from));
  net.backend.deliver("sim0", version_from(kDevice));
  EXPECT_TRUE(layer.wait_confirmation(mmtype::GET_VERSION, result, from));
}

// The event comes from kOther, not from the station asked, so it is not decoded and nothing is
// queued in reply.
TEST_F(AskedWaitTest, StrangersFramesAreNotDecoded) {
  ask(kDevice);
  net.backend.deliver("sim0", test::vendor_answer(0xA062, kOther, kNic0));  // a device event
  net.backend.deliver("sim0", version_from(kDevice));
  ASSERT_TRUE(layer.wait_confirmation(mmtype::GET_VERSION, result));
  Bytes frame(kRequestCapacity);
  EXPECT_EQ(layer.build_next_frame(frame.size(), frame.data()), 0u);  // no response queued
}

struct FloodCase {
  const char* name;
  std::uint32_t perSecond;
  bool answerComes;
};

class WaitUnderFlood : public AskedWaitTest, public ::testing::WithParamInterface<FloodCase> {};

// Whether the answer comes at 50 ms or never, the wait must end by its own time: within 52 ms when
// answered, and just past the 100 ms window otherwise, however dense the unrelated traffic.
TEST_P(WaitUnderFlood, EndsByItsDeadline) {
  // 20 s of unrelated vendor traffic: a wait that ran as long as the flood would show.
  test::flood(net.backend, "sim0", test::unrelated_vendor_frame(), GetParam().perSecond, 20'000);
  ask(kDevice);
  if (GetParam().answerComes)
    net.clock.schedule_after_us(50'000, [&] { net.backend.deliver("sim0", version_from(kDevice)); });
  const std::uint64_t start = net.clock.now_us();
  EXPECT_EQ(layer.wait_confirmation(mmtype::GET_VERSION, result), GetParam().answerComes);
  const std::uint64_t took = net.clock.now_us() - start;
  EXPECT_LE(took, GetParam().answerComes ? 52'000u : 101'000u);
}

INSTANTIATE_TEST_SUITE_P(Rates, WaitUnderFlood,
                         ::testing::Values(FloodCase{"answer_in_100_per_second", 100, true},
                                           FloodCase{"answer_in_1000_per_second", 1000, true},
                                           FloodCase{"silence_in_100_per_second", 100, false},
                                           FloodCase{"silence_in_1000_per_second", 1000, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zv
