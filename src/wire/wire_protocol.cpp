/*
 * Encodes and decodes the helper protocol's records. Encoding visits the request or reply variant
 * with RequestEncoder or ReplyEncoder, which chain MessageWriter calls; the first failed check or
 * overflow makes finish() return 0. Decoding splits the record at its three-byte header once the
 * length field matches the size. read_request or read_reply then parses the body through a
 * MessageReader, and the result is refused unless every body byte was consumed. The encoders and
 * the readers check the same field bounds.
 */
#include "wire/wire_protocol.h"

#include <algorithm>

#include "base/bytes.h"

namespace zv::wire {
namespace {

// --- writing ---

// Starts a message of `type`; finish() writes its length into the header.
class MessageWriter {
 public:
  // The output is cut to kMaxMessage, so the 16-bit length can never exceed 4096. w_ is built from
  // out_, which works because out_ is declared before w_.
  MessageWriter(std::span<std::uint8_t> out, MessageType type)
      : out_(out.first(std::min(out.size(), kMaxMessage))), w_(out_) {
    // Two zero bytes hold the place of the length, which finish() patches in, and the type byte
    // follows them.
    ok_ = w_.le16(0) && w_.u8(static_cast<std::uint8_t>(type));
  }
  MessageWriter& u8(std::uint8_t v) {
    ok_ = ok_ && w_.u8(v);
    return *this;
  }
  MessageWriter& le64(std::uint64_t v) {
    // The low half is written first, giving little-endian order: 0x0000000100000002 becomes 02 00
    // 00 00 01 00 00 00.
    ok_ = ok_ && w_.le32(static_cast<std::uint32_t>(v)) && w_.le32(static_cast<std::uint32_t>(v >> 32));
    return *this;
  }
  MessageWriter& bytes(std::span<const std::uint8_t> v) {
    ok_ = ok_ && w_.write(v.data(), v.size());
    return *this;
  }
  // A text of at most `limit` bytes after its one-byte length.
  MessageWriter& text(std::string_view v, std::size_t limit) {
    // A text longer than limit fails the whole message instead of being cut; an empty text is a
    // single zero byte.
    ok_ = ok_ && v.size() <= limit && w_.u8(static_cast<std::uint8_t>(v.size())) && w_.write(v.data(), v.size());
    return *this;
  }
  // Folds an encoder's field checks into the chain; once ok_ is false, every later write is
  // skipped.
  MessageWriter& require(bool condition) {
    ok_ = ok_ && condition;
    return *this;
  }
  std::size_t finish() {
    if (!ok_) return 0;
    // The length counts the header too: an empty List is 3 bytes, written 03 00 01.
    put_le16(out_.data(), static_cast<std::uint16_t>(w_.position()));
    return w_.position();
  }

