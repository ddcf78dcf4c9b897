// One answer lost from an adapter known to be there costs a retry, not a cycle: the local
// probe, NETWORK_INFO and a parameter-block chunk are asked for again.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "discovery/av_discovery.h"
#include "discovery/local_adapter_scan.h"
#include "discovery/station_table.h"
#include "hpav/vendor_frame.h"
#include "packed_field.h"
#include "records/fixed_text.h"
#include "scan_fixture.h"

namespace zv {
namespace {

using test::field;
using test::ScanTest;

struct LostCase {
  std::string name;
  std::uint16_t answerType;  // the MMTYPE of the answer lost
  int skip;                  // answers of that type let through before the lost one
};

class LostAnswer : public ScanTest, public ::testing::WithParamInterface<LostCase> {
 protected:
  void SetUp() override {
    load({nic(0, av(1), {av(2), av(3)})});
    // The simulated wire, with one answer taken off it once armed.
    net.backend.attach("sim0", [this](std::span<const std::uint8_t> frame) {
      for (sim::Answer& answer : simulated->segment(0).receive(frame, net.clock.now_us() / 1000)) {
        if (armed && answer.frame.size() > 16 && get_le16(answer.frame.data() + 15) == GetParam().answerType &&
            seen++ == GetParam().skip) {
          lost += 1;
          continue;
        }
        net.backend.deliver("sim0", answer.frame);
      }
    });
    ASSERT_EQ(scan_all_nics(d), 1);  // the adapter is known from here on
    d.state.local_adapter_is_av = 1;
    armed = true;
  }
  int stations_in_use() {
    int n = 0;
    for (const StationEntry& entry : block().stations) n += field(entry.inUse);
    return n;
  }

  bool armed = false;
  int seen = 0;
  int lost = 0;
};

TEST_P(LostAnswer, IsAskedForAgain) {
  ASSERT_EQ(scan_all_nics(d), 1);
  EXPECT_EQ(net.transport.nicRecords[0].present, 1);
  EXPECT_EQ(fixed_text(d.state.avNetwork.name), "HomePlugAV");
  discover_av_stations(d, av(1).mac.data());
  EXPECT_EQ(stations_in_use(), 2);
  EXPECT_EQ(lost, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LostAnswer,
    ::testing::Values(LostCase{"local_probe", mmtype::confirmation(mmtype::GET_VERSION), 0},
                      LostCase{"parameter_block_chunk", mmtype::confirmation(mmtype::READ_MODULE), 2},
                      LostCase{"network_info", mmtype::confirmation(mmtype::NETWORK_INFO), 0}),
    test::CaseName{});

TEST_F(ScanTest, NicWithoutAdapterIsProbedOnceAsBefore) {
  load({nic(0, std::nullopt)});
  EXPECT_EQ(scan_all_nics(d), 0);
  std::size_t probes = 0;
  for (const auto& frame : net.backend.sent("sim0"))
    if (frame[12] == 0x88 && frame[13] == 0xE1 && get_le16(frame.data() + 15) == mmtype::GET_VERSION) probes += 1;
  EXPECT_EQ(probes, 1u);
}

}  // namespace
}  // namespace zv
