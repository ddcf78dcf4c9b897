/*
 * Encodes and decodes link history records and scans whole files. encode_cycle appends marker,
 * body length, time, sample count, samples and a CRC-32 over length and body; decode_cycle checks
 * size, marker, length, count and CRC before building a cycle. decode_history walks records from
 * just after the file header and, when one fails, jumps to the next marker, counting the skipped
 * bytes as damaged.
 */
#include "history/history_record.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

namespace zv {
namespace {

constexpr std::uint8_t kMarker[4] = {'Z', 'V', 'L', 'H'};
// Body bytes before the samples: 8 for the time, 2 for the count.
constexpr std::size_t kBodyFixed = 8 + 2;  // time, count
constexpr std::uint8_t kFlagCounters = 0x01;

// Plain zlib CRC-32, started from zlib's initial value.
std::uint32_t crc_of(const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

void put_le64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t get_le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  // Reads from the last byte down, so byte 0 ends up lowest.
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void encode_sample(const LinkSample& s, std::uint8_t* p) {
  std::copy(s.mac.begin(), s.mac.end(), p);
  p[6] = s.deviceType;
  p[7] = s.hasCounters ? kFlagCounters : 0;
  put_le16(p + 8, s.rateMbps);
  put_le16(p + 10, s.lowMbps);
  put_le16(p + 12, s.highMbps);
  put_le32(p + 14, s.counterA);
  put_le32(p + 18, s.counterB);
}

LinkSample decode_sample(const std::uint8_t* p) {
  LinkSample s;
  std::copy(p, p + 6, s.mac.begin());
  s.deviceType = p[6];
  s.hasCounters = (p[7] & kFlagCounters) != 0;
  s.rateMbps = get_le16(p + 8);
  s.lowMbps = get_le16(p + 10);
  s.highMbps = get_le16(p + 12);
  s.counterA = get_le32(p + 14);
  s.counterB = get_le32(p + 18);
  return s;
}

}  // namespace

void encode_cycle(const LinkCycle& cycle, std::vector<std::uint8_t>& out) {
  // Samples past kMaxSamplesPerCycle are dropped so that count and length agree. Example: 3
  // samples give a body of 10 + 3 * 22 = 76 bytes and a record of 86.
  const std::size_t n = std::min(cycle.samples.size(), kMaxSamplesPerCycle);
  const std::size_t body = kBodyFixed + n * kHistorySampleSize;
  const std::size_t start = out.size();
  out.resize(start + kHistoryRecordOverhead + body);
  std::uint8_t* p = out.data() + start;
  std::memcpy(p, kMarker, 4);
  put_le16(p + 4, static_cast<std::uint16_t>(body));
  put_le64(p + 6, static_cast<std::uint64_t>(cycle.timeMs));
  put_le16(p + 14, static_cast<std::uint16_t>(n));
  for (std::size_t i = 0; i < n; ++i) encode_sample(cycle.samples[i], p + 16 + i * kHistorySampleSize);
  // The CRC covers the length field and the body, not the marker, and sits right after the body.
  put_le32(p + 6 + body, crc_of(p + 4, 2 + body));
}

std::optional<DecodedRecord> decode_cycle(std::span<const std::uint8_t> bytes) {
  // At least 20 bytes: 10 of overhead and 10 of fixed body.
  if (bytes.size() < kHistoryRecordOverhead + kBodyFixed || std::memcmp(bytes.data(), kMarker, 4) != 0)
    return std::nullopt;
  const std::uint8_t* p = bytes.data();
  const std::size_t body = get_le16(p + 4);
  if (body < kBodyFixed || bytes.size() < kHistoryRecordOverhead + body) return std::nullopt;
  const std::size_t n = get_le16(p + 14);
  // Length and count must agree exactly, so a record whose length and count disagree is rejected
  // before its CRC is computed.
  if (n > kMaxSamplesPerCycle || body != kBodyFixed + n * kHistorySampleSize) return std::nullopt;
  if (get_le32(p + 6 + body) != crc_of(p + 4, 2 + body)) return std::nullopt;
  DecodedRecord record;
  record.size = kHistoryRecordOverhead + body;
  record.cycle.timeMs = static_cast<std::int64_t>(get_le64(p + 6));
  record.cycle.samples.reserve(n);
  for (std::size_t i = 0; i < n; ++i) record.cycle.samples.push_back(decode_sample(p + 16 + i * kHistorySampleSize));
  return record;
}

DecodedFile decode_history(std::span<const std::uint8_t> bytes) {
  DecodedFile file;
  std::size_t pos = 0;
  // Without the header the scan starts at 0 and headerOk stays false.
  if (bytes.size() >= kHistoryFileHeader.size() &&
      std::memcmp(bytes.data(), kHistoryFileHeader.data(), kHistoryFileHeader.size()) == 0) {
    file.headerOk = true;
    pos = kHistoryFileHeader.size();
  }
  while (pos < bytes.size()) {
    if (auto record = decode_cycle(bytes.subspan(pos))) {
      file.cycles.push_back(std::move(record->cycle));
      pos += record->size;
      continue;
    }
    // Resynchronise on the next marker; a false marker inside a damaged stretch fails its
    // CRC and the search goes on.
    const auto rest = bytes.subspan(pos + 1);
    // The search starts one byte on, so a failing marker at pos is passed over; with no later
    // marker the rest of the bytes counts as damaged. Example: pos 8, marker at rest index 5, so
    // pos becomes 14 and 6 bytes are damaged.
    const auto next = std::search(rest.begin(), rest.end(), std::begin(kMarker), std::end(kMarker));
    const std::size_t to = pos + 1 + static_cast<std::size_t>(next - rest.begin());
    file.damagedBytes += to - pos;
    pos = to;
  }
  return file;
}

}  // namespace zv
