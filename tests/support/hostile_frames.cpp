/*
 * Builds raw 0x88E1 frames for tests. vendor_answer writes a vendor header and status into a
 * zero-filled frame. version_answer adds a chip code and length-prefixed text on top of that.
 * flood schedules repeated delivery of one frame on the backend's virtual clock.
 */
#include "support/hostile_frames.h"

#include <algorithm>
#include <memory>

#include "base/bytes.h"
#include "support/memory_network.h"

namespace zv::test {

std::vector<std::uint8_t> vendor_answer(std::uint16_t mmtype, const MacAddress& from,
                                        const MacAddress& to, std::uint8_t status,
                                        std::size_t length) {
  // The frame is made at least 21 bytes long so the header writes below stay in range, then cut to
  // length; a length under 21 drops part of that header.
  std::vector<std::uint8_t> frame = make_frame(to, from, 0x88E1, std::max<std::size_t>(length, 21));
  frame[14] = 0;  // MMV 0
  put_le16(frame.data() + 15, mmtype);
  frame[17] = 0x00;
  frame[18] = 0xB0;
  frame[19] = 0x52;
  frame[20] = status;
  frame.resize(length);
  return frame;
}

std::vector<std::uint8_t> version_answer(const MacAddress& from, const MacAddress& to,
                                         std::uint8_t chip, const std::string& text,
                                         std::uint8_t status) {
  std::vector<std::uint8_t> frame = vendor_answer(0xA001, from, to, status, 100);
  frame[21] = chip;
  // Text longer than 64 bytes is cut to 64. It starts at byte 23, after its length byte at 22, so
  // even 64 bytes end at byte 87, inside the 100-byte frame.
  const std::size_t length = std::min<std::size_t>(text.size(), 64);
  frame[22] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, frame.begin() + 23);
  return frame;
}

void flood(MemoryBackend& backend, const std::string& nic, std::vector<std::uint8_t> frame,
           std::uint32_t perSecond, std::uint32_t durationMs) {
  if (perSecond == 0) return;
  // One shared copy serves every scheduled delivery rather than a copy per callback.
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(frame));
  // The period and the count are integer divisions. For example, 3 a second for 1500 ms gives a
  // period of 333333 µs and 4500/1000 = 4 deliveries, the first one period from now.
  const std::uint64_t period = 1'000'000 / perSecond;
  const std::uint64_t count = static_cast<std::uint64_t>(durationMs) * perSecond / 1000;
  VirtualClock& clock = backend.clock();
  for (std::uint64_t i = 1; i <= count; ++i)
    clock.schedule_after_us(i * period, [&backend, nic, shared] { backend.deliver(nic, *shared); });
}

std::vector<std::uint8_t> unrelated_vendor_frame() {
  return vendor_answer(0xA0B1, MacAddress{0x02, 0x66, 0x66, 0x66, 0x66, 0x66}, kBroadcastMac, 0, 60);
}

}  // namespace zv::test
