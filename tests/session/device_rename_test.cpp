/*
 * Runs rename_device over a table of cases. Each case starts from two records, 客厅 stored in CP936
 * and Office in ASCII. Record numbers are one-based: 1 is deviceRecords[0], 2 is deviceRecords[1],
 * and 0 or 3 give NoRecord. Each case checks the result and the names; on refusal both old names
 * must survive. It also checks that at most one notice was shown, with its text and caption.
 */
#include <gtest/gtest.h>

#include "records/fixed_text.h"
#include "session/device_rename.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

// One row of the table: which record, the typed UTF-8 name, the expected result and the expected
// notice text.
struct RenameCase {
  const char* label;
  int record;
  std::string name;  // UTF-8 as typed
  RenameResult result;
  const char* text;  // the notice; "" for none
};

// Prints only the label, so a failing case is named by its label instead of raw bytes.
void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.label; }

class Rename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(Rename, ChecksInOrderAndKeepsTheOldNameOnRefusal) {
  const RenameCase& c = GetParam();
  DiscoveryState s;
  s.deviceCount = 2;
  set_fixed_text(s.deviceRecords[0].name, utf8_to_cp936("客厅"));
  set_fixed_text(s.deviceRecords[1].name, "Office");
  RecordingNotice notice;
  EXPECT_EQ(rename_device(s, c.record, c.name, notice, "main page"), c.result);
  const std::string first = cp936_to_utf8(fixed_text(s.deviceRecords[0].name));
  const std::string second(fixed_text(s.deviceRecords[1].name));
  if (c.result == RenameResult::Renamed) {
    // Record 1 maps to the first slot and record 2 to the second, so a success must have changed
    // exactly that slot.
    EXPECT_EQ(c.record == 1 ? first : second, c.name);
  } else {
    EXPECT_EQ(first, "客厅");
    EXPECT_EQ(second, "Office");
  }
  // An empty expected text means no notice may appear, as for NoRecord and for successes.
  if (*c.text == '\0') {
    EXPECT_TRUE(notice.shown.empty());
  } else {
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0].text, c.text);
    EXPECT_EQ(notice.shown[0].caption, "注意!");
  }
}

// The limit is 31 bytes of CP936, not characters: 31 x's pass, 32 fail, and sixteen Chinese
// characters at 2 bytes each make 32. Renaming a record to its own current name still counts as
// NameExists. Test names come from the row index, because labels with spaces or Chinese text are
// not valid gtest names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    ::testing::Values(
        RenameCase{"ok", 2, "Garage", RenameResult::Renamed, ""},
        RenameCase{"31 bytes", 2, std::string(31, 'x'), RenameResult::Renamed, ""},
        RenameCase{"sixteen Chinese characters are 32 bytes", 2, "一二三四五六七八九十一二三四五六",
                   RenameResult::TooLong, "设备名称长度限制为1-31个字符，请重新输入."},
        RenameCase{"32 bytes", 2, std::string(32, 'x'), RenameResult::TooLong,
                   "设备名称长度限制为1-31个字符，请重新输入."},
        RenameCase{"not in the code page", 2, "Café 😀", RenameResult::NotConvertible, "设备名称由1-31个字符组成."},
        RenameCase{"its own name", 1, "客厅", RenameResult::NameExists, "该用户名已经存在，请输入另外一个用户名."},
        RenameCase{"another's name", 2, "客厅", RenameResult::NameExists, "该用户名已经存在，请输入另外一个用户名."},
        RenameCase{"empty", 2, "", RenameResult::Empty, "请输入用户名."},
        RenameCase{"row without record", 0, "Garage", RenameResult::NoRecord, ""},
        RenameCase{"record past the table", 3, "Garage", RenameResult::NoRecord, ""}),
    [](const auto& row) { return std::to_string(row.index); });

}  // namespace
}  // namespace zv
