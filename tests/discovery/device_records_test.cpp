/*
 * Exercises the lookups over the saved device records: by network key, by exact name and by MAC.
 * Each lookup returns a 1-based record number, or 0 when nothing matches, and scans only the first
 * deviceCount records. A count outside the table is held inside it, and a negative count searches
 * nothing.
 */
#include "records/device_records.h"

#include <gtest/gtest.h>

#include "discovery/discovery_state.h"
#include "records/fixed_text.h"

namespace zv {
namespace {

class DeviceRecordsTest : public ::testing::Test {
 protected:
  void add(const char* name, std::uint8_t macLast, std::uint8_t keyFill, const char* network) {
    // Records go in at index deviceCount, so the nth record added is found as number n.
    DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(s.deviceCount++)];
    set_fixed_text(record.name, name);
    record.mac = {0x00, 0xB0, 0x52, 0, 0, macLast};
    record.key.fill(keyFill);
    set_fixed_text(record.networkName, network);
  }
  DiscoveryState s;
};

TEST_F(DeviceRecordsTest, NetworkKeyMatchesOnItsFirstEightBytes) {
  add("设备 1", 1, 0x11, "Office");
  add("设备 2", 2, 0x22, "Kitchen");
  NetworkKey key;
  key.fill(0x22);
  for (std::size_t i = 8; i < key.size(); ++i) key[i] = 0x99;  // last 8 differ
  // Only the first eight bytes are compared, so the second record matches and its network name is
  // copied into networkNameBuffer.
  EXPECT_EQ(find_network_by_key(s, key.data(), "AV"), 2);
  EXPECT_EQ(fixed_text(s.networkNameBuffer), "Kitchen");

  // Changing byte 7 breaks the match, and a failed lookup leaves the buffer as it was.
  key[7] = 0x23;
  set_fixed_text(s.networkNameBuffer, "unchanged");
  EXPECT_EQ(find_network_by_key(s, key.data(), "Turbo"), 0);
  EXPECT_EQ(fixed_text(s.networkNameBuffer), "unchanged");
}

TEST_F(DeviceRecordsTest, NameIsExactAndCaseSensitive) {
  add("Living Room", 1, 0, "");
  add("设备 2", 2, 0, "");
  EXPECT_EQ(find_device_by_name(s, "Living Room"), 1);
  // A change of case or a prefix of the name finds nothing.
  EXPECT_EQ(find_device_by_name(s, "living room"), 0);
  EXPECT_EQ(find_device_by_name(s, "Living"), 0);
  EXPECT_EQ(find_device_by_name(s, "设备 2"), 2);
}

TEST_F(DeviceRecordsTest, OnlyRecordsInUseAreSearched) {
  add("A", 1, 0, "");
  const MacAddress unused{};
  EXPECT_EQ(find_device_by_mac(s, s.deviceRecords[0].mac.data()), 1);
  EXPECT_EQ(find_device_by_mac(s, unused.data()), 0);  // records past deviceCount are zero
  // A count beyond the table, as a damaged state file may give, stays inside it.
  s.deviceCount = 1000;
  // Record 2 was never added, so its zero MAC matches. The result 2 shows that the scan went past
  // a count of 1 but stayed inside the table.
  EXPECT_EQ(find_device_by_mac(s, unused.data()), 2);
  s.deviceCount = -4;
  // With a negative count even the existing name "A" is not found.
  EXPECT_EQ(find_device_by_name(s, "A"), 0);
}

}  // namespace
}  // namespace zv
