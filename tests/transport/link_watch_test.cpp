// The NIC table while an interface comes and goes: a lost interface closes its NIC's
// handle and shows why, a send that finds it lost tells no sending error, and once the
// interface is back the NIC is opened again with the address it has then. Each change is
// told once through the link hook.

#include <gtest/gtest.h>

#include "support/memory_network.h"
#include "transport/transport.h"

namespace zv {
namespace {

using Change = std::pair<int, LinkState>;

class LinkWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net.add_nics(2);
    t.linkHook = [this](int nic, LinkState state) { told.emplace_back(nic, state); };
    ASSERT_EQ(t.open_all_nics(), 1);
  }
  // Pauses for `ms` of virtual time.
  void pause_for(std::uint32_t ms) {
    const std::uint64_t deadline = net.clock.deadline_after_ms(ms);
    while (!net.clock.reached(deadline)) t.pause(deadline);
  }
  int send(int nic) {
    const auto frame = test::make_frame(kBroadcastMac, t.captureSlots[nic].mac, 0x88E1);
    return t.send_frame(nic, frame.data(), frame.size());
  }

  test::MemoryNetwork net;
  Transport& t = net.transport;
  std::vector<Change> told;
};

TEST_F(LinkWatchTest, ALostInterfaceIsShownAndOpenedAgainWhenItIsBack) {
  struct Loss {
    const char* what;
    LinkState state;
  };
  for (const Loss loss : {Loss{"taken down", LinkState::Down}, Loss{"removed", LinkState::Gone}}) {
    SCOPED_TRACE(loss.what);
    told.clear();
    net.backend.set_link("sim1", loss.state);
    // The send finds it lost before any wait did: no box, the table says it.
    EXPECT_EQ(send(1), 0);
    EXPECT_TRUE(net.notice.shown.empty());
    EXPECT_EQ(t.captureSlots[1].handle, nullptr);
    EXPECT_EQ(t.captureSlots[1].link, loss.state);
    pause_for(500);
    EXPECT_EQ(told, (std::vector<Change>{{1, loss.state}}));
    EXPECT_EQ(send(0), 1) << "the other NIC goes on";

    net.backend.set_link("sim1", LinkState::Up);
    pause_for(Transport::kLinkRetryUs / 1000 + 1);
    EXPECT_EQ(t.captureSlots[1].link, LinkState::Up);
    EXPECT_EQ(told, (std::vector<Change>{{1, loss.state}, {1, LinkState::Up}}));
    const std::size_t before = net.backend.sent("sim1").size();
    EXPECT_EQ(send(1), 1);
    EXPECT_EQ(net.backend.sent("sim1").size(), before + 1);
  }
}

// Found lost by a wait; down, then removed and made again with another address: the table
// follows each step, and the NIC sends from the new address.
TEST_F(LinkWatchTest, TheTableFollowsADownInterfaceThatIsRemovedAndMadeAgain) {
  net.backend.set_link("sim1", LinkState::Down);
  pause_for(1);
  EXPECT_EQ(t.captureSlots[1].link, LinkState::Down);
  net.backend.set_link("sim1", LinkState::Gone);
  pause_for(Transport::kLinkRetryUs / 1000 + 1);
  EXPECT_EQ(t.captureSlots[1].link, LinkState::Gone);
  const MacAddress renewed{0x02, 0x00, 0x00, 0x00, 0x01, 0x11};
  net.backend.add_interface("sim1", renewed);
  net.backend.set_link("sim1", LinkState::Up);
  pause_for(Transport::kLinkRetryUs / 1000 + 1);
  EXPECT_EQ(t.captureSlots[1].link, LinkState::Up);
  EXPECT_EQ(t.captureSlots[1].mac, renewed);
  EXPECT_EQ(told, (std::vector<Change>{{1, LinkState::Down}, {1, LinkState::Gone}, {1, LinkState::Up}}));
  EXPECT_EQ(send(1), 1);
  EXPECT_EQ(mac_at(net.backend.sent("sim1").back().data() + 6), renewed);
  EXPECT_TRUE(net.notice.shown.empty());
}

}  // namespace
}  // namespace zv
