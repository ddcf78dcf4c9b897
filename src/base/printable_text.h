#pragma once
// Texts from the wire shown to a person. Adapters send whatever bytes they like; shown raw,
// an ESC sequence or a CR in a firmware text would clear or overwrite a terminal. The
// stored bytes stay as received: only what is shown is changed.

#include <string>
#include <string_view>

namespace zv {

// For a terminal: every control character of UTF-8 text `text` (U+0000-U+001F, U+007F,
// U+0080-U+009F) becomes "\xHH" (two upper-case hex digits of the code point) and a
// backslash becomes "\\", so that the shown text can be told apart from an escape.
// Bytes that are not valid UTF-8 become "\xHH" of the byte. Everything else is kept.
std::string escape_for_terminal(std::string_view text);

// For a window: every control character becomes its visible symbol from the Control
// Pictures block (U+2400 + code for U+0000-U+001F, U+2421 for U+007F) and the C1 controls
// and invalid bytes become U+FFFD. Everything else is kept.
std::string control_pictures(std::string_view text);

}  // namespace zv
