/*
 * Decides in software whether a frame passes the management EtherType filter and whether it may be
 * sent. The one-argument send_verdict checks length, EtherType and group source in that order. The
 * two-argument form runs it first and then also requires the source to equal the interface's own
 * nonzero address.
 */
#include "wire/frame_rules.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/mac.h"

namespace zv {

bool is_management_ethertype(std::uint16_t etherType) {
  return etherType == kEtherTypeHomePlugAv || etherType == kEtherTypeHomePlug10;
}

bool management_filter_accepts(std::span<const std::uint8_t> frame) {
  // A frame under 14 bytes has no EtherType at offset 12, so it is rejected before that offset is
  // read.
  return frame.size() >= 14 && is_management_ethertype(get_be16(frame.data() + 12));
}

SendVerdict send_verdict(std::span<const std::uint8_t> frame) {
  if (frame.size() < kMinSendLength || frame.size() > kMaxSendLength) return SendVerdict::BadLength;
  if (!management_filter_accepts(frame)) return SendVerdict::NotManagement;
  // The length check has already passed, so offsets 6..11 are inside the frame.
  if (is_group_mac(frame.data() + 6)) return SendVerdict::GroupSource;
  return SendVerdict::Allowed;
}

SendVerdict send_verdict(std::span<const std::uint8_t> frame, const MacAddress& own) {
  const SendVerdict verdict = send_verdict(frame);
  if (verdict != SendVerdict::Allowed) return verdict;
  if (is_zero_mac(frame.data() + 6) || !std::equal(own.begin(), own.end(), frame.data() + 6))
    return SendVerdict::ForeignSource;
  return SendVerdict::Allowed;
}

}  // namespace zv
