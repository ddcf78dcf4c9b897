// The window through real libpcap: the program side of a veth pair in a namespace of its
// own, the simulator daemon on the other end. Needs root; skipped otherwise.

#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "gui_fixture.h"
#include "support/background_process.h"
#include "support/veth_network.h"
#include "transport/pcap_backend.h"

namespace zv {
namespace {

TEST(WindowOnVeth, ShowsTheLocalAdapterAndTheStations) {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) GTEST_SKIP() << why;
  test::VethNetwork veth;
  test::BackgroundProcess simulator({"ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim",
                                     "--iface", veth.peerInterface, "--scenario", test::scenario_path("av-home")});
  ASSERT_TRUE(simulator.wait_for("ready", 10000)) << simulator.output();

  veth.enter_program_side();  // the scan sees lo and the veth end only
  {
    RealClock clock;
    PcapBackend pcap;
    test::GuiOnSim s(pcap, clock, true);
    s.gui->show();
    auto* local = s.find<QTableWidget>("localList");
    EXPECT_TRUE(QTest::qWaitFor([&] { return local->rowCount() == 1; }, 20000));
    ASSERT_EQ(local->rowCount(), 1);
    EXPECT_EQ(local->item(0, 1)->text(), "00:B0:52:0A:00:01");
    // The silent station is listed by the adapter but never answers: two rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.list().rowCount() == 2; }, 20000));
    ASSERT_EQ(s.list().rowCount(), 2);
    EXPECT_EQ(s.list().text(0, 1), "00:B0:52:0A:00:02");
    EXPECT_EQ(s.list().text(1, 1), "00:B0:52:0A:00:03");
  }
  veth.leave();
}

}  // namespace
}  // namespace zv
