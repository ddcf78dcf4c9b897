// Values in a state file written by anyone: what the program would use as a rate, count,
// index or time is brought into range when the file is loaded.
#include "state/loaded_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/bytes.h"
#include "state_test_support.h"

namespace zv {
namespace {

// The file opens with a 4-byte version and a 4-byte currentNic, so station block 0 starts at byte
// 8.
constexpr std::size_t kBlock0 = 8;
// Station entries start 45 bytes into a block and are 509 bytes apart, so the 32 entries end at
// block byte 45 + 32 × 509 = 16333, where nicRate lies.
constexpr std::size_t kEntry0 = kBlock0 + 45;
// Eight 16491-byte blocks end at 8 + 8 × 16491 = 131936, which holds the record count; records
// start 4 bytes later.
constexpr std::size_t kRecords = 131940;
// The list layout follows the records, and the test file holds a single 198-byte record.
constexpr std::size_t kLayout = kRecords + 198;  // one record

// One tampered field: its bytes go into an otherwise valid file, and read returns the field as a
// double, so integer and floating fields share one table.
struct LoadedCase {
  const char* name;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;  // written at offset
  double expected;                  // what the field reads after loading
  double (*read)(const test::StateSystem&);
};

std::vector<std::uint8_t> f64(double value) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}
std::vector<std::uint8_t> i32(std::int32_t value) {
  std::vector<std::uint8_t> bytes(4);
  put_le32(bytes.data(), static_cast<std::uint32_t>(value));
  return bytes;
}
std::vector<std::uint8_t> i64(std::int64_t value) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

// Each reader reaches the tampered field in block 0, its station entry 0, record 0 or the list
// layout.
double station_rate(const test::StateSystem& s) { return s.discovery.stationBlocks[0].stations[0].rate.current; }
double station_highest(const test::StateSystem& s) { return s.discovery.stationBlocks[0].stations[0].rate.highest; }
double nic_rate(const test::StateSystem& s) { return s.discovery.stationBlocks[0].nicRate.current; }
double station_count(const test::StateSystem& s) { return s.discovery.stationBlocks[0].stationCount; }
double local_kind(const test::StateSystem& s) { return s.discovery.stationBlocks[0].localKind; }
double countdown(const test::StateSystem& s) { return s.discovery.stationBlocks[0].stations[0].countdown; }
double device_type(const test::StateSystem& s) { return s.discovery.stationBlocks[0].stations[0].deviceType; }
double last_seen(const test::StateSystem& s) { return static_cast<double>(s.discovery.deviceRecords[0].lastSeen); }
double column_0(const test::StateSystem& s) { return s.deviceList.layout.columnOrder[0]; }
double column_1(const test::StateSystem& s) { return s.deviceList.layout.columnOrder[1]; }
double first_width(const test::StateSystem& s) { return s.deviceList.layout.columnWidths[0]; }
double sort_column(const test::StateSystem& s) { return s.deviceList.layout.sortColumn; }

class LoadedValue : public ::testing::TestWithParam<LoadedCase> {};

TEST_P(LoadedValue, IsUsableWhateverTheFileHeld) {
  test::StateSystem s;
  std::vector<std::uint8_t> bytes(state_file_size(1), 0);
  put_le32(&bytes[0], kStateFileVersion);
  // A record count of 1 keeps the file loadable; with 0 the whole file would be kept aside as
  // BadDeviceCount.
  put_le32(&bytes[131936], 1);
  // A valid order other than 0..4, plus widths of 100, so in the layout cases only the tampered
  // slot is out of range.
  const std::vector<std::int32_t> order{0, 4, 3, 2, 1};
  for (std::size_t i = 0; i < order.size(); ++i) put_le32(&bytes[kLayout + 4 * i], static_cast<std::uint32_t>(order[i]));
  for (std::size_t i = 0; i < 5; ++i) put_le32(&bytes[kLayout + 20 + 4 * i], 100);
  // Written last, so each case changes one field of the baseline.
  std::copy(GetParam().bytes.begin(), GetParam().bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(GetParam().offset));
  test::write_file(state_file_path(s.folder.path()), bytes);
  // Each bad value must be corrected in place; none may make the loader reject the file.
  ASSERT_EQ(load_state(s.context).result, LoadResult::Loaded);
  // Exact comparison holds because each expected value is a small integer that a double stores
  // exactly.
  EXPECT_EQ(GetParam().read(s), GetParam().expected);
}

// rate.current of station entry 0 in block 0; rate.highest lies 16 bytes further on.
constexpr std::size_t kRate = kEntry0 + 420 + 8;
// NaN, infinite, 1e300 and negative rates read as 0. A station count of 100000 becomes 32 and −3
// becomes 0. A one-byte countdown of 0x7F (127) becomes 10 and 0x80 (−128) becomes 0. In the
// layout, a repeated 4 in slot 0 leaves slot 0 reading 0, while a 9 in slot 1 reads back as 4, the
// one index that {0, 9, 3, 2, 1} leaves unused.
INSTANTIATE_TEST_SUITE_P(
    Fields, LoadedValue,
    ::testing::Values(
        LoadedCase{"rate_kept", kRate, f64(200), 200, station_rate},
        LoadedCase{"rate_nan", kRate, f64(std::nan("")), 0, station_rate},
        LoadedCase{"rate_infinite", kRate, f64(std::numeric_limits<double>::infinity()), 0, station_rate},
        LoadedCase{"rate_huge", kRate, f64(1e300), 0, station_rate},
        LoadedCase{"rate_negative", kRate, f64(-5), 0, station_rate},
        LoadedCase{"highest_nan", kRate + 16, f64(-std::nan("")), 0, station_highest},
        LoadedCase{"nic_rate_huge", kBlock0 + 16333 + 8, f64(1e19), 0, nic_rate},
        LoadedCase{"station_count_huge", kBlock0 + 16431, i32(100000), 32, station_count},
        LoadedCase{"station_count_negative", kBlock0 + 16431, i32(-3), 0, station_count},
        LoadedCase{"adapter_kind_unknown", kBlock0 + 10, i32(99), 0, local_kind},
        LoadedCase{"adapter_kind_kept", kBlock0 + 10, i32(5), 5, local_kind},
        LoadedCase{"countdown_negative", kEntry0 + 60, {0x80}, 0, countdown},
        LoadedCase{"countdown_huge", kEntry0 + 60, {0x7F}, 10, countdown},
        LoadedCase{"device_type_unknown", kEntry0 + 61, i32(77), 0, device_type},
        LoadedCase{"last_seen_beyond_year_9999", kRecords + 190, i64(std::numeric_limits<std::int64_t>::max()), 0, last_seen},
        LoadedCase{"last_seen_negative", kRecords + 190, i64(-1), 0, last_seen},
        LoadedCase{"column_order_repeats", kLayout, i32(4), 0, column_0},
        LoadedCase{"column_out_of_range", kLayout + 4, i32(9), 4, column_1},
        LoadedCase{"width_negative", kLayout + 20, i32(-20), 140, first_width},
        LoadedCase{"sort_column_out_of_range", kLayout + 44, i32(1000), 1, sort_column}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zv
