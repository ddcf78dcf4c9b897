/*
 * Exercises save_state and load_state on a state file laid out as a 4-byte version (306 when
 * written, later versions accepted), a 4-byte currentNic, eight 16491-byte station blocks, a
 * 4-byte record count at byte 131936, 198-byte device records from byte 131940 and a 48-byte list
 * layout, so a file is 131988 + 198 × records bytes. A save replaces the file with owner-only
 * permissions and leaves nothing else in the folder. A save with no records writes nothing.
 * Loading a missing file empties the tables silently. A file that is short, too old, or holds a
 * negative currentNic or a record count outside 1..32 is renamed aside under a reason-bearing
 * name, and the tables start empty; some of these faults also raise a notice.
 */
#include "state/state_file.h"

#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "records/fixed_text.h"
#include "state_test_support.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Only the last byte carries n, so each record's MAC and the station MAC are told apart by that
// byte alone.
MacAddress mac_n(int n) { return {0x00, 0xB0, 0x52, 0x00, 0x10, static_cast<std::uint8_t>(n)}; }

// Record n: distinct bytes in every field.
DeviceRecord make_record(int n) {
  DeviceRecord r;
  set_fixed_text(r.name, "dev" + std::to_string(n));
  r.mac = mac_n(n);
  set_fixed_text(r.passwordText, "PASS-" + std::to_string(n));
  set_fixed_text(r.networkName, "net" + std::to_string(n));
  // Every key byte is 0x40 + n, so the single byte checked at record offset 149 identifies the
  // record.
  r.key.fill(static_cast<std::uint8_t>(0x40 + n));
  r.lastSeen = 1700000000 + n;
  return r;
}

void fill_tables(test::StateSystem& s, int records) {
  // currentNic 3 with block 3 filled makes the expected offsets depend on the block stride: 8 + 3
  // × 16491.
  s.net.transport.currentNic = 3;
  StationBlock& block = s.discovery.stationBlocks[3];
  block.localPresent = 1;
  block.localKind = 4;
  block.stationCount = 2;
  set_fixed_text(block.networkName, "private-net");
  // Entry 5 rather than 0, so the 509-byte entry stride is checked too.
  block.stations[5].inUse = 1;
  block.stations[5].mac = mac_n(99);
  // 200 is a rate the loader keeps, so the reloaded table can still equal the saved one byte for
  // byte.
  block.stations[5].rate.current = 200.0;
  for (int i = 0; i < records; ++i) s.discovery.deviceRecords[i] = make_record(i);
  s.discovery.deviceCount = records;
  // Reversed column order, widths 51..55, sortDirection 0 and sortColumn 3 are all distinct, so a
  // swapped field shows up.
  s.deviceList.layout = ListLayout{{4, 3, 2, 1, 0}, {51, 52, 53, 54, 55}, 0, 3};
}

std::int32_t le32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // get_le32 is unsigned; the cast lets negative fields compare as signed numbers.
  return static_cast<std::int32_t>(get_le32(bytes.data() + offset));
}

class StateFileTest : public ::testing::Test {
 protected:
  const fs::path& file() const { return s.context.stateFile; }
  test::StateSystem s;
};

