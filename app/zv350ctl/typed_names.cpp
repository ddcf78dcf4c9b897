/*
 * Checks a name typed on the command line and returns the reason it is refused, or an empty string
 * when it is accepted. device_name_problem works in order: empty, not UTF-8, control character,
 * only white space, not representable in CP936, then too many CP936 bytes, so a name with several
 * faults reports only the first. network_name_problem checks bytes, not characters: range first,
 * then length.
 */
#include "typed_names.h"

#include <cstdint>
#include <optional>

#include "state/cp936_text.h"

namespace zv {
namespace {

constexpr const char* kEmptyName = "the name is empty: a device name has 1 to 31 bytes";
constexpr const char* kNotUtf8 = "the name is not UTF-8 text";
constexpr const char* kControlCharacter =
    "the name holds a control character (such as ESC, BEL, a tab or a line end); names are shown in lists, "
    "reports and terminals, so they may hold none";
constexpr const char* kOnlySpaces = "the name is only white space";
constexpr const char* kNotCp936 =
    "the name holds a character that code page CP936, in which the records keep names, cannot hold "
    "(such as an emoji)";
constexpr const char* kNetworkNameNotAscii =
    "a network name may hold only ASCII letters, digits, punctuation and spaces (0x20..0x7F), no Chinese "
    "characters";

// The code points of UTF-8 text; nullopt when it is not UTF-8 (overlong forms, surrogates
// and values past U+10FFFF included).
std::optional<std::u32string> code_points(std::string_view text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // Refuses a sequence cut off at the end of the text, such as a lone E4 lead byte, before any
    // continuation byte is read past the end.
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    // Indexed by sequence length and holds the smallest code point that length may carry. For
    // example, C0 80 decodes to 0, which is below 0x80, so it is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    points.push_back(point);
    i += length;
  }
  return points;
}

// Covers C0 controls, DEL, the C1 block, and U+2028/U+2029 (line and paragraph separators).
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Covers space, no-break space, ideographic space and U+2000..U+200B. A name made only of these
// passes the control check but is refused as blank.
bool is_space(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }

}  // namespace

std::string device_name_problem(std::string_view utf8Name) {
  if (utf8Name.empty()) return kEmptyName;
  const std::optional<std::u32string> points = code_points(utf8Name);
  if (!points) return kNotUtf8;
  // Starts true. The name is known to be non-empty and valid UTF-8 here, so it stays true only if
  // every code point is white space.
  bool onlySpaces = true;
  for (const char32_t c : *points) {
    if (is_control(c)) return kControlCharacter;
    onlySpaces = onlySpaces && is_space(c);
  }
  if (onlySpaces) return kOnlySpaces;
  const std::optional<std::string> stored = utf8_to_cp936_strict(utf8Name);
  if (!stored) return kNotCp936;
  // The limit counts CP936 bytes, not characters. For example, 16 Chinese characters take 32 bytes
  // and are refused, while 31 ASCII letters pass.
  if (stored->size() > kDeviceNameMaxBytes)
    return "the name takes " + std::to_string(stored->size()) +
           " bytes in the records' code page CP936 (a Chinese character takes two); a device name has at most " +
           std::to_string(kDeviceNameMaxBytes);
  return "";
}

std::string network_name_problem(std::string_view name) {
  // Any byte of a UTF-8 multibyte character is at least 0x80, so a Chinese character gets this
  // message rather than the length message.
  for (const char c : name)
    if (static_cast<std::uint8_t>(c) < 0x20 || static_cast<std::uint8_t>(c) > 0x7F) return kNetworkNameNotAscii;
  // Only bytes 0x20..0x7F reach this check, so the byte count equals the character count.
  if (name.size() < kNetworkNameMinBytes || name.size() > kNetworkNameMaxBytes)
    return "the network name has " + std::to_string(name.size()) + " bytes; it must have " +
           std::to_string(kNetworkNameMinBytes) + " to " + std::to_string(kNetworkNameMaxBytes);
  return "";
}

}  // namespace zv
