/*
 * Builds frames for the vendor layer's tests and plays a small adapter that answers transfer
 * requests. FakeDevice::answer records each request, then switches on the MMTYPE in bytes 15-16.
 * It stores writes into modules or memoryWrites, serves reads from modules with a checksum, and
 * builds each reply with reply_to, which swaps the two addresses and adds one to the request's
 * type. The failing and badChecksum sets are keyed by a request's 0-based arrival index, so tests
 * can script faults by position.
 */
#include "hpav/hpav_test_support.h"

#include <algorithm>

#include "base/bytes.h"
#include "hpav/vendor_checksum.h"
#include "hpav/vendor_frame.h"

namespace zv::test {

std::vector<std::uint8_t> vendor_frame(std::uint16_t type, std::size_t length, bool longHeader) {
  // The frame is built at full size so either header writer has room, then cut to `length`, which
  // may fall inside the headers.
  std::vector<std::uint8_t> frame(kLongPayloadOffset + 1536, 0);
  write_ethernet_header(frame.size(), frame.data(), kPc.data(), kDevice.data());
  if (longHeader)
    write_long_mm_header(12, frame.data() + 14, type);
  else
    write_mm_header(6, frame.data() + 14, type);
  frame.resize(length);
  return frame;
}

std::vector<std::uint8_t> parameter_block(std::size_t length, std::uint16_t claimedLength) {
  std::vector<std::uint8_t> block(length);
  // Fills with (i × 13 + 5) truncated to a byte, so neighbouring bytes differ; bytes 4-5 are then
  // overwritten little-endian with claimedLength when the block has at least 6 bytes.
  for (std::size_t i = 0; i < length; ++i) block[i] = static_cast<std::uint8_t>(i * 13 + 5);
  if (length >= 6) put_le16(block.data() + 4, claimedLength);
  return block;
}

namespace {

std::vector<std::uint8_t> reply_to(std::span<const std::uint8_t> request, std::size_t length) {
  // At least 60 bytes, the Ethernet minimum without FCS; the reply goes to the request's source
  // (bytes 6-11) and comes from its destination.
  std::vector<std::uint8_t> frame(std::max<std::size_t>(length, 60), 0);
  write_ethernet_header(frame.size(), frame.data(), request.data() + 6, request.data());
  // Reply type is the request's plus one, e.g. a 0xA050 request gets 0xA051.
  write_mm_header(6, frame.data() + 14, static_cast<std::uint16_t>(get_le16(request.data() + 15) + 1));
  return frame;
}

void store(std::vector<std::uint8_t>& target, std::size_t offset, const std::uint8_t* data,
           std::size_t length) {
  // Grows the target so a write past its end lands; any gap is zero-filled.
  if (target.size() < offset + length) target.resize(offset + length);
  std::copy(data, data + length, target.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::vector<std::uint8_t> FakeDevice::answer(std::span<const std::uint8_t> request) {
  // Taken before the push, so the first request has index 0.
  const std::size_t index = requests.size();
  requests.emplace_back(request.begin(), request.end());
  const std::uint8_t status = failing.count(index) != 0 ? 1 : 0;
  const std::uint8_t* r = request.data();
  switch (get_le16(r + 15)) {
    case mmtype::WRITE_MODULE: {
      const std::uint16_t length = get_le16(r + 22);
      const std::uint32_t offset = get_le32(r + 24);
      // Refused writes and module ids above 2 are not stored, but are still answered.
      if (status == 0 && r[20] <= 2) store(modules[r[20]], offset, r + 32, length);
      auto frame = reply_to(request, 29);
      frame[20] = status;
      frame[21] = r[20];
      put_le16(frame.data() + 23, length);
      put_le32(frame.data() + 25, offset);
      return frame;
    }
    case mmtype::WRITE_MEMORY: {
      const std::uint32_t length = get_le32(r + 24);
      // Keeps the 32-bit address from bytes 20-23 and the data from byte 28 on.
      if (status == 0) memoryWrites.emplace_back(get_le32(r + 20), std::vector<std::uint8_t>(r + 28, r + 28 + length));
      auto frame = reply_to(request, 29);
      frame[20] = status;
      // Echoes the request's address and length (bytes 20-27) into the reply from byte 21.
      std::copy(r + 20, r + 28, frame.begin() + 21);
      return frame;
    }
    case mmtype::COMMIT_MODULES:
    case mmtype::START_IMAGE: {
      auto frame = reply_to(request, 22);
      frame[20] = status;
      return frame;
    }
    case mmtype::READ_MODULE: {
      // Any module id above 2 is served from module 0.
      const std::uint8_t module = r[20] <= 2 ? r[20] : 0;
      const std::vector<std::uint8_t>& source = modules[module];
      const std::uint32_t offset = get_le32(r + 24);
      // Start and length are clamped to the module: with 1500 bytes stored, a read of 1024 at
      // offset 1024 returns 476, and an offset past the end returns no bytes.
      const std::size_t start = std::min<std::size_t>(offset, source.size());
      const std::size_t length = std::min<std::size_t>(get_le16(r + 22), source.size() - start);
      auto frame = reply_to(request, 36 + length);
      frame[20] = status;
      frame[24] = module;
      put_le16(frame.data() + 26, static_cast<std::uint16_t>(length));
      put_le32(frame.data() + 28, offset);
      std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(start), length, frame.begin() + 36);
      // Checksum over length/4 whole 32-bit words; for indices in badChecksum one bit is flipped
      // so the reader must reject the chunk.
      std::uint32_t seal = vendor_checksum(frame.data() + 36, length / 4, 0);
      if (badChecksum.count(index) != 0) seal ^= 0x00010000;
      put_le32(frame.data() + 32, seal);
      return frame;
    }
    default:
      // Other types get no answer; the caller then delivers nothing.
      return {};
  }
}

// Frames shorter than 17 bytes cannot hold an MMTYPE and are never matched.
std::vector<std::vector<std::uint8_t>> FakeDevice::requests_of(std::uint16_t type) const {
  std::vector<std::vector<std::uint8_t>> found;
  for (const auto& request : requests)
    if (request.size() >= 17 && get_le16(request.data() + 15) == type) found.push_back(request);
  return found;
}

}  // namespace zv::test
