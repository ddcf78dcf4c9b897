/*
 * Encodes link cycles with encode_cycle and checks the exact bytes and the round trip through
 * decode_cycle. Every flipped bit or missing last byte must be refused. Over a whole file,
 * decode_history must keep the good records around a torn end or a damaged middle record, count
 * the damaged bytes, and tell apart a file that lacks the header.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "history/history_record.h"

namespace zv {
namespace {

LinkSample sample(std::uint8_t last, std::uint16_t rate) {
  LinkSample s;
  s.mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, last};
  s.deviceType = 4;
  s.rateMbps = s.lowMbps = s.highMbps = rate;
  return s;
}

// Lays out bytes as a file does: the header first, then each cycle's record appended in order.
std::vector<std::uint8_t> file_of(const std::vector<LinkCycle>& cycles) {
  std::vector<std::uint8_t> bytes(kHistoryFileHeader.begin(), kHistoryFileHeader.end());
  for (const LinkCycle& c : cycles) encode_cycle(c, bytes);
  return bytes;
}

TEST(HistoryRecord, EncodesFieldByFieldWithItsCrc) {
  LinkSample s = sample(2, 120);
  s.lowMbps = 100;
  s.highMbps = 130;
  s.deviceType = 4;
  s.hasCounters = true;
  s.counterA = 7;
  s.counterB = 9;
  std::vector<std::uint8_t> bytes;
  encode_cycle({1700000000123, {s}}, bytes);
  const std::vector<std::uint8_t> expected{
      0x5A, 0x56, 0x4C, 0x48, 0x20, 0x00, 0x7B, 0x68, 0xE5, 0xCF, 0x8B, 0x01, 0x00, 0x00,
      0x01, 0x00, 0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02, 0x04, 0x01, 0x78, 0x00, 0x64, 0x00,
      0x82, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0xD4, 0x3A, 0xD6, 0xA7};
  EXPECT_EQ(bytes, expected);
  const auto decoded = decode_cycle(bytes);
  ASSERT_TRUE(decoded);
  // size is the number of bytes the record took up, which here is the whole buffer.
  EXPECT_EQ(decoded->size, bytes.size());
  EXPECT_EQ(decoded->cycle, (LinkCycle{1700000000123, {s}}));
}

TEST(HistoryRecord, RefusesWhatDoesNotCheckOut) {
  std::vector<std::uint8_t> whole;
  encode_cycle({5000, {sample(2, 120), sample(3, 80)}}, whole);
  struct Case {
    const char* what;
    std::size_t at;  // byte changed (whole.size(): cut one byte off instead)
  };
  for (const Case& c : {Case{"marker", 0}, Case{"length", 4}, Case{"time", 7}, Case{"count", 14},
                        Case{"rate", 24}, Case{"crc", 50}, Case{"cut short", whole.size()}}) {
    std::vector<std::uint8_t> bytes = whole;
    // Each case either drops the final byte or flips the lowest bit at the offset its label names.
    // Either change must make decode_cycle fail.
    if (c.at == whole.size())
      bytes.pop_back();
    else
      bytes[c.at] ^= 0x01;
    EXPECT_FALSE(decode_cycle(bytes)) << c.what;
  }
}

TEST(HistoryRecord, ATornLastRecordLosesOnlyItself) {
  const std::vector<LinkCycle> cycles{{1000, {sample(2, 120)}}, {2000, {sample(2, 110)}}, {3000, {sample(2, 100)}}};
  std::vector<std::uint8_t> bytes = file_of(cycles);
  // Every cut from 1 to 39 bytes is shorter than one 42-byte single-sample record, so it always
  // lands inside the third record. The first two records must survive each time.
  for (std::size_t cut = 1; cut < 40; ++cut) {
    const std::vector<std::uint8_t> torn(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
    const DecodedFile file = decode_history(torn);
    EXPECT_TRUE(file.headerOk);
    EXPECT_EQ(file.cycles, std::vector<LinkCycle>(cycles.begin(), cycles.begin() + 2)) << "cut " << cut;
  }
}

TEST(HistoryRecord, ADamagedRecordInTheMiddleIsSkippedAndTheRestRead) {
  const std::vector<LinkCycle> cycles{{1000, {sample(2, 120)}}, {2000, {sample(2, 110)}}, {3000, {sample(2, 100)}}};
  std::vector<std::uint8_t> bytes = file_of(cycles);
  // A false marker inside the damage must not stop the search for the next whole record.
  const std::size_t second = kHistoryFileHeader.size() + 42;
  bytes[second + 20] = 'Z', bytes[second + 21] = 'V', bytes[second + 22] = 'L', bytes[second + 23] = 'H';
  const DecodedFile file = decode_history(bytes);
  EXPECT_EQ(file.cycles, (std::vector<LinkCycle>{cycles[0], cycles[2]}));
  // The damaged byte count is exactly the second record's 42 bytes, since the third record is
  // found and read.
  EXPECT_EQ(file.damagedBytes, 42u);
}

TEST(HistoryRecord, AFileWithoutOurHeaderIsToldApart) {
  std::vector<std::uint8_t> bytes{'n', 'o', 't', ' ', 'o', 'u', 'r', 's', '\n'};
  const DecodedFile file = decode_history(bytes);
  EXPECT_FALSE(file.headerOk);
  EXPECT_TRUE(file.cycles.empty());
  // Without the header no record is looked for, and every byte is counted as damaged.
  EXPECT_EQ(file.damagedBytes, bytes.size());
}

}  // namespace
}  // namespace zv