// The parameter is the number of records to save.
class StateFileRoundTrip : public StateFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(StateFileRoundTrip, WritesThePartsLayoutAndLoadsItBack) {
  const int records = GetParam();
  fill_tables(s, records);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);

  const auto bytes = test::read_file(file());
  // 131988 = 8 + 8 × 16491 + 4 + 48, and each record adds 198 bytes; with 32 records that gives
  // 131988 + 6336 = 138324.
  ASSERT_EQ(bytes.size(), 131988u + 198u * records);
  EXPECT_EQ(le32_at(bytes, 0), 306);
  EXPECT_EQ(le32_at(bytes, 4), 3);
  // Block 3 starts at 8 + 3 × 16491 = 49481. Within a block, localPresent is at +6, stationCount
  // at +16431 and networkName at +16451.
  const std::size_t block3 = 8 + 3 * 16491;
  EXPECT_EQ(le32_at(bytes, block3 + 6), 1);
  EXPECT_EQ(le32_at(bytes, block3 + 16431), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[block3 + 16451]), "private-net");
  // Station entry 5 starts at block offset 45 + 5 × 509, and its MAC is 4 bytes into the entry.
  EXPECT_EQ(0, std::memcmp(&bytes[block3 + 45 + 5 * 509 + 4], mac_n(99).data(), 6));
  EXPECT_EQ(le32_at(bytes, 131936), records);
  for (int i = 0; i < records; ++i) {
    // Within a record, name is at +0, mac at +35, passwordText at +41, the key at +149 and
    // lastSeen at +190.
    const std::size_t at = 131940 + 198u * i;
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[at]), ("dev" + std::to_string(i)).c_str());
    EXPECT_EQ(0, std::memcmp(&bytes[at + 35], mac_n(i).data(), 6));
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[at + 41]), ("PASS-" + std::to_string(i)).c_str());
    EXPECT_EQ(bytes[at + 149], 0x40 + i);
    // The 32-bit read takes the low half of lastSeen; 1700000000 + i is below 2^31, so it matches
    // the whole value.
    EXPECT_EQ(le32_at(bytes, at + 190), 1700000000 + i);
  }
  // The layout follows the last record: columnOrder at +0, columnWidths at +20, sortDirection at
  // +40, sortColumn at +44.
  const std::size_t layout = 131940 + 198u * records;
  EXPECT_EQ(le32_at(bytes, layout), 4);             // columnOrder[0]
  EXPECT_EQ(le32_at(bytes, layout + 20), 51);       // columnWidths[0]
  EXPECT_EQ(le32_at(bytes, layout + 40), 0);        // sortDirection
  EXPECT_EQ(le32_at(bytes, layout + 44), 3);        // sortColumn

  test::StateSystem fresh;
  // A separate system loads a copy, so nothing carries over from the saving one in memory.
  fs::copy_file(file(), fresh.context.stateFile);
  const LoadOutcome outcome = load_state(fresh.context);
  EXPECT_EQ(outcome.result, LoadResult::Loaded);
  EXPECT_EQ(fresh.net.transport.currentNic, 3);
  EXPECT_EQ(fresh.discovery.deviceCount, records);
  // Equal tables byte for byte show that loading adjusted nothing in a file that save_state wrote.
  EXPECT_EQ(0, std::memcmp(fresh.discovery.stationBlocks.data(), s.discovery.stationBlocks.data(),
                           sizeof(StationTable)));
  EXPECT_EQ(0, std::memcmp(fresh.discovery.deviceRecords.data(), s.discovery.deviceRecords.data(),
                           sizeof(DeviceRecordTable)));
  // The loaded layout is handed to the device list exactly once.
  EXPECT_EQ(fresh.deviceList.applied_count, 1);
  EXPECT_EQ(fresh.deviceList.layout.columnOrder, s.deviceList.layout.columnOrder);
  EXPECT_EQ(fresh.deviceList.layout.columnWidths, s.deviceList.layout.columnWidths);
  EXPECT_EQ(fresh.deviceList.layout.sortDirection, 0);
  EXPECT_EQ(fresh.deviceList.layout.sortColumn, 3);
  EXPECT_TRUE(fresh.notices().empty());
}

INSTANTIATE_TEST_SUITE_P(Records, StateFileRoundTrip, ::testing::Values(1, 32));

// A file put together byte by byte from the layout alone, version 307.
TEST_F(StateFileTest, LoadsAFileLaidOutByHandAndLaterVersions) {
  // Two records; every byte not set below stays zero.
  std::vector<std::uint8_t> bytes(131988 + 198 * 2, 0);
  put_le32(&bytes[0], 307);
  put_le32(&bytes[4], 12);  // above 7: taken as 7
  // Block 7's networkName is at 8 + 7 × 16491 + 16451; the capped currentNic points at this block.
  std::memcpy(&bytes[8 + 7 * 16491 + 16451], "HomeNet", 7);
  put_le32(&bytes[131936], 2);
  std::memcpy(&bytes[131940 + 198 + 0], "second", 6);
  // mac[5] of the second record: record start + 35 + 5.
  bytes[131940 + 198 + 35 + 5] = 0x77;
  // With two records the layout starts at 131940 + 396, and sortColumn lies 44 bytes in.
  put_le32(&bytes[131940 + 396 + 44], 2);  // sortColumn
  bytes.push_back(0xEE);  // something a later version appended
  test::write_file(file(), bytes);

  EXPECT_EQ(load_state(s.context).result, LoadResult::Loaded);
  EXPECT_EQ(s.net.transport.currentNic, 7);
  EXPECT_EQ(fixed_text(s.discovery.stationBlocks[7].networkName), "HomeNet");
  EXPECT_EQ(s.discovery.deviceCount, 2);
  EXPECT_EQ(fixed_text(s.discovery.deviceRecords[1].name), "second");
  EXPECT_EQ(s.discovery.deviceRecords[1].mac[5], 0x77);
  EXPECT_EQ(s.deviceList.layout.sortColumn, 2);
  EXPECT_TRUE(s.notices().empty());
}

