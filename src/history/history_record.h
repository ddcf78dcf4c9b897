#pragma once
// The link history file's bytes: an 8-byte file header, then one record per cycle, each
// closed by a CRC-32, so that a record cut short by a crash or damaged on disk is told
// apart from a whole one and skipped.
//
// Record (little-endian): "ZVLH", u16 body length, body, u32 CRC-32 of length and body.
// Body: i64 time (ms since 1970), u16 sample count n, n samples of 22 bytes:
//   MAC (6), device type (1), flags (1; bit 0: counters present), rate, low, high (u16
//   Mbps each), counter A, counter B (u32 each).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "history/link_sample.h"

namespace zv {

inline constexpr std::string_view kHistoryFileHeader = "ZV350LH1";
inline constexpr std::size_t kHistoryRecordOverhead = 4 + 2 + 4;  // marker, length, CRC
inline constexpr std::size_t kHistorySampleSize = 22;
// A cycle never lists more stations than this; a longer count marks a damaged record.
inline constexpr std::size_t kMaxSamplesPerCycle = 1024;

// Appends the record of `cycle` (at most kMaxSamplesPerCycle samples are written).
void encode_cycle(const LinkCycle& cycle, std::vector<std::uint8_t>& out);

struct DecodedRecord {
  LinkCycle cycle;
  std::size_t size = 0;  // bytes the record took
};

// The record at the start of `bytes`; nullopt when there is none there that is whole and
// checks out (short, wrong marker, bad length or CRC).
std::optional<DecodedRecord> decode_cycle(std::span<const std::uint8_t> bytes);

struct DecodedFile {
  std::vector<LinkCycle> cycles;
  bool headerOk = false;
  std::size_t damagedBytes = 0;  // bytes skipped because no whole record stood there
};

// Every whole record of a file's bytes, in file order. Damaged stretches are skipped by
// looking for the next record that checks out; a torn last record counts as damaged.
DecodedFile decode_history(std::span<const std::uint8_t> bytes);

}  // namespace zv
