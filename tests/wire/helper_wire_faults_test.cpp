// What the wire helper must never do, tried through the real helper on veth pairs between
// namespaces made here: send on a handle it closed by itself or on a number handed out
// again, deliver a frame that came with a VLAN tag or was addressed to another host, or
// send from an address other than the interface's own current one. The client side too:
// the NIC table shows a lost interface and opens it again once it is back. Needs root.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <set>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/user_notice.h"
#include "support/memory_network.h"
#include "support/raw_wire_client.h"
#include "support/veth_network.h"
#include "support/wire_helper_copies.h"
#include "transport/helper_backend.h"
#include "transport/transport.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr MacAddress kSecondEnd{0x02, 0x5A, 0x56, 0x00, 0x01, 0x01};
constexpr MacAddress kSecondPeer{0x02, 0x5A, 0x56, 0x00, 0x01, 0x02};
constexpr MacAddress kStranger{0x02, 0x5A, 0x56, 0x00, 0x00, 0x77};
// Byte 20 of a test frame tells which one it is.
constexpr std::size_t kMarkAt = 20;

Bytes marked(const MacAddress& destination, const MacAddress& source, std::uint16_t etherType, std::uint8_t mark) {
  Bytes frame = test::make_frame(destination, source, etherType);
  frame[kMarkAt] = mark;
  return frame;
}

// `frame` with an 802.1Q or 802.1ad tag in front of its EtherType, as a switch port
// would put it on the wire.
Bytes tagged(Bytes frame, std::uint16_t tagProtocol, std::uint16_t tagControl) {
  const std::uint8_t tag[4] = {static_cast<std::uint8_t>(tagProtocol >> 8), static_cast<std::uint8_t>(tagProtocol),
                               static_cast<std::uint8_t>(tagControl >> 8), static_cast<std::uint8_t>(tagControl)};
  frame.insert(frame.begin() + 12, tag, tag + 4);
  return frame;
}

// Whether a frame with `mark` arrives on the peer socket within `ms`.
bool peer_receives(int peer, std::uint8_t mark, int ms) {
  std::uint8_t buffer[2048];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const long n = test::raw_receive(peer, buffer, sizeof buffer, static_cast<int>(left.count()));
    if (n < 0) return false;
    if (n > static_cast<long>(kMarkAt) && buffer[kMarkAt] == mark) return true;
  }
}

// The marks of the frames the helper hands over on `handle` until the one marked `last`.
std::vector<std::uint8_t> marks_until(test::RawWireClient& raw, std::uint8_t handle, std::uint8_t last) {
  std::vector<std::uint8_t> marks;
  while (auto message = raw.next(5000)) {
    const auto* frame = std::get_if<wire::FrameEvent>(&*message);
    if (frame == nullptr || frame->handle != handle || frame->frame.size() <= kMarkAt) continue;
    marks.push_back(frame->frame[kMarkAt]);
    if (marks.back() == last) return marks;
  }
  ADD_FAILURE() << "the last frame did not arrive";
  return marks;
}

class HelperWireFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = test::VethNetwork::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << why;
    veth.emplace();
    veth->enter_program_side();  // the helper starts in this thread's namespace
    peer = veth->open_peer_socket();
  }
  void TearDown() override {
    if (peer >= 0) close(peer);
    if (veth) veth->leave();
  }

  std::optional<test::VethNetwork> veth;
  int peer = -1;
};

// The helper closes a handle whose interface went down or away and says so; the number
// stays taken until the client closes it, so a Send meant for it goes nowhere, least of
// all out of the interface opened after it.
TEST_F(HelperWireFaults, AHandleClosedUnderTheClientIsToldAndItsNumberNotHandedOutAgain) {
  struct Loss {
    const char* what;
    std::string command;  // %s: the interface
    wire::CloseReason reason;
  };
  const std::vector<Loss> losses = {{"taken down", "set %s down", wire::CloseReason::Down},
                                    {"removed", "del %s", wire::CloseReason::Gone}};
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.what);
    const auto [second, secondPeerName] = veth->add_pair(kSecondEnd, kSecondPeer);
    const int secondPeer = veth->open_peer_socket(secondPeerName);
    test::RawWireClient raw;

    veth->program_link("set " + second + " down");
    EXPECT_EQ(raw.open(second).status, wire::OpenStatus::InterfaceDown) << "an interface that is down opened";
    veth->program_link("set " + second + " up");
    const wire::OpenedReply lost = raw.open(second);
    ASSERT_EQ(lost.status, wire::OpenStatus::Opened);

    std::string command = loss.command;
    command.replace(command.find("%s"), 2, second);
    veth->program_link(command);
    const auto told = raw.next_answer(5000);
    ASSERT_TRUE(told && std::holds_alternative<wire::ClosedEvent>(*told)) << "the loss was not told";
    EXPECT_EQ(std::get<wire::ClosedEvent>(*told).handle, lost.handle);
    EXPECT_EQ(std::get<wire::ClosedEvent>(*told).reason, loss.reason);

    const wire::OpenedReply next = raw.open(veth->programInterface);
    ASSERT_EQ(next.status, wire::OpenStatus::Opened);
    EXPECT_NE(next.handle, lost.handle) << "a number handed out again before the client closed it";
    // From the address of the interface opened since: it would go out there if the
    // number were that interface's now.
    const auto refused = raw.send(lost.handle, marked(veth->peerMac, veth->programMac, 0x88E1, 1), 5000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, wire::SendResult::NotOpen);
    EXPECT_FALSE(peer_receives(peer, 1, 200)) << "a frame left on an interface the client did not name for it";

    raw.request(wire::CloseRequest{lost.handle});
    if (loss.reason == wire::CloseReason::Down) {
      veth->program_link("set " + second + " up");
      const wire::OpenedReply again = raw.open(second);
      ASSERT_EQ(again.status, wire::OpenStatus::Opened);
      EXPECT_EQ(again.handle, lost.handle) << "the number closed by the client is free again";
      EXPECT_FALSE(raw.send(again.handle, marked(kSecondPeer, kSecondEnd, 0x88E1, 2), 300).has_value());
      EXPECT_TRUE(peer_receives(secondPeer, 2, 2000));
    }
    raw.request(wire::CloseRequest{next.handle});
    close(secondPeer);
  }
}

