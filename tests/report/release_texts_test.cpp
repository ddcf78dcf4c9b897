// The about page's version text and the report's release date, from the build date, and
// the build date itself.

#include <gtest/gtest.h>

#include "report/build_date.h"
#include "report/release_texts.h"

namespace zv {
namespace {

TEST(ReleaseTexts, VersionTextFromTheBuildDate) {
  const struct {
    const char* buildDate;
    const char* version;
  } cases[] = {
      {"Sep 19 2011", "v1.0    发布日期:  110919"},
      {"Jun 30 2012", "v1.0    发布日期:  120630"},
      {"Sep  9 2011", "v1.0    发布日期:  110909"},  // the day's leading space becomes 0
      {"Jan  1 2000", "v1.0    发布日期:  000101"},
      {"Xyz 19 2011", "v1.0    发布日期:  1119"},  // a month the table lacks gives nothing
      {"", "v1.0    发布日期:  0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(version_text(c.buildDate), c.version) << c.buildDate;
}

TEST(ReleaseTexts, ReleaseDateKeepsTheBuildDatesWriting) {
  EXPECT_EQ(release_date_text("Sep 19 2011"), "发布日期: Sep 19, 2011");
  EXPECT_EQ(release_date_text("Sep  9 2011"), "发布日期: Sep  9, 2011");
}

TEST(ReleaseTexts, MonthNumbers) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::stoi(std::string(month_number(months[i]))), i + 1);
  EXPECT_EQ(month_number("sep"), "");
  EXPECT_EQ(month_number("September"), "");
}

TEST(BuildDate, OfAMomentInUtc) {
  EXPECT_EQ(build_date_of(1316390400), "Sep 19 2011");   // 2011-09-19 00:00 UTC
  EXPECT_EQ(build_date_of(1315612799), "Sep  9 2011");   // 2011-09-09 23:59:59 UTC
  EXPECT_EQ(build_date_of(0), "Jan  1 1970");
  EXPECT_EQ(build_date_of(253402300800), "");  // the year 10000
}

TEST(BuildDate, OfThisProgramHasTheAboutPagesForm) {
  const std::string date = build_date();
  ASSERT_EQ(date.size(), 11u) << date;
  EXPECT_NE(month_number(date.substr(0, 3)), "") << date;
  EXPECT_EQ(version_text(date).size(), std::string("v1.0    发布日期:  110919").size()) << date;
}

}  // namespace
}  // namespace zv