TEST_F(StateFileTest, NoRecordsWritesNothingAndTheOldFileStays) {
  fill_tables(s, 2);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  const auto before = test::read_file(file());
  s.discovery.deviceCount = 0;  // the last record was deleted
  // A file with zero records would be kept aside as BadDeviceCount on the next load, so the older
  // file is left as it is.
  EXPECT_EQ(save_state(s.context), SaveResult::NothingToSave);
  EXPECT_EQ(test::read_file(file()), before);
}

TEST_F(StateFileTest, FileIsOwnerOnlyEvenWhenAnOldOneWasOpenToAll) {
  test::write_file(file(), {1, 2, 3});
  // A world-writable old file must not pass its mode on to the saved one.
  ASSERT_EQ(::chmod(file().c_str(), 0777), 0);
  fill_tables(s, 1);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // Masking with 07777 drops the file-type bits and keeps only the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // Only the state file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(s.folder.path()), fs::directory_iterator()), 1);
}

TEST_F(StateFileTest, SaveInterruptedBeforeTheRenameLeavesTheOldFileIntact) {
  fill_tables(s, 1);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  const auto before = test::read_file(file());

  fill_tables(s, 5);
  // beforeReplace runs inside save_state before the state file is replaced. std::_Exit ends the
  // process at once, with no destructors or atexit handlers run.
  s.context.beforeReplace = [] { std::_Exit(7); };  // the process dies right there
  // EXPECT_EXIT runs the save in a child process, so the parent sees only what the dead process
  // left on disk.
  EXPECT_EXIT(save_state(s.context), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(test::read_file(file()), before);

  // The next save clears the leftover and goes through.
  s.context.beforeReplace = nullptr;
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  // The five-record state: 131988 + 990 bytes.
  EXPECT_EQ(test::read_file(file()).size(), 131988u + 198u * 5);
  EXPECT_EQ(std::distance(fs::directory_iterator(s.folder.path()), fs::directory_iterator()), 1);
}

TEST_F(StateFileTest, SaveIntoAMissingFolderFailsQuietly) {
  fill_tables(s, 1);
  // The parent folder does not exist; save_state returns Failed rather than creating it, and
  // raises no notice.
  s.context.stateFile = s.folder.path() / "missing" / "state.data";
  EXPECT_EQ(save_state(s.context), SaveResult::Failed);
  EXPECT_TRUE(s.notices().empty());
}

TEST_F(StateFileTest, MissingFileGivesEmptyTablesWithoutMessage) {
  // The tables are filled first, so the checks below show that a missing file resets them, not
  // just leaves them untouched.
  fill_tables(s, 3);
  EXPECT_EQ(load_state(s.context).result, LoadResult::NoFile);
  EXPECT_EQ(s.discovery.deviceCount, 0);
  EXPECT_EQ(s.net.transport.currentNic, 0);
  for (const StationBlock& block : s.discovery.stationBlocks) {
    // An empty block still holds the default networkName.
    EXPECT_EQ(fixed_text(block.networkName), "HomePlugAV");
    EXPECT_EQ(std::int32_t{block.stationCount}, 0);  // a copy: the field is unaligned
    EXPECT_EQ(block.stations[5].mac, MacAddress{});
  }
  EXPECT_TRUE(s.notices().empty());
}

// A file that cannot be read as laid out is kept aside, and the program starts empty.
struct CorruptCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  StateFileFault fault;
  const char* caption;  // of the message, or null for none
  friend void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }
};

