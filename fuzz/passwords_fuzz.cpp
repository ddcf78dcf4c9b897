// The password and key checks on any text, and the text conversions every typed or
// received text passes: what they show holds no control character.

#include <cstdint>
#include <sstream>
#include <string>

#include "base/printable_text.h"
#include "security/key_derivation.h"
#include "security/network_password.h"
#include "state/cp936_text.h"
#include "violated.h"

using zv::fuzz::violated;

namespace {

bool has_control(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ostringstream reasons;
  const bool accepted = zv::check_network_password(text.c_str(), reasons);
  if (accepted) {
    const std::size_t length = std::string_view(text.c_str()).size();
    if (length < 4 || length > 24) violated("a network password of another length taken");
    zv::derive_nmk(text);
    zv::derive_hp10_key(text);
  }
  if (has_control(zv::escape_for_terminal(text))) violated("a control character left for the terminal");
  if (has_control(zv::control_pictures(text))) violated("a control character left for the window");
  const std::string utf8 = zv::cp936_to_utf8(text);
  zv::utf8_to_cp936_strict(text);
  zv::utf8_to_cp936(utf8);
  return 0;
}