// Frames the peer sends with a tag reach the program side untagged (the kernel takes the
// tag off as hardware does); none of them is a management frame of ours.
TEST_F(HelperWireFaults, FramesThatCameWithAVlanTagAreNotDelivered) {
  test::RawWireClient raw;
  const wire::OpenedReply opened = raw.open(veth->programInterface);
  ASSERT_EQ(opened.status, wire::OpenStatus::Opened);
  const MacAddress& to = veth->programMac;
  const MacAddress& from = veth->peerMac;
  const std::vector<Bytes> sent = {
      tagged(marked(to, from, 0x88E1, 1), 0x8100, 0x0005),                            // VLAN 5
      tagged(marked(to, from, 0x887B, 2), 0x8100, 0x6000),                            // priority 3, VLAN 0
      tagged(marked(to, from, 0x88E1, 3), 0x88A8, 0x0007),                            // 802.1ad, VLAN 7
      tagged(tagged(marked(to, from, 0x887B, 4), 0x8100, 0x0005), 0x88A8, 0x0007),  // both
      tagged(marked(kBroadcastMac, from, 0x88E1, 5), 0x8100, 0x0000),                 // VLAN 0, broadcast
      marked(to, from, 0x88E1, 9),
  };
  for (const Bytes& frame : sent) ASSERT_TRUE(test::raw_send(peer, frame.data(), frame.size()));
  EXPECT_EQ(marks_until(raw, opened.handle, 9), (std::vector<std::uint8_t>{9}));
}

// On an interface in promiscuous mode (a bridge port, or one another program watches),
// management frames between two other stations pass by: none is handed over.
TEST_F(HelperWireFaults, FramesForAnotherHostAreNotDelivered) {
  veth->program_link("set " + veth->programInterface + " promisc on");
  test::RawWireClient raw;
  const wire::OpenedReply opened = raw.open(veth->programInterface);
  ASSERT_EQ(opened.status, wire::OpenStatus::Opened);
  const MacAddress multicast{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
  const std::vector<Bytes> sent = {
      marked(kStranger, veth->peerMac, 0x88E1, 1),        // another host
      marked(veth->programMac, veth->peerMac, 0x88E1, 2),  // this host
      marked(kBroadcastMac, veth->peerMac, 0x887B, 3),
      marked(multicast, veth->peerMac, 0x88E1, 4),
      marked(kStranger, veth->peerMac, 0x887B, 5),  // another host
      marked(veth->programMac, veth->peerMac, 0x887B, 9),
  };
  for (const Bytes& frame : sent) ASSERT_TRUE(test::raw_send(peer, frame.data(), frame.size()));
  EXPECT_EQ(marks_until(raw, opened.handle, 9), (std::vector<std::uint8_t>{2, 3, 4, 9}));
}

// A frame goes out only from the interface's own address as it is when the frame is sent:
// a zero or foreign source is refused with its own reason, a changed address followed.
TEST_F(HelperWireFaults, OnlyTheInterfacesOwnCurrentAddressIsASource) {
  test::RawWireClient raw;
  const wire::OpenedReply opened = raw.open(veth->programInterface);
  ASSERT_EQ(opened.status, wire::OpenStatus::Opened);
  const MacAddress foreign{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  const MacAddress adapter{0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
  const MacAddress changed{0x02, 0x5A, 0x56, 0x00, 0x00, 0x42};
  struct Case {
    const char* what;
    MacAddress source;
    std::uint8_t mark;
    bool goesOut;
  };
  const std::vector<Case> before = {{"a foreign source", foreign, 1, false},
                                    {"the zero source", MacAddress{}, 2, false},
                                    {"the local adapter's address", adapter, 3, false},
                                    {"the peer's address", veth->peerMac, 4, false},
                                    {"its own address", veth->programMac, 5, true}};
  const std::vector<Case> after = {{"its former address", veth->programMac, 6, false},
                                   {"its new address", changed, 7, true}};
  auto run = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const auto answer = raw.send(opened.handle, marked(veth->peerMac, c.source, 0x88E1, c.mark), c.goesOut ? 300 : 5000);
      if (c.goesOut) {
        EXPECT_FALSE(answer.has_value());
      } else {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->result, wire::SendResult::ForeignSource);
      }
      EXPECT_EQ(peer_receives(peer, c.mark, c.goesOut ? 2000 : 100), c.goesOut);
    }
  };
  run(before);
  veth->program_link("set " + veth->programInterface + " address " + format_mac(changed));
  run(after);
}

