// The node_exporter textfile: every family with its HELP and TYPE, stations that left at
// 0 without a rate, the local adapter as an info metric; written whole even when the
// writer is killed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "publish/prometheus_text.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace zv {
namespace {

const MacAddress kLocal{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};

CycleView home() {
  return CycleView{"eth0",
                   1'714'536'000'250,
                   {{kLocal, true, "书房", "AV", "QA-1000", "QA-1000-MAC-3", true, 0},
                    {{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02}, false, R"(Bob's "big" \ box)", "AV", "", "", true, 120},
                    {{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03}, false, "Garage", "AV", "", "", true, 0},
                    {{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x04}, false, "", "HomePlug 1.0", "", "", false, 0}}};
}

TEST(PrometheusText, EveryFamilyOfACycle) {
  EXPECT_EQ(prometheus_text(home(), 7),
            "# HELP zv350_station_rate_mbps Link rate of a powerline station as its local adapter reports it, in "
            "Mbit/s.\n"
            "# TYPE zv350_station_rate_mbps gauge\n"
            R"(zv350_station_rate_mbps{nic="eth0",mac="00:B0:52:0A:00:02",name="Bob's \"big\" \\ box",family="AV"} 120)"
            "\n"
            "# HELP zv350_station_up 1 while the powerline station is in the station table, 0 once it has left.\n"
            "# TYPE zv350_station_up gauge\n"
            R"(zv350_station_up{nic="eth0",mac="00:B0:52:0A:00:02",name="Bob's \"big\" \\ box",family="AV"} 1)"
            "\n"
            R"(zv350_station_up{nic="eth0",mac="00:B0:52:0A:00:03",name="Garage",family="AV"} 1)"
            "\n"
            R"(zv350_station_up{nic="eth0",mac="00:B0:52:0A:00:04",name="",family="HomePlug 1.0"} 0)"
            "\n"
            "# HELP zv350_local_adapter_info The powerline adapter wired to the NIC, while it is found.\n"
            "# TYPE zv350_local_adapter_info gauge\n"
            R"(zv350_local_adapter_info{nic="eth0",mac="00:B0:52:0A:00:01",name="书房",family="AV",chip="QA-1000",firmware="QA-1000-MAC-3"} 1)"
            "\n"
            "# HELP zv350_scan_cycles_total Scan cycles monitor has run since it started.\n"
            "# TYPE zv350_scan_cycles_total counter\n"
            "zv350_scan_cycles_total 7\n"
            "# HELP zv350_last_cycle_timestamp_seconds When the last scan cycle was stamped, in seconds since 1970 "
            "(UTC).\n"
            "# TYPE zv350_last_cycle_timestamp_seconds gauge\n"
            "zv350_last_cycle_timestamp_seconds 1714536000.250\n");
}

TEST(PrometheusText, WithoutAnAdapterOnlyTheCountersRemain) {
  const std::string text = prometheus_text(CycleView{"eth0", 0, {}}, 1);
  EXPECT_EQ(text.find("{"), std::string::npos) << text;
  EXPECT_NE(text.find("\nzv350_scan_cycles_total 1\n"), std::string::npos) << text;
}

TEST(PrometheusText, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
  using namespace std::chrono;
  TempDir folder;
  const std::filesystem::path file = folder.path() / "zv350.prom";
  CycleView big = home();
  for (std::uint8_t i = 0; i < 28; ++i)
    big.adapters.push_back({{0x02, 0, 0, 0, 1, i}, false, std::string(30, 'n'), "AV", "", "", true, 100});
  const std::string texts[2] = {prometheus_text(big, 1), prometheus_text(home(), 2)};
  int which = 0;
  const auto write = [&] {
    write_prometheus_file(file, texts[which]);
    which ^= 1;
  };
  const auto started = steady_clock::now();
  for (int i = 0; i < 10; ++i) write();
  const auto window = duration_cast<microseconds>(steady_clock::now() - started) / 10 * 3;
  std::mt19937 random{25};
  for (int kill = 0; kill < 500; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(test::kill_at_random_moment(write, window, random));
    const std::string text = test::read_text_file(file);
    ASSERT_TRUE(text == texts[0] || text == texts[1]) << "a textfile of " << text.size() << " bytes";
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      if (entry.path() == file) continue;
      ++temporaries;
      std::filesystem::remove(entry.path());
    }
    ASSERT_LE(temporaries, 1);
  }
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644))
      << "the node exporter reads it as a user of its own";
}

}  // namespace
}  // namespace zv
