/*
 * Keeps a span to a caller's parameter block and runs four operations on it: validation, MAC
 * stamping, key reading and sealing. pib_validate, which pib_seal also runs first, is what sets
 * that span, so pib_set_mac and pib_get_key act on the last block validated, whatever its result
 * was. Only a version 4.4 block whose length field is exactly 15560 gets the value checks.
 */
#include "pib/pib_checker.h"

#include <algorithm>

#include "base/bytes.h"
#include "hpav/vendor_checksum.h"
#include "pib/pib_layout.h"
#include "pib/pib_value_checks.h"

namespace zv {
namespace {

bool is_block(std::span<const std::uint8_t> block) {
  return block.data() != nullptr && block.size() >= kPibMinimumSize;
}

// Example: version 1.3 is refused, while 1.4, 2.0 and 4.4 pass.
bool version_is_at_least_1_4(std::span<const std::uint8_t> block) {
  const std::uint8_t major = block[kPibVersionMajorOffset];
  const std::uint8_t minor = block[kPibVersionMinorOffset];
  return major > 1 || (major == 1 && minor >= 4);
}

std::size_t length_field(std::span<const std::uint8_t> block) {
  return get_le16(block.data() + kPibLengthOffset);
}

// The adapters' own management addresses may not be given to a station.
constexpr MacAddress kReservedMacs[] = {
    {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01},
    {0x00, 0xB0, 0x52, 0x00, 0x00, 0x02},
    {0x00, 0xB0, 0x52, 0x00, 0x00, 0x03},
};

}  // namespace

int PibChecker::pib_validate(std::span<std::uint8_t> block) {
  block_ = block;
  valid_ = false;
  if (!is_block(block)) return kPibNoBlock;
  if (block[kPibVersionMajorOffset] != 4 || block[kPibVersionMinorOffset] != 4) {
    return kPibNotChecked;
  }
  // The size test must come before first<>(), which needs the span to hold 15560 bytes; bytes past
  // 15560 in a longer span are not value-checked.
  if (length_field(block) != kPibCheckedLength || block.size() < kPibCheckedLength) {
    return kPibBadLength;
  }
  const PibBlock checked(block.first<kPibCheckedLength>());
  if (first_failed_pib_check(checked) != nullptr) return kPibValueCheckFailed;
  valid_ = true;
  return kPibOk;
}

int PibChecker::pib_set_mac(const MacAddress& mac) {
  if (!is_block(block_)) return kPibNoBlock;
  if (!version_is_at_least_1_4(block_)) return kPibVersionTooOld;
  // The low bit of the first byte marks a group address, so a MAC starting 0x01 is refused. The
  // stored checksum does not cover the new bytes until pib_seal runs again.
  const bool group = (mac[0] & 1) != 0;
  if (group || std::ranges::find(kReservedMacs, mac) != std::end(kReservedMacs)) {
    return kPibMacRefused;
  }
  std::ranges::copy(mac, block_.begin() + kPibMacOffset);
  return kPibOk;
}

int PibChecker::pib_get_key(std::span<std::uint8_t, 16> key) const {
  if (!is_block(block_)) return kPibNoBlock;
  if (!version_is_at_least_1_4(block_)) return kPibVersionTooOld;
  std::copy_n(block_.begin() + kPibKeyOffset, kPibKeyLength, key.begin());
  return kPibOk;
}

int PibChecker::pib_seal(std::span<std::uint8_t> block) {
  const int result = pib_validate(block);
  // Results 5 and 7 return here before anything is written; 0, 2 and 3 all go on, so a block that
  // failed a value check is still sealed.
  if (result >= 4) return result;
  // The checksum word lies inside the summed range, so it is zeroed before summing. A length field
  // of 15560 sums 3890 words, and the last bytes of a length that is not a multiple of 4 are left
  // out.
  put_le32(block.data() + kPibChecksumOffset, 0);
  const std::size_t length = length_field(block);
  if (length > kPibSealLimit || length > block.size()) return kPibBadLength;
  put_le32(block.data() + kPibChecksumOffset, vendor_checksum(block.data(), length / 4, 0));
  return result;
}

}  // namespace zv