// The client's side of a loss: the NIC table shows the interface as lost (no user notice
// for a send that finds it so), the other NIC goes on, and once the interface is back,
// even removed and made again with another address, it is opened again and used.
TEST_F(HelperWireFaults, TheNicTableShowsALostInterfaceAndOpensItAgainWhenItIsBack) {
  const auto [second, secondPeerName] = veth->add_pair(kSecondEnd, kSecondPeer);
  const int secondPeer = veth->open_peer_socket(secondPeerName);
  HelperBackend backend({test::built_wire_helper()});
  RealClock clock;
  RecordingNotice notice;
  Transport transport(backend, clock, notice);
  std::vector<std::pair<int, LinkState>> told;
  transport.linkHook = [&](int nic, LinkState state) { told.emplace_back(nic, state); };
  transport.open_all_nics();
  int first = -1, lost = -1;
  for (int i = 0; i < transport.nicCount; ++i) {
    if (transport.nic_list_entry(i)->name == veth->programInterface) first = i;
    if (transport.nic_list_entry(i)->name == second) lost = i;
  }
  ASSERT_TRUE(first >= 0 && lost >= 0);
  ASSERT_TRUE(transport.captureSlots[lost].handle && transport.captureSlots[first].handle);
  auto wait_for = [&](LinkState state) {
    const std::uint64_t deadline = clock.deadline_after_ms(5000);
    while (transport.captureSlots[lost].link != state && !clock.reached(deadline)) transport.pause(deadline);
    return transport.captureSlots[lost].link == state;
  };
  auto send = [&](int nic, const MacAddress& to, std::uint8_t mark) {
    const Bytes frame = marked(to, transport.captureSlots[nic].mac, 0x88E1, mark);
    return transport.send_frame(nic, frame.data(), frame.size());
  };

  veth->program_link("set " + second + " down");
  ASSERT_TRUE(wait_for(LinkState::Down));
  EXPECT_EQ(transport.captureSlots[lost].handle, nullptr);
  EXPECT_EQ(send(lost, kSecondPeer, 1), 0);
  EXPECT_TRUE(notice.shown.empty()) << "a lost interface told as a sending error";
  EXPECT_EQ(send(first, veth->peerMac, 2), 1);
  EXPECT_TRUE(peer_receives(peer, 2, 2000));

  veth->program_link("set " + second + " up");
  ASSERT_TRUE(wait_for(LinkState::Up));
  EXPECT_EQ(send(lost, kSecondPeer, 3), 1);
  EXPECT_TRUE(peer_receives(secondPeer, 3, 2000));
  EXPECT_FALSE(peer_receives(peer, 3, 100));

  // Removed, then made again under its name with another address.
  close(secondPeer);
  veth->program_link("del " + second);
  ASSERT_TRUE(wait_for(LinkState::Gone));
  const MacAddress renewed{0x02, 0x5A, 0x56, 0x00, 0x01, 0x11};
  test::run_or_throw("ip link add " + second + " netns " + veth->programNamespace + " address " + format_mac(renewed) +
                     " type veth peer name " + secondPeerName + " netns " + veth->peerNamespace);
  test::run_or_throw("ip -n " + veth->peerNamespace + " link set " + secondPeerName + " up");
  veth->program_link("set " + second + " up");
  ASSERT_TRUE(wait_for(LinkState::Up));
  EXPECT_EQ(transport.captureSlots[lost].mac, renewed);
  const int renewedPeer = veth->open_peer_socket(secondPeerName);
  EXPECT_EQ(send(lost, kSecondPeer, 4), 1);
  EXPECT_TRUE(peer_receives(renewedPeer, 4, 2000)) << "not sent from the address it has now";
  close(renewedPeer);

  // Each change told once, on the lost NIC only (a removal may be told as down first).
  ASSERT_GE(told.size(), 4u);
  EXPECT_EQ(told[0], std::make_pair(lost, LinkState::Down));
  EXPECT_EQ(told[1], std::make_pair(lost, LinkState::Up));
  EXPECT_EQ(told.back(), std::make_pair(lost, LinkState::Up));
  for (std::size_t i = 2; i + 1 < told.size(); ++i) EXPECT_NE(told[i].second, LinkState::Up);
  for (const auto& change : told) EXPECT_EQ(change.first, lost);
  EXPECT_TRUE(notice.shown.empty());
}

}  // namespace
}  // namespace zv
