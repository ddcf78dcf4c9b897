/*
 * Drives Transport through an in-memory network whose backend lists simulated interfaces named
 * sim0, sim1 and so on, delivers frames into them, records what is sent and can be made to fail,
 * and whose virtual clock moves as the transport waits. The tests cover sending with padding and
 * the size limit, listing and opening NICs, the receive filter and polling, the snoop that fills
 * per-NIC records from arriving frames, waits and pauses on the virtual clock, and the frame
 * helpers and adapter-kind text.
 */
#include "transport/transport.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "support/memory_network.h"
#include "transport/frame_helpers.h"

namespace zv {
namespace {

using test::make_frame;

// Source of every test frame; the self-addressed cases also send to it.
const MacAddress kAdapter{0x00, 0xB0, 0x52, 0x11, 0x22, 0x33};

class TransportTest : public ::testing::Test {
 protected:
  // ASSERTs inside a void helper return only from the helper, so a failed open still lets the
  // calling test go on.
  void open(int nics) {
    net.add_nics(nics);
    ASSERT_EQ(net.transport.open_all_nics(), 1);
    ASSERT_EQ(net.transport.nicCount, nics);
  }
  // bypassFilter hands the frame past the capture filter, so the test reaches what the transport
  // itself drops.
  void arrive(int nic, const std::vector<std::uint8_t>& frame, bool bypassFilter = false) {
    net.backend.deliver("sim" + std::to_string(nic), frame, bypassFilter);
  }
  test::MemoryNetwork net;
  Transport& t = net.transport;
};

// A 17-byte frame goes out padded with zeros to 60 bytes; 1514 is accepted and 1515 refused, so
// only two frames are sent and bytesSent is 60 + 1514 = 1574.
TEST_F(TransportTest, SendPadsShortFramesAndRefusesOversized) {
  open(1);
  auto frame = make_frame(kBroadcastMac, kAdapter, 0x887B, 17);
  std::fill(frame.begin() + 14, frame.end(), 0xEE);
  ASSERT_EQ(t.send_frame(0, frame.data(), frame.size()), 1);
  // The buffer holds 1515 bytes so that both lengths read valid memory.
  std::vector<std::uint8_t> big(1515, 0xAB);
  EXPECT_EQ(t.send_frame(0, big.data(), 1514), 1);
  EXPECT_EQ(t.send_frame(0, big.data(), 1515), 0);

  const auto& sent = net.backend.sent("sim0");
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[0].size(), 60u);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), sent[0].begin()));
  EXPECT_TRUE(std::all_of(sent[0].begin() + 17, sent[0].end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(sent[1].size(), 1514u);
  EXPECT_EQ(t.nicRecords[0].framesSent, 2u);
  EXPECT_EQ(t.nicRecords[0].bytesSent, 60u + 1514u);
}

TEST_F(TransportTest, SentFramesAreKeptOnlyWhileAsked) {
  open(1);
  const auto frame = make_frame(kAdapter, kAdapter, 0x88E1);
  t.send_frame(0, frame.data(), frame.size());
  // The second frame is still sent but no longer recorded, so one frame remains in the list.
  net.backend.keep_sent_frames(false);
  t.send_frame(0, frame.data(), frame.size());
  EXPECT_EQ(net.backend.sent("sim0").size(), 1u);
}

TEST_F(TransportTest, SendOnNicWithoutHandleFailsQuietly) {
  std::uint8_t frame[60] = {};
  // NIC 0 is not listed yet and 9 is past any slot; both give 0 and show no notice.
  EXPECT_EQ(t.send_frame(0, frame, 60), 0);
  EXPECT_EQ(t.send_frame(9, frame, 60), 0);
  EXPECT_TRUE(net.notice.shown.empty());
}

TEST_F(TransportTest, CloseAllBeforeAnyEnumerationAndReopenIsNoop) {
  // Closing with nothing listed still reports success.
  EXPECT_EQ(t.close_all_nics(), 1);
  open(1);
  CaptureHandle* before = t.captureSlots[0].handle.get();
  // Opening a NIC that is already open keeps its handle instead of making a new one.
  EXPECT_EQ(t.open_nic(0), 1);
  EXPECT_EQ(t.captureSlots[0].handle.get(), before);
  EXPECT_EQ(t.open_nic(3), 0);  // not listed
}

TEST_F(TransportTest, EnumerationKeepsEightAndReadsAddresses) {
  // Ten interfaces are offered but only eight are kept; each simulated address ends in its index,
  // so slot 7 ends in 7.
  net.add_nics(10);
  t.open_all_nics();
  EXPECT_EQ(t.nicCount, 8);
  EXPECT_EQ(t.captureSlots[7].mac[5], 7);
  ASSERT_NE(t.nic_list_entry(7), nullptr);
  EXPECT_EQ(t.nic_list_entry(8), nullptr);
  EXPECT_EQ(t.nic_list_entry(-1), nullptr);
  // nic_source_mac copies the address of currentNic, here slot 3.
  t.currentNic = 3;
  std::uint8_t mac[6];
  t.nic_source_mac(mac);
  EXPECT_EQ(mac[5], 3);
}

TEST_F(TransportTest, OpenFailureKeepsTheReason) {
  // A NIC that fails to open still takes a slot, with no handle and the failure kind kept.
  net.backend.add_interface("eth0", {2, 0, 0, 0, 0, 1}, OpenFailure::NoPermission);
  t.open_all_nics();
  EXPECT_EQ(t.nicCount, 1);
  EXPECT_EQ(t.captureSlots[0].handle, nullptr);
  EXPECT_EQ(t.captureSlots[0].openFailure, OpenFailure::NoPermission);
}

TEST_F(TransportTest, ListingFailureLeavesNothingOpen) {
  net.add_nics(1);
  // A failed listing leaves no NICs, so polling finds nothing.
  net.backend.fail_listing(true);
  t.open_all_nics();
  EXPECT_EQ(t.nicCount, 0);
  std::uint8_t buffer[1514];
  int length = 0;
  EXPECT_EQ(t.poll_management_frame(buffer, length), 0);
}

TEST_F(TransportTest, FilterKeepsOtherEtherTypesOffTheWire) {
  open(1);
  // Frames with EtherType 0x0800 stay behind the capture filter, while 0x88E1 frames pass.
  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x0800));
  EXPECT_EQ(t.receive_frame(0), nullptr);
  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x88E1));
  EXPECT_NE(t.receive_frame(0), nullptr);
}