class StateFileCorrupt : public StateFileTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(StateFileCorrupt, IsKeptAsideAndTheProgramStartsFromEmptyTables) {
  const auto& c = GetParam();
  // A valid two-record file, spoiled after saving, so each case differs from a good file only by
  // its spoil.
  fill_tables(s, 2);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  auto bytes = test::read_file(file());
  c.spoil(bytes);
  test::write_file(file(), bytes);

  test::StateSystem next;
  fs::copy_file(file(), next.context.stateFile);
  const LoadOutcome outcome = load_state(next.context);
  EXPECT_EQ(outcome.result, LoadResult::KeptAside);
  EXPECT_EQ(outcome.fault, c.fault);
  EXPECT_EQ(next.discovery.deviceCount, 0);
  EXPECT_EQ(next.net.transport.currentNic, 0);
  EXPECT_EQ(fixed_text(next.discovery.stationBlocks[3].networkName), "HomePlugAV");
  // A kept-aside file's layout is never applied to the device list.
  EXPECT_EQ(next.deviceList.applied_count, 0);

  // The file is beside the state file, under a name that says why, byte for byte.
  EXPECT_FALSE(fs::exists(next.context.stateFile));
  ASSERT_FALSE(outcome.keptAsidePath.empty());
  EXPECT_EQ(outcome.keptAsidePath.parent_path(), next.folder.path());
  // rfind(prefix, 0) == 0 tests that the name starts with the prefix; the text after it varies
  // from file to file.
  EXPECT_EQ(outcome.keptAsidePath.filename().string().rfind("ZV350 应用软件.data.unreadable-", 0), 0u);
  EXPECT_EQ(test::read_file(outcome.keptAsidePath), bytes);

  // Only some faults raise a notice, and then exactly one.
  if (c.caption) {
    ASSERT_EQ(next.notices().size(), 1u);
    EXPECT_EQ(next.notices()[0].text, "意外错误，系统正在尝试恢复.");
    EXPECT_EQ(next.notices()[0].caption, c.caption);
    EXPECT_EQ(next.notices()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(next.notices()[0].owner, "main page");
  } else {
    EXPECT_TRUE(next.notices().empty());
  }

  // The next start finds no file and says nothing; a second bad file is not lost either.
  test::StateSystem after;
  after.context.stateFile = next.context.stateFile;
  // The bad file was moved aside, so this start finds no file at all.
  EXPECT_EQ(load_state(after.context).result, LoadResult::NoFile);
  EXPECT_TRUE(after.notices().empty());
  test::write_file(next.context.stateFile, bytes);
  const LoadOutcome again = load_state(after.context);
  // A second bad file gets a new name, and the first kept-aside file is left byte for byte.
  EXPECT_NE(again.keptAsidePath, outcome.keptAsidePath);
  EXPECT_EQ(test::read_file(outcome.keptAsidePath), bytes);
}

// CutInTheRecords keeps 10 bytes of the second record. CutInTheLayout drops only the last byte of
// sortColumn. 305 is one below the version written, 0xFFFFFFFF is a currentNic of −1, and counts 0
// and 33 lie outside 1..32.
INSTANTIATE_TEST_SUITE_P(
    Faults, StateFileCorrupt,
    ::testing::Values(
        CorruptCase{"Empty", [](auto& b) { b.clear(); }, StateFileFault::ShortRead, nullptr},
        CorruptCase{"CutInTheStationTable", [](auto& b) { b.resize(70000); },
                    StateFileFault::ShortRead, nullptr},
        CorruptCase{"CutInTheRecords", [](auto& b) { b.resize(131940 + 198 + 10); },
                    StateFileFault::ShortRead, nullptr},
        CorruptCase{"CutInTheLayout", [](auto& b) { b.pop_back(); }, StateFileFault::ShortRead,
                    nullptr},
        CorruptCase{"OldVersion", [](auto& b) { put_le32(&b[0], 305); },
                    StateFileFault::OldVersion, "注意!"},
        CorruptCase{"NegativeCurrentNic", [](auto& b) { put_le32(&b[4], 0xFFFFFFFF); },
                    StateFileFault::NegativeCurrentNic, nullptr},
        CorruptCase{"NoRecords", [](auto& b) { put_le32(&b[131936], 0); },
                    StateFileFault::BadDeviceCount, "错误"},
        CorruptCase{"TooManyRecords", [](auto& b) { put_le32(&b[131936], 33); },
                    StateFileFault::BadDeviceCount, "错误"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv
