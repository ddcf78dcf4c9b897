#pragma once
// Frames a hostile or broken network puts on the wire, for tests of what the program
// accepts: answers with any addresses, type and status, and floods of unrelated traffic
// on the virtual clock.

#include <cstdint>
#include <string>
#include <vector>

#include "base/mac.h"
#include "base/virtual_clock.h"
#include "transport/memory_backend.h"

namespace zv::test {

// A HomePlug AV vendor frame (MMV 0 header, the chip vendor's OUI) of `length` bytes,
// zero-filled, with `status` at byte 20.
std::vector<std::uint8_t> vendor_answer(std::uint16_t mmtype, const MacAddress& from,
                                        const MacAddress& to, std::uint8_t status = 0,
                                        std::size_t length = 100);

// A GET_VERSION confirmation with chip code `chip` and version text `text`.
std::vector<std::uint8_t> version_answer(const MacAddress& from, const MacAddress& to,
                                         std::uint8_t chip, const std::string& text,
                                         std::uint8_t status = 0);

// Delivers `frame` on interface `nic` `perSecond` times a second, from now for
// `durationMs` of virtual time.
void flood(MemoryBackend& backend, const std::string& nic, std::vector<std::uint8_t> frame,
           std::uint32_t perSecond, std::uint32_t durationMs);

// An unrelated 0x88E1 frame from a stranger to the broadcast address (a vendor message
// type nobody waits for).
std::vector<std::uint8_t> unrelated_vendor_frame();

}  // namespace zv::test
