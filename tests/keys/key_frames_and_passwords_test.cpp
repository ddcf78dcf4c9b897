// The HomePlug 1.0 key frames byte for byte, and the pure rules for passwords and names.
#include <gtest/gtest.h>

#include <vector>

#include "keys/add_station.h"
#include "keys/hp10_key_frames.h"
#include "keys/join_request.h"
#include "keys/network_page.h"

namespace zv {
namespace {

// The source address every expected frame carries after its destination; `header` copies it into
// bytes 6 to 11.
const MacAddress kSource{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const MacAddress kStation{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const std::uint8_t kKey[8] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
const std::uint8_t kDeviceKey[8] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};

// Builds the 14-byte Ethernet header the builders are expected to write: destination, then
// kSource, then EtherType 0x88 0x7B, so each frame's payload starts at offset 14.
std::vector<std::uint8_t> header(const MacAddress& destination) {
  std::vector<std::uint8_t> bytes(destination.begin(), destination.end());
  bytes.insert(bytes.end(), kSource.begin(), kSource.end());
  bytes.insert(bytes.end(), {0x88, 0x7B});
  return bytes;
}

// Takes `a` by value so each expected frame is a fresh copy of the header with the payload
// appended.
std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, std::initializer_list<std::uint8_t> b) {
  a.insert(a.end(), b);
  return a;
}

TEST(Hp10KeyFrames, SetKeyWithParameters) {
  Hp10KeyFrame frame;
  const Hp10Parameters parameters{0x40, 0x01, 0x01};
  // 31 bytes is the 14-byte header plus 17 payload bytes; the leading payload byte is 2 here and 1
  // without parameters, matching whether the 0x1F parameter entry is present.
  ASSERT_EQ(build_set_key_frame(frame, kSource.data(), kBroadcastMac.data(), 1, kKey, &parameters), 31u);
  const auto expected = cat(header(kBroadcastMac), {2, 0x04, 9, 1, 0x10, 0x21, 0x32, 0x43, 0x54,
                                                    0x65, 0x76, 0x87, 0x1F, 3, 0x40, 0x01, 0x01});
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 31), expected);
  // Everything past the reported length must stay zero, so a frame sent at its full size carries
  // nothing stale.
  EXPECT_TRUE(std::all_of(frame.begin() + 31, frame.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Hp10KeyFrames, SetKeyAloneLeavesTheParameterEntryOut) {
  Hp10KeyFrame frame;
  // Pre-filling with 0xEE makes the zero tail in `expected` prove the builder clears the frame
  // first rather than leaving it untouched.
  frame.fill(0xEE);  // the builder starts from zeros
  // The fourth argument, 0 here and 1 in the broadcast case, shows up as the fourth payload byte.
  ASSERT_EQ(build_set_key_frame(frame, kSource.data(), kStation.data(), 0, kKey, nullptr), 31u);
  const auto expected =
      cat(header(kStation), {1, 0x04, 9, 0, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0, 0, 0, 0, 0});
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 31), expected);
}

TEST(Hp10KeyFrames, ParametersEntry) {
  Hp10KeyFrame frame;
  // 20 bytes is the 14-byte header plus a count byte and the 5-byte parameter entry.
  ASSERT_EQ(build_parameters_frame(frame, kSource.data(), kStation.data(), {0x40, 0x01, 0x01}), 20u);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 20),
            cat(header(kStation), {1, 0x1F, 3, 0x40, 0x01, 0x01}));
}

TEST(Hp10KeyFrames, TurboHandoverEmbedsTheSetKeyFrameAtOffset27) {
  Hp10KeyFrame frame;
  // 41 bytes: header, 13 bytes carrying the device key, then from offset 27 the EtherType and
  // single-entry set-key payload repeated inside.
  ASSERT_EQ(build_turbo_remote_set_key_frame(frame, kSource.data(), kDeviceKey, kKey), 41u);
  const auto expected =
      cat(header(kBroadcastMac), {1, 0x14, 10, 0x01, 0x00, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07,
                                  0x18, 0x88, 0x7B, 1, 0x04, 9, 1, 0x10, 0x21, 0x32, 0x43, 0x54,
                                  0x65, 0x76, 0x87});
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 41), expected);
  EXPECT_EQ(frame[27], 0x88);
}

struct DashCase {
  const char* typed;
  const char* dashed;
};

// Expected dashes land after every fourth character, at 4, 9 and 14, and only while the result
// fits 24 characters: 22 letters take two dashes and reach 24, while 24 letters take none.
TEST(PasswordVariants, DashesGoAtFourNineAndFourteen) {
  const DashCase cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCD-EFGH-IJKL-MNOP"},
      {"ABCD-EFGH-IJKL-MNOP", "ABCD-EFGH-IJKL-MNOP"},  // already dashed: unchanged
      {"ABCD", "ABCD"},                                // no trailing dash
      {"ABCDEFGHI", "ABCD-EFGH-I"},
      {"ABC", "ABC"},
      // 22 characters: room for two dashes only; no character and no terminator lost.
      {"ABCDEFGHIJKLMNOPQRSTUV", "ABCD-EFGH-IJKLMNOPQRSTUV"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
  };
  for (const DashCase& c : cases) {
    const std::string out = insert_password_dashes(c.typed);
    EXPECT_EQ(out, c.dashed) << c.typed;
    // Each result stays within 24, the bound a dash must never push past.
    EXPECT_LE(out.size(), 24u) << c.typed;
  }
  EXPECT_EQ(password_upper_case("qm4t-pv7w-dj9n-hc2r"), "QM4T-PV7W-DJ9N-HC2R");
}

// 26 letters are cut to 24 and index 24 holds the terminator; markers are stripped only as leading
// prefixes, never mid-text.
TEST(JoinRequests, KeepAtMost24CharactersAndStripMarkers) {
  const JoinRequest request = make_join_request("ABCDEFGHIJKLMNOPQRSTUVWXYZ", kStation);
  EXPECT_EQ(join_password(request), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(request.password[24], '\0');
  EXPECT_EQ(request.stationMac, kStation);
  EXPECT_EQ(strip_password_markers("CHECK ABCD-EFGH"), "ABCD-EFGH");
  EXPECT_EQ(strip_password_markers("Not ABCD-EFGH"), "ABCD-EFGH");
  EXPECT_EQ(strip_password_markers("ABCD-Not EFGH"), "ABCD-Not EFGH");
}

struct NameCase {
  const char* name;
  const char* text;
  NameCheck check;
};

// Length is judged in bytes (4 to 24 accepted), then each byte: tab and the CP936 bytes are
// refused, while space and 0x7F pass.
TEST(NetworkNames, LengthThenCharacters) {
  const NameCase cases[] = {
      {"3 bytes", "abc", NameCheck::BadLength},
      {"4 bytes", "abcd", NameCheck::Accepted},
      {"24 bytes", "abcdefghijklmnopqrstuvwx", NameCheck::Accepted},
      {"25 bytes", "abcdefghijklmnopqrstuvwxy", NameCheck::BadLength},
      // Four Chinese characters are 8 CP936 bytes: long enough, but not allowed.
      {"four Chinese characters", "\xCB\xBD\xD3\xD0\xCD\xF8\xC2\xE7", NameCheck::BadCharacter},
      {"tab", "My\tHome", NameCheck::BadCharacter},
      {"space and 0x7F", "My Home\x7F", NameCheck::Accepted},
  };
  for (const NameCase& c : cases) EXPECT_EQ(check_network_name(c.text), c.check) << c.name;
}

}  // namespace
}  // namespace zv
