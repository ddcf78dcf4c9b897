#include "hpav/transfer_match.h"

#include <algorithm>

#include "base/bytes.h"
#include "hpav/vendor_frame.h"

namespace zv {

namespace {

constexpr std::size_t kSourceAt = 6;
constexpr std::size_t kTypeAt = 15;

// Where a confirmation repeats a field of its request: frame offset of the copy, offset
// in the request's fixed part, width in bytes.
struct EchoedField {
  std::size_t frameAt;
  std::size_t fixedAt;
  std::size_t width;
};

struct EchoRow {
  std::uint16_t request;
  EchoedField fields[3];
  std::size_t count;
};

// clang-format off
constexpr EchoRow kEchoes[] = {
  // WRITE_MODULE: module id, chunk length, chunk offset.
  {mmtype::WRITE_MODULE, {{21, 0, 1}, {23, 2, 2}, {25, 4, 4}}, 3},
  // WRITE_MEMORY: address, length.
  {mmtype::WRITE_MEMORY, {{21, 0, 4}, {25, 4, 4}, {}}, 2},
  // READ_MODULE: module id, offset.
  {mmtype::READ_MODULE, {{24, 0, 1}, {28, 4, 4}, {}}, 2},
};
// clang-format on

bool field_matches(const PendingRequest& request, const FrameView& frame, const EchoedField& f) {
  for (std::size_t i = 0; i < f.width; ++i)
    if (frame.u8(f.frameAt + i) != request.fixed[f.fixedAt + i]) return false;
  return true;
}

// A request to a group address or to the local management address is answered from the
// device's own address, which the request does not name.
bool names_one_device(const MacAddress& destination) {
  return (destination[0] & 0x01) == 0 && destination != kAvLocalManagementMac;
}

}  // namespace

bool answers_transfer_request(const PendingRequest& request, const FrameView& frame) {
  if (request.mmtype == 0) return false;
  if (frame.le16(kTypeAt) != mmtype::confirmation(request.mmtype)) return false;
  if (names_one_device(request.destination)) {
    for (std::size_t i = 0; i < request.destination.size(); ++i)
      if (frame.u8(kSourceAt + i) != request.destination[i]) return false;
  }
  const auto row = std::find_if(std::begin(kEchoes), std::end(kEchoes),
                                [&](const EchoRow& r) { return r.request == request.mmtype; });
  if (row == std::end(kEchoes)) return true;
  return std::all_of(row->fields, row->fields + row->count,
                     [&](const EchoedField& f) { return field_matches(request, frame, f); });
}

}  // namespace zv
