/*
 * Checks the device list's column rules: which column holds the password and the quality text for
 * each combination of optional columns, and the default column order and widths.
 */
#include "ui/device_list_rules.h"

#include <gtest/gtest.h>

namespace zv::ui {
namespace {

TEST(DeviceListColumns, PasswordColumnByTheColumnsShown) {
  // The password column is 2 plus one for each optional column shown.
  EXPECT_EQ((DeviceListColumns{true, true}).password_column(), 4);
  EXPECT_EQ((DeviceListColumns{false, true}).password_column(), 3);
  EXPECT_EQ((DeviceListColumns{true, false}).password_column(), 3);
  EXPECT_EQ((DeviceListColumns{false, false}).password_column(), 2);
  EXPECT_EQ((DeviceListColumns{false, true}).quality_column(), 2);
}

TEST(DefaultLayout, EveryColumnInsertedAtPositionOne) {
  const ListLayout five = default_layout({true, true});
  // Each later column is inserted at visual position 1, so the last one ends up first after column
  // 0; unused slots stay 0.
  EXPECT_EQ(five.columnOrder, (std::array<std::int32_t, 5>{0, 4, 3, 2, 1}));
  EXPECT_EQ(five.columnWidths, (std::array<std::int32_t, 5>{140, 120, 70, 80, 110}));
  const ListLayout three = default_layout({false, false});
  EXPECT_EQ(three.columnOrder, (std::array<std::int32_t, 5>{0, 2, 1, 0, 0}));
  EXPECT_EQ(three.columnWidths, (std::array<std::int32_t, 5>{140, 120, 110, 0, 0}));
  // A five-column layout is no layout of three columns.
  EXPECT_EQ(checked_layout(five, {false, false}).columnOrder, three.columnOrder);
}

}  // namespace
}  // namespace zv::ui