 private:
  std::span<std::uint8_t> out_;
  ByteWriter w_;
  bool ok_ = true;
};

// A description may hold any byte except NUL, up to 64 bytes.
bool valid_description(std::string_view text) {
  return text.size() <= kMaxDescriptionLength && text.find('\0') == std::string_view::npos;
}

struct RequestEncoder {
  std::span<std::uint8_t> out;
  std::size_t operator()(const ListRequest&) const { return MessageWriter(out, MessageType::List).finish(); }
  std::size_t operator()(const OpenRequest& r) const {
    return MessageWriter(out, MessageType::Open).require(valid_interface_name(r.name)).text(r.name, kMaxNameLength).finish();
  }
  // The frame has no length prefix and is the last field, so the reader takes it as the remainder.
  // Only 1..1514 bytes is checked here, so a 1-byte frame still encodes.
  std::size_t operator()(const SendRequest& r) const {
    return MessageWriter(out, MessageType::Send)
        .require(r.handle < kMaxHandles && !r.frame.empty() && r.frame.size() <= kMaxSentFrame)
        .u8(r.handle)
        .bytes(r.frame)
        .finish();
  }
  std::size_t operator()(const CloseRequest& r) const {
    return MessageWriter(out, MessageType::Close).require(r.handle < kMaxHandles).u8(r.handle).finish();
  }
};

struct ReplyEncoder {
  std::span<std::uint8_t> out;
  std::size_t operator()(const HelloReply& r) const {
    return MessageWriter(out, MessageType::Hello).u8(r.version).u8(r.holdsCapability ? 1 : 0).finish();
  }
  std::size_t operator()(const InterfacesReply& r) const {
    MessageWriter m(out, MessageType::Interfaces);
    // The count is written before the entries; if any entry then fails a check, the whole message
    // fails rather than sending a shorter list.
    m.require(r.interfaces.size() <= kMaxListed).u8(static_cast<std::uint8_t>(r.interfaces.size()));
    for (const ListedInterface& entry : r.interfaces) {
      // The status byte is written before its range check; a failed check still makes finish()
      // return 0, so the written byte is never used.
      m.require(valid_interface_name(entry.name) && valid_description(entry.description))
          .text(entry.name, kMaxNameLength)
          .text(entry.description, kMaxDescriptionLength)
          .bytes(entry.mac)
          .u8(static_cast<std::uint8_t>(entry.status))
          .require(static_cast<std::uint8_t>(entry.status) <= kLastOpenStatus);
    }
    return m.finish();
  }
  // A success must carry a handle below kMaxHandles and a failure exactly kNoHandle, the same
  // pairing read_reply checks.
  std::size_t operator()(const OpenedReply& r) const {
    const bool opened = r.status == OpenStatus::Opened;
    return MessageWriter(out, MessageType::Opened)
        .require(opened ? r.handle < kMaxHandles : r.handle == kNoHandle)
        .require(static_cast<std::uint8_t>(r.status) <= kLastOpenStatus)
        .u8(r.handle)
        .u8(static_cast<std::uint8_t>(r.status))
        .text(r.detail, kMaxDetailLength)
        .finish();
  }
  std::size_t operator()(const NotSentReply& r) const {
    return MessageWriter(out, MessageType::NotSent)
        .require(r.handle < kMaxHandles && r.result != SendResult::Sent &&
                 static_cast<std::uint8_t>(r.result) <= kLastSendResult)
        .u8(r.handle)
        .u8(static_cast<std::uint8_t>(r.result))
        .finish();
  }
  // arrivalNs comes before the frame because the frame is the unprefixed remainder. The largest
  // record is 3 + 1 + 8 + 2048 = 2060 bytes, within 4096.
  std::size_t operator()(const FrameEvent& r) const {
    return MessageWriter(out, MessageType::Frame)
        .require(r.handle < kMaxHandles && r.frame.size() >= kMinDeliveredFrame &&
                 r.frame.size() <= kMaxDeliveredFrame)
        .u8(r.handle)
        .le64(r.arrivalNs)
        .bytes(r.frame)
        .finish();
  }
  // 0 is not a CloseReason and is refused, as the reader refuses it.
  std::size_t operator()(const ClosedEvent& r) const {
    const auto reason = static_cast<std::uint8_t>(r.reason);
    return MessageWriter(out, MessageType::Closed)
        .require(r.handle < kMaxHandles && reason >= 1 && reason <= kLastCloseReason)
        .u8(r.handle)
        .u8(reason)
        .finish();
  }
};

// --- reading ---

// Reads the fields of one message after its header; every read is bounded by the
// message, and done() holds only when nothing is left over.
class MessageReader {
 public:
  // body_ is kept beside the reader so text() and rest() can return views into the message.
  // Decoded requests and replies therefore point into the caller's buffer and must not outlive it.
  explicit MessageReader(std::span<const std::uint8_t> body) : body_(body), r_(body) {}
  bool u8(std::uint8_t& v) { return r_.u8(v); }
  bool le64(std::uint64_t& v) {
    std::uint32_t low = 0, high = 0;
    if (!r_.le32(low) || !r_.le32(high)) return false;
    // High bits are shifted into place: bytes 02 00 00 00 01 00 00 00 give 0x0000000100000002.
    v = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
  }
  bool text(std::string_view& v, std::size_t limit) {
    std::uint8_t length = 0;
    // The length must be within limit and fully present before the view is taken, so a text can
    // never run past the body.
    if (!r_.u8(length) || length > limit || !r_.has(length)) return false;
    v = std::string_view(reinterpret_cast<const char*>(body_.data() + r_.position()), length);
    return r_.skip(length);
  }
  bool bytes(std::span<std::uint8_t> v) { return r_.read(v.data(), v.size()); }
  // Takes every remaining byte as the last field and consumes them, so done() holds afterwards;
  // Send and Frame use it for their trailing frame.
  std::span<const std::uint8_t> rest() {
    const auto rest = body_.subspan(r_.position());
    r_.skip(rest.size());
    return rest;
  }
  bool done() const { return r_.remaining() == 0; }

