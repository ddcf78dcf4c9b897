// The wire helper's request parser, the only code of the privileged helper that reads
// what its client wrote, and the client's reader of the helper's messages. A message
// either is refused or is exactly what encoding its fields gives back, with every field
// inside its bound; a Send passes the frame rules or is refused by them, never both, and
// passes the source rule only from the interface's own address.
// Input: the message as it arrives on the socket, read both as a request and as a reply.

#include <array>
#include <cstdint>
#include <cstring>

#include "violated.h"
#include "wire/frame_rules.h"
#include "wire/wire_protocol.h"

using zv::fuzz::violated;
namespace wire = zv::wire;

namespace {

template <typename Message>
void check_round_trip(const Message& message, std::span<const std::uint8_t> input) {
  std::array<std::uint8_t, wire::kMaxMessage> out{};
  const std::size_t size = wire::encode(message, out);
  if (size != input.size() || std::memcmp(out.data(), input.data(), size) != 0)
    violated("a message taken is not what its fields encode to");
}

void check_request(const wire::Request& request) {
  if (const auto* open = std::get_if<wire::OpenRequest>(&request)) {
    if (!wire::valid_interface_name(open->name)) violated("an interface name the kernel would not allow");
  } else if (const auto* send = std::get_if<wire::SendRequest>(&request)) {
    if (send->handle >= wire::kMaxHandles) violated("a handle out of range");
    if (send->frame.empty() || send->frame.size() > wire::kMaxSentFrame) violated("a frame length out of bounds");
    const zv::SendVerdict verdict = zv::send_verdict(send->frame);
    if (verdict == zv::SendVerdict::Allowed &&
        (!zv::management_filter_accepts(send->frame) || zv::is_group_mac(send->frame.data() + 6) ||
         send->frame.size() < zv::kMinSendLength))
      violated("a frame allowed that the rules forbid");
    // The source rule: allowed from the frame's own source exactly when the frame rules
    // allow it and that source is not zero; never from any other address.
    zv::MacAddress source{};
    if (send->frame.size() >= 12) source = zv::mac_at(send->frame.data() + 6);
    zv::MacAddress other = source;
    other[5] ^= 0x01;
    const bool fromOwn = zv::send_verdict(send->frame, source) == zv::SendVerdict::Allowed;
    if (fromOwn != (verdict == zv::SendVerdict::Allowed && !zv::is_zero_mac(source.data())))
      violated("the source rule disagrees with the frame rules");
    if (zv::send_verdict(send->frame, other) == zv::SendVerdict::Allowed)
      violated("a frame allowed from another station's address");
  } else if (const auto* close = std::get_if<wire::CloseRequest>(&request)) {
    if (close->handle >= wire::kMaxHandles) violated("a handle out of range");
  }
}

void check_reply(const wire::Reply& reply) {
  if (const auto* frame = std::get_if<wire::FrameEvent>(&reply)) {
    if (frame->frame.size() < wire::kMinDeliveredFrame || frame->frame.size() > wire::kMaxDeliveredFrame)
      violated("a delivered frame length out of bounds");
  } else if (const auto* closed = std::get_if<wire::ClosedEvent>(&reply)) {
    const auto reason = static_cast<std::uint8_t>(closed->reason);
    if (closed->handle >= wire::kMaxHandles || reason == 0 || reason > wire::kLastCloseReason)
      violated("a closed handle or reason out of range");
  } else if (const auto* listing = std::get_if<wire::InterfacesReply>(&reply)) {
    if (listing->interfaces.size() > wire::kMaxListed) violated("too many interfaces");
    for (const auto& entry : listing->interfaces)
      if (!wire::valid_interface_name(entry.name) || entry.description.size() > wire::kMaxDescriptionLength)
        violated("an interface entry out of bounds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (const auto request = wire::decode_request(input)) {
    check_request(*request);
    check_round_trip(*request, input);
  }
  if (const auto reply = wire::decode_reply(input)) {
    check_reply(*reply);
    check_round_trip(*reply, input);
  }
  return 0;
}
