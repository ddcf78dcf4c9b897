/*
 * Moves passwords between string views and the fixed NUL-terminated field of a JoinRequest, and
 * takes the status markers off a record's password text.
 */
#include "keys/join_request.h"

#include <algorithm>
#include <cstring>

namespace zv {

JoinRequest make_join_request(std::string_view password, const MacAddress& stationMac) {
  JoinRequest request;
  // find gives npos when there is no NUL, so min falls back to the full size.
  const std::size_t end = std::min(password.find('\0'), password.size());
  // At most 24 bytes are copied, so index 24 stays zero as the terminator; a 30-byte password
  // keeps its first 24.
  const std::size_t n = std::min(end, kJoinPasswordSize - 1);
  std::copy_n(password.data(), n, request.password.data());
  request.stationMac = stationMac;
  return request;
}

std::string_view join_password(const JoinRequest& request) {
  const void* nul = std::memchr(request.password.data(), '\0', request.password.size());
  // Without a NUL the whole 25-byte field is taken; a request made by make_join_request always has
  // a zero last byte.
  const std::size_t n = nul != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(nul) - request.password.data())
                            : request.password.size();
  return std::string_view(request.password.data(), n);
}

std::string_view strip_password_markers(std::string_view passwordText) {
  // The order matters: "CHECK Not abcd" gives "abcd", but "Not CHECK abcd" gives "CHECK abcd".
  if (passwordText.starts_with(kUncheckedMarker)) passwordText.remove_prefix(kUncheckedMarker.size());
  if (passwordText.starts_with(kRefusedMarker)) passwordText.remove_prefix(kRefusedMarker.size());
  return passwordText;
}

}  // namespace zv