TEST_F(TransportTest, PollFindsFrameOnLaterNicAndSkipsOtherEtherTypes) {
  open(3);
  // The bypassing 0x0800 frame on NIC 0 is dropped by the transport's own check; polling moves on
  // to NIC 2, and a second poll finds nothing left.
  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x0800), /*bypassFilter=*/true);
  auto wanted = make_frame(kBroadcastMac, kAdapter, 0x88E1, 64);
  wanted[20] = 0x5A;
  arrive(2, wanted);
  std::uint8_t buffer[1514];
  int length = 0;
  ASSERT_EQ(t.poll_management_frame(buffer, length), 1);
  EXPECT_EQ(length, 64);
  EXPECT_EQ(buffer[20], 0x5A);
  EXPECT_EQ(t.lastFrameNic, 2);
  EXPECT_EQ(t.poll_management_frame(buffer, length), 0);
}

TEST_F(TransportTest, PollDropsRuntAndOversizedFrames) {
  open(1);
  // A 13-byte runt, shorter than an Ethernet header, and a 200-byte frame that cannot fit the
  // 100-byte buffer are both dropped; only the 200-byte one counts as received.
  arrive(0, std::vector<std::uint8_t>(13, 0x88), /*bypassFilter=*/true);
  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x88E1, 200));
  std::uint8_t small[100];
  int length = 0;
  EXPECT_EQ(t.poll_management_frame(small, length), 0);
  EXPECT_EQ(t.poll_management_frame(small, length), 0);
  EXPECT_EQ(t.nicRecords[0].framesReceived, 1u);  // the runt never counts as a frame
}

TEST_F(TransportTest, ReceiveErrorDeliversNothingWithoutMessage) {
  open(1);
  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x88E1));
  // A receive error shows only as nullptr, with no notice.
  net.backend.fail_receive("sim0", true);
  EXPECT_EQ(t.receive_on_nic(0), nullptr);
  EXPECT_TRUE(net.notice.shown.empty());
}

// The snoop's rules, one row each: frame bytes 15 and 17, whether it is self-addressed,
// and what the NIC record shows afterwards.
struct SnoopCase {
  const char* name;
  std::uint16_t etherType;
  bool selfAddressed;
  std::uint8_t byte15, byte17;
  bool storesMac;
  std::int32_t present;
  std::int32_t kind;
  // How many times statusProbeHook must run for the one arriving frame.
  int probes;
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const SnoopCase& row, std::ostream* out) { *out << row.name; }

class SnoopTest : public TransportTest, public ::testing::WithParamInterface<SnoopCase> {};

