// The messages between the wire helper and its client: literal bytes of each, and every
// way a message can be malformed (the helper ends on those without sending anything).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "wire/wire_protocol.h"

namespace zv::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// encode writes into a buffer of kMaxMessage bytes and returns how many it used. A result of 0
// yields an empty vector, which is how ValuesOutOfBoundsAreNotEncoded sees that a value was
// refused.
Bytes encoded(const Request& request) {
  std::array<std::uint8_t, kMaxMessage> out{};
  return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(encode(request, out)));
}

Bytes encoded(const Reply& reply) {
  std::array<std::uint8_t, kMaxMessage> out{};
  return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(encode(reply, out)));
}

// The head of a management frame, cut to `length` bytes (shorter ones stay malformed).
Bytes management_frame(std::size_t length) {
  // The frame is made at least 14 bytes long so bytes 6, 12 and 13 can be set. Byte 6 is the first
  // source byte. Bytes 12–13 carry EtherType 0x88E1.
  Bytes frame(std::max<std::size_t>(length, 14), 0);
  frame[6] = 0x02;
  frame[12] = 0x88;
  frame[13] = 0xE1;
  // The resize shrinks the frame to `length`, so lengths under 14 lose part of the EtherType. They
  // also stay below the 14-byte minimum that the helper refuses.
  frame.resize(length);
  return frame;
}

TEST(WireProtocol, RequestsHaveTheirBytes) {
  // Every message opens with a two-byte little-endian total length that counts the header itself,
  // then a type byte. Request types are 0x01–0x04; reply types have the high bit set.
  EXPECT_EQ(encoded(ListRequest{}), (Bytes{0x03, 0x00, 0x01}));
  // 0x08 = 3 header bytes + 1 name-length byte + 4 name bytes.
  EXPECT_EQ(encoded(OpenRequest{"eth0"}), (Bytes{0x08, 0x00, 0x02, 0x04, 'e', 't', 'h', '0'}));
  EXPECT_EQ(encoded(CloseRequest{7}), (Bytes{0x04, 0x00, 0x04, 0x07}));
  const Bytes frame = management_frame(60);
  // 0x40 = 64 = 3 header + 1 handle + 60 frame bytes. The frame follows the handle with no length
  // byte of its own.
  Bytes send{0x40, 0x00, 0x03, 0x02};
  send.insert(send.end(), frame.begin(), frame.end());
  EXPECT_EQ(encoded(SendRequest{2, frame}), send);
}

