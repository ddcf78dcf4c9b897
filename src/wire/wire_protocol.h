#pragma once
// The messages between the wire helper zv350-wire and its unprivileged client, over a
// SOCK_SEQPACKET socket pair. Every message is one record: a little-endian 16-bit length
// (of the whole message, header included), a type byte, then the type's fields. Every
// field is bounded; a message that breaks any bound, has bytes left over, or is of a type
// the reader does not take is malformed, and the helper then ends without sending anything.
//
//   client -> helper                     helper -> client
//   List                                 Hello      version, holds CAP_NET_RAW
//   Open   name                          Interfaces count, {name, description, MAC, status}
//   Send   handle, frame                 Opened     handle, status, detail
//   Close  handle                        NotSent    handle, result
//                                        Frame      handle, arrival (ns since the epoch), frame
//                                        Closed     handle, reason
//
// The helper greets with Hello, answers List and Open in order, and sends Frame whenever
// a management frame arrives on an open handle. A Send has no answer when its frame went
// out (a stop-and-wait exchange would otherwise wait for the helper twice), and NotSent
// when it did not: refused by the frame rules, not from the interface's own current
// address, or failed. Close has no answer.
// Closed tells that the helper closed a handle by itself: its interface went down or
// away, or its socket failed. Until the client's Close of that handle its number is
// not handed out again, and a Send on it is answered NotSent NotOpen: a frame meant for
// one interface can never leave on another.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/mac.h"

namespace zv::wire {

inline constexpr std::uint8_t kProtocolVersion = 2;
// The helper finds its end of the socket pair at this descriptor.
inline constexpr int kHelperSocketDescriptor = 3;
inline constexpr std::size_t kHeaderLength = 3;
inline constexpr std::size_t kMaxMessage = 4096;
inline constexpr std::uint8_t kMaxHandles = 8;
inline constexpr std::uint8_t kNoHandle = 0xFF;
inline constexpr std::size_t kMaxListed = 16;
inline constexpr std::size_t kMaxNameLength = 15;  // IFNAMSIZ less its NUL
inline constexpr std::size_t kMaxDescriptionLength = 64;
inline constexpr std::size_t kMaxDetailLength = 200;
inline constexpr std::size_t kMinDeliveredFrame = 14;
inline constexpr std::size_t kMaxDeliveredFrame = 2048;
inline constexpr std::size_t kMaxSentFrame = 1514;

enum class MessageType : std::uint8_t {
  List = 0x01,
  Open = 0x02,
  Send = 0x03,
  Close = 0x04,
  Hello = 0x81,
  Interfaces = 0x82,
  Opened = 0x83,
  NotSent = 0x84,
  Frame = 0x85,
  Closed = 0x86,
};

// Why an interface cannot be (or could not be) opened; Opened when it can (was).
enum class OpenStatus : std::uint8_t {
  Opened = 0,
  NoPermission = 1,
  NoSuchDevice = 2,
  NotEthernet = 3,
  FilterRejected = 4,
  TooManyOpen = 5,
  WithoutCapability = 6,  // the helper itself lacks CAP_NET_RAW
  Other = 7,
  InterfaceDown = 8,  // the interface is there but not up
};
inline constexpr std::uint8_t kLastOpenStatus = 8;

// Why a Send's frame did not go out: 1..3 are the frame rules' refusals (SendVerdict).
// Sent (0) is never sent: a frame that went out has no answer.
enum class SendResult : std::uint8_t {
  Sent = 0,
  BadLength = 1,
  NotManagement = 2,
  GroupSource = 3,
  NotOpen = 4,
  Failed = 5,
  ForeignSource = 6,  // its source is not the interface's own current address
};
inline constexpr std::uint8_t kLastSendResult = 6;

// Why the helper closed a handle by itself.
enum class CloseReason : std::uint8_t {
  Down = 1,    // the interface was taken down
  Gone = 2,    // the interface was removed
  Failed = 3,  // the socket failed otherwise
};
inline constexpr std::uint8_t kLastCloseReason = 3;

// An interface name as the kernel allows it: 1..15 bytes, no NUL, '/', ':' or white space.
bool valid_interface_name(std::string_view name);

// Requests. Views point into the decoded message.
struct ListRequest {};
struct OpenRequest {
  std::string_view name;
};
struct SendRequest {
  std::uint8_t handle = 0;
  std::span<const std::uint8_t> frame;  // 1..1514 bytes
};
struct CloseRequest {
  std::uint8_t handle = 0;
};
using Request = std::variant<ListRequest, OpenRequest, SendRequest, CloseRequest>;

// Replies and events.
struct HelloReply {
  std::uint8_t version = kProtocolVersion;
  bool holdsCapability = false;
};
struct ListedInterface {
  std::string name;
  std::string description;  // no NUL, at most 64 bytes
  MacAddress mac{};
  OpenStatus status = OpenStatus::Opened;
};
struct InterfacesReply {
  std::vector<ListedInterface> interfaces;  // at most 16
};
struct OpenedReply {
  std::uint8_t handle = kNoHandle;  // < 8 when status is Opened, else kNoHandle
  OpenStatus status = OpenStatus::Opened;
  std::string_view detail;          // the system's words for a failure; at most 200 bytes
};
struct NotSentReply {
  std::uint8_t handle = 0;
  SendResult result = SendResult::Failed;  // never Sent
};
struct FrameEvent {
  std::uint8_t handle = 0;
  std::uint64_t arrivalNs = 0;
  std::span<const std::uint8_t> frame;  // 14..2048 bytes
};
struct ClosedEvent {
  std::uint8_t handle = 0;
  CloseReason reason = CloseReason::Failed;
};
using Reply = std::variant<HelloReply, InterfacesReply, OpenedReply, NotSentReply, FrameEvent, ClosedEvent>;

// Writes the message into `out`; its length, or 0 when a value breaks a bound or `out` is
// too small (nothing meaningful is left in `out` then).
std::size_t encode(const Request& request, std::span<std::uint8_t> out);
std::size_t encode(const Reply& reply, std::span<std::uint8_t> out);

// The message in `message` (exactly one record); nullopt when it is malformed.
std::optional<Request> decode_request(std::span<const std::uint8_t> message);
std::optional<Reply> decode_reply(std::span<const std::uint8_t> message);

}  // namespace zv::wire
