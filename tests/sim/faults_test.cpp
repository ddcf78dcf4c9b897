// Faults on demand, through the in-process binding and the virtual clock.

#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace zv::sim::test {
namespace {

// GET_VERSION to the local adapter, whose answer has type 0xA001.
Bytes get_version() { return vendor_request(kLocalMac, kPcMac, 0xA000); }

TEST(Faults, DelayedAnswerArrivesAtItsVirtualTime) {
  AdapterConfig local = default_adapter(Family::HomePlugAv, kLocalMac);
  local.faults.delayMs = 30;
  SimulatedWire wire(one_nic(local));
  // With a 30 ms delay, waiting 29 ms sees nothing.
  EXPECT_TRUE(wire.exchange(get_version(), 29).empty());
  // Advancing the virtual clock by 1000 µs passes the 30 ms mark. receive_frame with 0 then takes
  // the queued answer.
  wire.net.clock.sleep_us(1000);
  const ReceivedFrame* answer = wire.net.transport.receive_frame(0);
  ASSERT_NE(answer, nullptr);
  // Byte 15 is the low byte of the answer type, 0x01.
  EXPECT_EQ(answer->data[15], 0x01);
}

TEST(Faults, DroppedShareIsReproducibleAndStateStillChanges) {
  AdapterConfig local = default_adapter(Family::HomePlugAv, kLocalMac);
  local.faults.dropShare = 0.5;
  // Each call builds a fresh wire from the same configuration, so the same answers are dropped
  // both times.
  auto count_answers = [&] {
    SimulatedWire wire(one_nic(local));
    int answered = 0;
    for (int i = 0; i < 200; ++i) answered += static_cast<int>(wire.exchange(get_version()).size());
    return answered;
  };
  const int first = count_answers();
  // About half of the 200 requests should be answered.
  EXPECT_GT(first, 50);
  EXPECT_LT(first, 150);
  EXPECT_EQ(count_answers(), first);

  local.faults.dropShare = 1.0;
  SimulatedWire wire(one_nic(local));
  // Even with every answer dropped, the restore is carried out and counted.
  EXPECT_TRUE(wire.exchange(vendor_request(kLocalMac, kPcMac, 0xA07C)).empty());
  EXPECT_EQ(wire.adapter(kLocalMac).writes().restoreDefaults, 1u);
}

TEST(Faults, LateShareAddsItsDelayAndGarbageKeepsTheHeader) {
  AdapterConfig local = default_adapter(Family::HomePlugAv, kLocalMac);
  local.faults.lateShare = 1.0;
  local.faults.lateMs = 50;
  local.faults.garbageShare = 1.0;
  SimulatedWire wire(one_nic(local));
  // Every answer is late by 50 ms, so waiting 49 ms sees nothing.
  EXPECT_TRUE(wire.exchange(get_version(), 49).empty());
  wire.net.clock.sleep_us(2000);
  const ReceivedFrame* received = wire.net.transport.receive_frame(0);
  ASSERT_NE(received, nullptr);
  const Bytes answer(received->data.begin(), received->data.begin() + received->length);
  // Addresses, EtherType, MMV, MMTYPE and OUI as a real answer; the rest, and the length,
  // drawn.
  EXPECT_TRUE(std::equal(kPcMac.begin(), kPcMac.end(), answer.begin()));
  EXPECT_TRUE(std::equal(kLocalMac.begin(), kLocalMac.end(), answer.begin() + 6));
  EXPECT_EQ(Bytes(answer.begin() + 12, answer.begin() + 20), (Bytes{0x88, 0xE1, 0x00, 0x01, 0xA0, 0x00, 0xB0, 0x52}));
  // The drawn length stays between 60 and 1514 bytes.
  EXPECT_GE(answer.size(), 60u);
  EXPECT_LE(answer.size(), 1514u);
}

TEST(Faults, SilentLocalAdapterPassesNothingOn) {
  AdapterConfig local = default_adapter(Family::HomePlugAv, kLocalMac);
  local.faults.silent = true;
  SimulatedWire wire(one_nic(local, {default_adapter(Family::HomePlugAv, kStationA)}));
  EXPECT_TRUE(wire.exchange(get_version()).empty());
  // With the local adapter silent, a request to station A gets no answer either.
  EXPECT_TRUE(wire.exchange(vendor_request(kStationA, kPcMac, 0xA000)).empty());
}

}  // namespace
}  // namespace zv::sim::test