TEST(WireProtocol, RepliesHaveTheirBytes) {
  EXPECT_EQ(encoded(HelloReply{1, true}), (Bytes{0x05, 0x00, 0x81, 0x01, 0x01}));
  EXPECT_EQ(encoded(OpenedReply{3, OpenStatus::Opened, ""}), (Bytes{0x06, 0x00, 0x83, 0x03, 0x00, 0x00}));
  EXPECT_EQ(encoded(OpenedReply{kNoHandle, OpenStatus::NoSuchDevice, "gone"}),
            (Bytes{0x0A, 0x00, 0x83, 0xFF, 0x02, 0x04, 'g', 'o', 'n', 'e'}));
  EXPECT_EQ(encoded(NotSentReply{1, SendResult::NotManagement}), (Bytes{0x05, 0x00, 0x84, 0x01, 0x02}));
  InterfacesReply listing;
  listing.interfaces.push_back({"veth0", "uplink", {0x02, 0x5A, 0x56, 0x00, 0x00, 0x01}, OpenStatus::WithoutCapability});
  // 0x18 = 24 = 3 header + 1 count + (1+5) name + (1+6) description + 6 MAC + 1 status byte.
  EXPECT_EQ(encoded(listing), (Bytes{0x18, 0x00, 0x82, 0x01, 0x05, 'v', 'e', 't', 'h', '0', 0x06, 'u', 'p', 'l', 'i',
                                     'n', 'k', 0x02, 0x5A, 0x56, 0x00, 0x00, 0x01, 0x06}));
  const Bytes frame = management_frame(14);
  // 0x1A = 26 = 3 header + 1 handle + 8 arrival bytes + 14 frame bytes. The arrival time is
  // little-endian, so 0x0102030405060708 goes out as 08 07 … 01.
  Bytes event{0x1A, 0x00, 0x85, 0x05, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  event.insert(event.end(), frame.begin(), frame.end());
  EXPECT_EQ(encoded(FrameEvent{5, 0x0102030405060708, frame}), event);
}

TEST(WireProtocol, DecodingGivesTheFieldsBack) {
  // 1514 bytes is the largest frame a SendRequest may carry; a 1515-byte one is refused below.
  const Bytes frame = management_frame(1514);
  // Decoded views point into the message: it stays while they are looked at.
  const Bytes sendMessage = encoded(SendRequest{6, frame});
  const auto send = decode_request(sendMessage);
  ASSERT_TRUE(send.has_value());
  const auto& s = std::get<SendRequest>(*send);
  EXPECT_EQ(s.handle, 6);
  EXPECT_TRUE(std::equal(s.frame.begin(), s.frame.end(), frame.begin(), frame.end()));

  const Bytes openMessage = encoded(OpenRequest{"enp0s31f6"});
  const auto open = decode_request(openMessage);
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(std::get<OpenRequest>(*open).name, "enp0s31f6");

  // Sixteen interfaces with 64-byte descriptions is the largest listing; a seventeenth makes
  // encoding fail.
  InterfacesReply listing;
  for (int i = 0; i < 16; ++i)
    listing.interfaces.push_back({"eth" + std::to_string(i), std::string(64, 'd'), {2, 0, 0, 0, 0, std::uint8_t(i)},
                                  OpenStatus::Opened});
  const auto reply = decode_reply(encoded(listing));
  ASSERT_TRUE(reply.has_value());
  const auto& back = std::get<InterfacesReply>(*reply).interfaces;
  ASSERT_EQ(back.size(), 16u);
  EXPECT_EQ(back[15].name, "eth15");
  EXPECT_EQ(back[15].mac[5], 15);
  EXPECT_EQ(back[15].description.size(), 64u);

  // A FrameEvent may carry up to 2048 bytes, more than a SendRequest's 1514.
  const Bytes eventMessage = encoded(FrameEvent{0, 1234567890123ull, management_frame(2048)});
  const auto event = decode_reply(eventMessage);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(std::get<FrameEvent>(*event).arrivalNs, 1234567890123ull);
  EXPECT_EQ(std::get<FrameEvent>(*event).frame.size(), 2048u);
}

// Values no message may carry are not encoded at all.
TEST(WireProtocol, ValuesOutOfBoundsAreNotEncoded) {
  // The names are refused for being empty, for having 16 characters (one over the limit checked in
  // InterfaceNamesFollowTheKernelsRule), and for containing a slash.
  EXPECT_TRUE(encoded(OpenRequest{""}).empty());
  EXPECT_TRUE(encoded(OpenRequest{"a-name-too-long-"}).empty());
  EXPECT_TRUE(encoded(OpenRequest{"eth/0"}).empty());
  // Handles run 0–7, so 8 is refused here and in both malformed-message lists.
  EXPECT_TRUE(encoded(SendRequest{8, management_frame(60)}).empty());
  EXPECT_TRUE(encoded(SendRequest{0, management_frame(1515)}).empty());
  EXPECT_TRUE(encoded(CloseRequest{kNoHandle}).empty());
  // A handle and a status have to agree: Opened needs a real handle, and the Other status with
  // handle 1 is refused too.
  EXPECT_TRUE(encoded(OpenedReply{kNoHandle, OpenStatus::Opened, ""}).empty());
  EXPECT_TRUE(encoded(OpenedReply{1, OpenStatus::Other, ""}).empty());
  EXPECT_TRUE(encoded(FrameEvent{0, 0, management_frame(2049)}).empty());
  EXPECT_TRUE(encoded(FrameEvent{0, 0, management_frame(13)}).empty());
  InterfacesReply tooMany;
  tooMany.interfaces.resize(17, {"eth0", "", {}, OpenStatus::Opened});
  EXPECT_TRUE(encoded(tooMany).empty());
}

struct MalformedCase {
  const char* what;
  Bytes message;
};

// gtest prints a parameter on failure; this prints only the case's description instead of its raw
// bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

class MalformedRequest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRequest, IsRefused) { EXPECT_FALSE(decode_request(GetParam().message).has_value()); }

