/*
 * Two display filters over UTF-8 text. decode_utf8 validates one sequence at a time, and
 * escape_for_terminal and control_pictures each walk the text with it. They keep valid printable
 * sequences byte for byte and rewrite controls and invalid bytes in their own way.
 */
#include "base/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace zv {

namespace {

// Length of the valid UTF-8 sequence at `text[i]` and its code point; 0 when invalid.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // The lead byte's high bits give the length from 2 to 4; a lone continuation byte (0x80-0xBF) or
  // a byte from 0xF8 up is invalid.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3Fu);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and surrogates.
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Handles code points below 0x10000 only, which covers the U+2400 pictures and U+FFFD it is given.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void append_hex(std::string& out, unsigned value) {
  char escaped[8];
  // Example: ESC (0x1B) becomes "\x1B".
  std::snprintf(escaped, sizeof escaped, "\\x%02X", value & 0xFFu);
  out += escaped;
}

}  // namespace

std::string escape_for_terminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = decode_utf8(text, i, code);
    if (length == 0) {
      // An invalid byte is escaped alone, and decoding resumes at the next byte.
      append_hex(out, static_cast<std::uint8_t>(text[i]));
      i += 1;
      continue;
    }
    if (is_control(code))
      append_hex(out, static_cast<unsigned>(code));
    else if (code == U'\\')
      out += "\\\\";
    else
      out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string control_pictures(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = decode_utf8(text, i, code);
    if (length == 0) {
      append_utf8(out, 0xFFFD);
      i += 1;
      continue;
    }
    // Example: LF (0x0A) becomes U+240A; C1 controls have no picture and become U+FFFD.
    if (code < 0x20)
      append_utf8(out, 0x2400 + code);
    else if (code == 0x7F)
      append_utf8(out, 0x2421);
    else if (is_control(code))
      append_utf8(out, 0xFFFD);
    else
      out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace zv
