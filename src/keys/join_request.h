#pragma once
// The request to hand a network key to one station under its device password, and the
// state the key operations keep between calls.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/mac.h"

namespace zv {

inline constexpr std::size_t kJoinPasswordSize = 25;  // 24 characters and the terminator

struct JoinRequest {
  std::array<char, kJoinPasswordSize> password{};  // CP936, NUL-terminated
  MacAddress stationMac{};
  std::int32_t joined = 0;  // 1 once the station took the key
};

// A request for `stationMac` with at most the first 24 bytes of `password` (up to its
// first NUL); the rest of the field zero.
JoinRequest make_join_request(std::string_view password, const MacAddress& stationMac);

// The password in a request: the bytes before its terminator.
std::string_view join_password(const JoinRequest& request);

// Markers a device record's password text may carry in front of the password: the check
// could not be made, or the password was refused.
inline constexpr std::string_view kUncheckedMarker = "CHECK ";
inline constexpr std::string_view kRefusedMarker = "Not ";

// The password of a record's password text: a leading "CHECK " and then a leading "Not "
// taken off.
std::string_view strip_password_markers(std::string_view passwordText);

// What the key operations remember between calls. One per running program.
struct KeysState {
  // The parameter bytes of the last HomePlug 1.0 set-key frame that was not one-off.
  std::array<std::uint8_t, 3> hp10Parameters{};
  // The key a HomePlug 1.0 or Turbo local adapter held before the last password test.
  std::array<std::uint8_t, 8> savedNetworkKey{};
  // Raised by the device password dialog for the join that follows its check.
  std::uint8_t passwordDialogJoin = 0;
};

}  // namespace zv
