/*
 * Runs each case through both renderers. escape_for_terminal writes control and invalid bytes as
 * \xNN and doubles backslashes, while control_pictures swaps them for printable symbols and leaves
 * backslashes alone. A two-byte C1 control becomes one substitute, but each invalid or overlong
 * byte gets its own. Chinese text passes through both unchanged.
 */
#include "base/printable_text.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  std::string terminal;
  std::string window;
};

class PrintableText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrintableText, ControlCharactersAreShownNotObeyed) {
  EXPECT_EQ(escape_for_terminal(GetParam().text), GetParam().terminal);
  EXPECT_EQ(control_pictures(GetParam().text), GetParam().window);
}

// The name lambda gives each instance its case name, for example clear_screen.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableText,
    ::testing::Values(
        TextCase{"plain", "QA-1000-MAC-3-3", "QA-1000-MAC-3-3", "QA-1000-MAC-3-3"},
        TextCase{"chinese_kept", "设备 1", "设备 1", "设备 1"},
        TextCase{"clear_screen", "\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H", "\xE2\x90\x9B[2J\xE2\x90\x9B[H"},
        TextCase{"cr_bel_del", "a\rb\ac\x7f", "a\\x0Db\\x07c\\x7F", "a\xE2\x90\x8D" "b\xE2\x90\x87" "c\xE2\x90\xA1"},
        TextCase{"c1_control", "x\xC2\x9By", "x\\x9By", "x\xEF\xBF\xBDy"},
        TextCase{"backslash_told_apart", "a\\x1B", "a\\\\x1B", "a\\x1B"},
        TextCase{"invalid_utf8", "a\xFF\xC3", "a\\xFF\\xC3", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"overlong_nul", "\xC0\x80", "\\xC0\\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zv