TEST_P(SnoopTest, AppliesRule) {
  const SnoopCase& c = GetParam();
  open(1);
  int probes = 0;
  // Counts probes and checks that each is for NIC 0.
  t.statusProbeHook = [&](int nic) {
    EXPECT_EQ(nic, 0);
    ++probes;
  };
  auto frame = make_frame(c.selfAddressed ? kAdapter : kBroadcastMac, kAdapter, c.etherType);
  frame[15] = c.byte15;
  frame[17] = c.byte17;
  arrive(0, frame);
  ASSERT_NE(t.receive_on_nic(0), nullptr);
  // selfAddressedSeen is 1 only when the frame was sent to the adapter's own address.
  EXPECT_EQ(t.selfAddressedSeen, c.selfAddressed ? 1 : 0);
  EXPECT_EQ(t.nicRecords[0].localMac, c.storesMac ? kAdapter : kZeroMac);
  EXPECT_EQ(t.nicRecords[0].present, c.present);
  EXPECT_EQ(t.nicRecords[0].adapterKind, c.kind);
  EXPECT_EQ(probes, c.probes);
}

// From the rows: byte 15 0x1A with bit 7 of byte 17 set stores nothing; kind 4 stores the address
// but clears present; kinds 3 and 2 set present and run one probe; 0x1E stores the address and
// sets present; both EtherTypes are snooped.
INSTANTIATE_TEST_SUITE_P(
    Rules, SnoopTest,
    ::testing::Values(
        SnoopCase{"SelfAddressedHp10", 0x887B, true, 0x08, 0x00, true, 1, 0, 0},
        SnoopCase{"PresenceBit7Set", 0x887B, false, 0x1A, 0x85, false, 0, 0, 0},
        SnoopCase{"PresenceAvKindClearsPresent", 0x887B, false, 0x1A, 0x04, true, 0, 4, 0},
        SnoopCase{"PresenceHp10RunsProbe", 0x887B, false, 0x1A, 0x03, true, 1, 3, 1},
        SnoopCase{"PresenceTurboRunsProbe", 0x887B, false, 0x1A, 0x02, true, 1, 2, 1},
        SnoopCase{"Type1EStoresMac", 0x887B, false, 0x1E, 0x10, true, 1, 0, 0},
        SnoopCase{"AvEtherTypeTestedToo", 0x88E1, false, 0x1E, 0x00, true, 1, 0, 0},
        SnoopCase{"OrdinaryFrame", 0x88E1, false, 0x00, 0x00, false, 0, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TransportTest, SnoopKeepsStatusBlockAndDeliversTheOriginalFrameAfterProbe) {
  open(1);
  // A 68-byte status answer (bytes 15 to 17 are 0x19, 0x33, 1) carries a 50-byte block from byte
  // 18, and 18 + 50 = 68, so the block fits exactly.
  auto status = make_frame(kBroadcastMac, kAdapter, 0x887B, 68);
  status[15] = 0x19;
  status[16] = 0x33;
  status[17] = 1;
  for (int i = 0; i < 50; ++i) status[18 + i] = static_cast<std::uint8_t>(i + 1);
  arrive(0, status);
  ASSERT_NE(t.receive_on_nic(0), nullptr);
  EXPECT_EQ(t.nicRecords[0].statusValid, 1);
  EXPECT_EQ(t.nicRecords[0].statusBlock[0], 1);
  EXPECT_EQ(t.nicRecords[0].statusBlock[49], 50);

  // A status answer too short to hold its block leaves the kept one alone.
  auto shortStatus = make_frame(kBroadcastMac, kAdapter, 0x887B, 20);
  // Twenty bytes hold only two block bytes, fewer than 50, so the kept block of 1 to 50 stays.
  shortStatus[15] = 0x19;
  shortStatus[16] = 0x33;
  shortStatus[17] = 1;
  shortStatus[18] = 0x77;
  arrive(0, shortStatus, true);
  ASSERT_NE(t.receive_on_nic(0), nullptr);
  EXPECT_EQ(t.nicRecords[0].statusBlock[0], 1);
  EXPECT_EQ(t.nicRecords[0].statusBlock[49], 50);

  // The probe receives frames of its own; the caller still gets the announcing frame.
  auto announce = make_frame(kBroadcastMac, kAdapter, 0x887B, 60);
  announce[15] = 0x1A;
  announce[17] = 0x03;
  // While the announce is being handled, the probe receives a 90-byte frame of its own; the caller
  // must still get the 60-byte announce.
  t.statusProbeHook = [&](int) {
    arrive(0, make_frame(kBroadcastMac, kAdapter, 0x887B, 90));
    EXPECT_NE(t.receive_on_nic(0), nullptr);
  };
  arrive(0, announce);
  const ReceivedFrame* frame = t.receive_on_nic(0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->length, 60);
  EXPECT_EQ(frame->data[15], 0x1A);
}

TEST_F(TransportTest, WaitForSelfAddressedFrame) {
  open(1);
  auto echo = make_frame(kAdapter, kAdapter, 0x887B);
  // The echo arrives 30 ms into a 50 ms wait.
  net.clock.schedule_after_us(30'000, [&] { arrive(0, echo); });
  const auto start = net.clock.now_us();
  EXPECT_EQ(t.wait_for_self_addressed_frame(0, 50), 1);
  EXPECT_EQ(net.clock.now_us() - start, 30'000u);  // woke with the frame, not later
  EXPECT_EQ(t.nicRecords[0].localMac, kAdapter);
  EXPECT_EQ(t.nicRecords[0].present, 1);
  // The wait stores localMac and present as the snoop does, but leaves selfAddressedSeen at 0.
  EXPECT_EQ(t.selfAddressedSeen, 0);

  arrive(0, make_frame(kBroadcastMac, kAdapter, 0x887B));  // not self-addressed
  const auto again = net.clock.now_us();
  // A frame not sent to the adapter does not end the wait, so it runs the full 50 ms and gives 0.
  EXPECT_EQ(t.wait_for_self_addressed_frame(0, 50), 0);
  EXPECT_EQ(net.clock.now_us() - again, 50'000u);
}

TEST_F(TransportTest, DelayAndPauseKeepTheirDeadlines) {
  open(1);
  auto start = net.clock.now_us();
  // delay_ms waits the whole time in one call.
  t.delay_ms(20);
  EXPECT_EQ(net.clock.now_us() - start, 20'000u);

  start = net.clock.now_us();
  t.pause(start + 50'000);
  EXPECT_EQ(net.clock.now_us() - start, 1'000u);  // one step of at most 1 ms
  start = net.clock.now_us();
  t.pause(start + 300);
  EXPECT_EQ(net.clock.now_us() - start, 300u);  // never past the deadline
}

TEST_F(TransportTest, WaitsOfferTheIdleHookTheTimeLeft) {
  open(1);
  std::vector<std::uint64_t> left;
  // The hook is offered the time left before each 1 ms step: a 3 ms delay gives 3000, 2000, 1000
  // µs.
  t.idleHook = [&](std::uint64_t usLeft) { left.push_back(usLeft); };
  t.delay_ms(3);
  EXPECT_EQ(left, (std::vector<std::uint64_t>{3000, 2000, 1000}));
  left.clear();
  const auto start = net.clock.now_us();
  // One pause toward 5 ms takes one step and offers the 5000 µs left.
  t.pause(start + 5'000);
  t.pause(start);  // at its deadline a pause neither waits nor idles
  EXPECT_EQ(left, std::vector<std::uint64_t>{5000});
}

TEST(FrameHelpers, Hp10HeaderAndKeyWidths) {
  std::uint8_t frame[20];
  std::fill(std::begin(frame), std::end(frame), 0xCC);
  // Writes destination, source, EtherType 0x887B and three zero bytes, 17 bytes in all, leaving
  // byte 17 untouched.
  build_hp10_header(frame, kAdapter.data(), kBroadcastMac.data());
  const std::uint8_t expected[17] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xB0, 0x52,
                                     0x11, 0x22, 0x33, 0x88, 0x7B, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), frame));
  EXPECT_EQ(frame[17], 0xCC);

  std::uint8_t key[16];
  std::uint8_t source[16];
  for (int i = 0; i < 16; ++i) source[i] = static_cast<std::uint8_t>(i + 1);
  std::fill(std::begin(key), std::end(key), 0);
  // Without the flag copy_key copies 8 bytes, so key[8] stays 0; with it all 16 are copied.
  copy_key(key, source, /*localAdapterIsAv=*/false);
  EXPECT_EQ(key[7], 8);
  EXPECT_EQ(key[8], 0);
  copy_key(key, source, true);
  EXPECT_EQ(key[15], 16);
}

TEST_F(TransportTest, AdapterKindTextCoversTheTable) {
  open(1);
  // Kinds 0 to 5 index this table; any other kind, such as 99, falls back to the first text.
  const char* texts[] = {"Adapter", "USB", "HomePlug Turbo Device", "HomePlug 1.0 Device",
                         "1x00 电力线以太网适配器", "2400 电力线以太网适配器"};
  for (int kind = 0; kind < 6; ++kind) {
    t.nicRecords[0].adapterKind = kind;
    EXPECT_STREQ(t.adapter_kind_text(0), texts[kind]);
  }
  t.nicRecords[0].adapterKind = 99;
  EXPECT_STREQ(t.adapter_kind_text(0), "Adapter");
}

}  // namespace
}  // namespace zv