Bytes with_frame(Bytes head, std::size_t frameLength) {
  const Bytes frame = management_frame(frameLength);
  head.insert(head.end(), frame.begin(), frame.end());
  return head;
}

// Each case is one message that decode_request has to refuse. The suffix is "Case" plus the index
// because the descriptions contain spaces, which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequest,
    ::testing::Values(
        MalformedCase{"empty", {}},
        MalformedCase{"header cut", {0x03, 0x00}},
        MalformedCase{"length says more", {0x04, 0x00, 0x01}},
        MalformedCase{"length says less", {0x03, 0x00, 0x04, 0x01}},
        MalformedCase{"unknown type", {0x03, 0x00, 0x7F}},
        MalformedCase{"a reply's type", {0x05, 0x00, 0x81, 0x01, 0x01}},
        MalformedCase{"list with a payload", {0x04, 0x00, 0x01, 0x00}},
        MalformedCase{"open without a name", {0x04, 0x00, 0x02, 0x00}},
        MalformedCase{"open name longer than its bytes", {0x06, 0x00, 0x02, 0x05, 'e', 't'}},
        MalformedCase{"open name with a NUL", {0x07, 0x00, 0x02, 0x03, 'e', 0x00, '0'}},
        MalformedCase{"open name with a slash", {0x07, 0x00, 0x02, 0x03, 'e', '/', '0'}},
        MalformedCase{"open with bytes after the name", {0x08, 0x00, 0x02, 0x03, 'e', 't', 'h', '0'}},
        MalformedCase{"send to handle 8", with_frame({0x40, 0x00, 0x03, 0x08}, 60)},
        MalformedCase{"send without a frame", {0x04, 0x00, 0x03, 0x00}},
        MalformedCase{"send of a frame over 1514 bytes", with_frame({0xEF, 0x05, 0x03, 0x00}, 1515)},
        MalformedCase{"close of handle 8", {0x04, 0x00, 0x04, 0x08}},
        MalformedCase{"close with bytes after", {0x05, 0x00, 0x04, 0x00, 0x00}},
        MalformedCase{"longer than any message", with_frame({0x01, 0x10, 0x03, 0x00}, 4093)}),
    [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST(WireProtocol, MalformedRepliesAreRefused) {
  // The frame-event case declares 0x19 = 25 = 3 + 1 + 8 + 13, so its length is right and only the
  // 13-byte frame is at fault. 0x11 in the listing cases is a count of 17.
  const std::vector<Bytes> cases = {
      {0x05, 0x00, 0x81, 0x01, 0x02},                    // hello: capability neither 0 nor 1
      {0x06, 0x00, 0x83, 0x08, 0x00, 0x00},              // opened: handle 8
      {0x06, 0x00, 0x83, 0x01, 0x02, 0x00},              // failed open naming a handle
      {0x06, 0x00, 0x83, 0xFF, 0x09, 0x00},              // unknown open status
      {0x05, 0x00, 0x84, 0x00, 0x07},                    // unknown send result
      {0x05, 0x00, 0x84, 0x00, 0x00},                    // "not sent" saying it was sent
      {0x04, 0x00, 0x82, 0x11},                          // 17 interfaces
      {0x04, 0x00, 0x82, 0x01},                          // one interface, no bytes of it
      with_frame({0x19, 0x00, 0x85, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, 13),  // frame under 14 bytes
      {0x03, 0x00, 0x01},                                // a request's type
  };
  // PrintToString puts the refused message's bytes in the failure output, since the cases here
  // have no names.
  for (const Bytes& message : cases) EXPECT_FALSE(decode_reply(message).has_value()) << testing::PrintToString(message);
}

TEST(WireProtocol, InterfaceNamesFollowTheKernelsRule) {
  // The limit is 15 characters. The names "." and ".." are refused, and so are space, tab, slash
  // and colon anywhere in a name.
  for (const char* good : {"eth0", "enp0s31f6", "veth-a.10", "x", "fifteen-chars-x"}) EXPECT_TRUE(valid_interface_name(good)) << good;
  for (const char* bad : {"", ".", "..", "sixteen-chars-xx", "a b", "a/b", "a:b", "a\tb"}) EXPECT_FALSE(valid_interface_name(bad)) << bad;
}

}  // namespace
}  // namespace zv::wire