 private:
  std::span<const std::uint8_t> body_;
  ByteReader r_;
};

// The type and body of a message whose length field matches its size; nullopt otherwise.
std::optional<std::pair<MessageType, std::span<const std::uint8_t>>> split(std::span<const std::uint8_t> message) {
  // Under 3 bytes there is no length field to read.
  if (message.size() < kHeaderLength || message.size() > kMaxMessage) return std::nullopt;
  // The match must be exact: a record of 12 bytes whose field says 10 is refused, so no bytes can
  // trail outside the counted length.
  if (get_le16(message.data()) != message.size()) return std::nullopt;
  // The type byte is cast without a check; an unknown value falls to a reader's default case and
  // is refused there.
  return std::pair{static_cast<MessageType>(message[2]), message.subspan(kHeaderLength)};
}

std::optional<Request> read_request(MessageType type, MessageReader& m) {
  switch (type) {
    case MessageType::List:
      // List has no fields, so any body byte makes done() fail in decode_request.
      return ListRequest{};
    case MessageType::Open: {
      OpenRequest r;
      // A text that fits the length is still refused if the kernel would not take it as a name,
      // such as ".." or one containing '/'.
      if (!m.text(r.name, kMaxNameLength) || !valid_interface_name(r.name)) return std::nullopt;
      return r;
    }
    case MessageType::Send: {
      SendRequest r;
      if (!m.u8(r.handle) || r.handle >= kMaxHandles) return std::nullopt;
      r.frame = m.rest();
      // An empty frame is refused, so a Send body needs at least the handle and one frame byte.
      if (r.frame.empty() || r.frame.size() > kMaxSentFrame) return std::nullopt;
      return r;
    }
    case MessageType::Close: {
      CloseRequest r;
      if (!m.u8(r.handle) || r.handle >= kMaxHandles) return std::nullopt;
      return r;
    }
    default:
      return std::nullopt;
  }
}

std::optional<Reply> read_reply(MessageType type, MessageReader& m) {
  switch (type) {
    case MessageType::Hello: {
      HelloReply r;
      std::uint8_t capability = 0;
      // Only 0 and 1 are taken for the capability flag; the version is passed through without a
      // check here.
      if (!m.u8(r.version) || !m.u8(capability) || capability > 1) return std::nullopt;
      r.holdsCapability = capability == 1;
      return r;
    }
    case MessageType::Interfaces: {
      InterfacesReply r;
      std::uint8_t count = 0;
      // The count is bounded before the loop, so at most 16 entries are parsed.
      if (!m.u8(count) || count > kMaxListed) return std::nullopt;
      for (std::uint8_t i = 0; i < count; ++i) {
        std::string_view name, description;
        ListedInterface entry;
        std::uint8_t status = 0;
        if (!m.text(name, kMaxNameLength) || !valid_interface_name(name) ||
            !m.text(description, kMaxDescriptionLength) || !valid_description(description) ||
            !m.bytes(entry.mac) || !m.u8(status) || status > kLastOpenStatus)
          return std::nullopt;
        // The entries copy their views into owned strings, unlike the other replies, which keep
        // views into the message.
        entry.name = name;
        entry.description = description;
        entry.status = static_cast<OpenStatus>(status);
        r.interfaces.push_back(std::move(entry));
      }
      return r;
    }
    case MessageType::Opened: {
      OpenedReply r;
      std::uint8_t status = 0;
      // Status is range-checked before the cast, so the enum only ever holds a named value.
      if (!m.u8(r.handle) || !m.u8(status) || status > kLastOpenStatus || !m.text(r.detail, kMaxDetailLength))
        return std::nullopt;
      r.status = static_cast<OpenStatus>(status);
      const bool opened = r.status == OpenStatus::Opened;
      // The handle is checked only after the status is known, because the valid handle depends on
      // whether the open succeeded.
      if (opened ? r.handle >= kMaxHandles : r.handle != kNoHandle) return std::nullopt;
      return r;
    }
    case MessageType::NotSent: {
      NotSentReply r;
      std::uint8_t result = 0;
      // Result 0 (Sent) is refused, since a frame that went out is never answered.
      if (!m.u8(r.handle) || r.handle >= kMaxHandles || !m.u8(result) || result == 0 || result > kLastSendResult)
        return std::nullopt;
      r.result = static_cast<SendResult>(result);
      return r;
    }
    case MessageType::Frame: {
      FrameEvent r;
      if (!m.u8(r.handle) || r.handle >= kMaxHandles || !m.le64(r.arrivalNs)) return std::nullopt;
      r.frame = m.rest();
      // The remainder must be 14..2048 bytes, the same bounds the encoder requires.
      if (r.frame.size() < kMinDeliveredFrame || r.frame.size() > kMaxDeliveredFrame) return std::nullopt;
      return r;
    }
    case MessageType::Closed: {
      ClosedEvent r;
      std::uint8_t reason = 0;
      if (!m.u8(r.handle) || r.handle >= kMaxHandles || !m.u8(reason) || reason == 0 || reason > kLastCloseReason)
        return std::nullopt;
      r.reason = static_cast<CloseReason>(reason);
      return r;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

bool valid_interface_name(std::string_view name) {
  // "." and ".." are refused because they would name directories in paths such as
  // /sys/class/net/<name>.
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // '\t' through '\r' covers tab, newline, vertical tab, form feed and carriage return; together
    // with ' ' this rejects ASCII white space.
    return c == '\0' || c == '/' || c == ':' || c == ' ' || (c >= '\t' && c <= '\r');
  });
}

std::size_t encode(const Request& request, std::span<std::uint8_t> out) {
  // std::visit picks the RequestEncoder overload that matches the alternative held.
  return std::visit(RequestEncoder{out}, request);
}

std::size_t encode(const Reply& reply, std::span<std::uint8_t> out) { return std::visit(ReplyEncoder{out}, reply); }

std::optional<Request> decode_request(std::span<const std::uint8_t> message) {
  const auto parts = split(message);
  if (!parts) return std::nullopt;
  MessageReader m(parts->second);
  auto request = read_request(parts->first, m);
  // A body with bytes left after its fields is malformed, even when every field read succeeded.
  if (!request || !m.done()) return std::nullopt;
  return request;
}

std::optional<Reply> decode_reply(std::span<const std::uint8_t> message) {
  const auto parts = split(message);
  if (!parts) return std::nullopt;
  MessageReader m(parts->second);
  auto reply = read_reply(parts->first, m);
  if (!reply || !m.done()) return std::nullopt;
  return reply;
}

}  // namespace zv::wire
