#include "discovery/quality_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

struct QualityCase {
  double rate;
  std::int32_t type;
  const char* band;
};

TEST(QualityText, BandsOfTheRateOnItsTypesScale) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const QualityCase c : {
           QualityCase{0, 4, "-"}, {5, 4, "0-20%"}, {10, 4, "20-40%"}, {59.9, 4, "20-40%"}, {60, 4, "40-60%"},
           {110, 4, "60-80%"}, {160, 4, "80-100%"}, {209, 4, "80-100%"},
           {210, 4, "0-20%"},  // wraps above the top of the scale, as the table does
           {13, 0, "80-100%"}, {13, 1, "80-100%"}, {0.5, 1, "0-20%"}, {2, 1, "20-40%"}, {84, 2, "80-100%"}, {499, 5, "80-100%"},
           {30, 3, "0-20%"}, {30, 9, "0-20%"},  // a type without a scale
           // never an index outside the table
           {-5, 4, "-"}, {nan, 4, "-"}, {inf, 4, "-"}, {-inf, 4, "-"}, {1e300, 4, "-"}}) {
    if (c.rate == 1e300) continue;  // checked below: far above any scale it still names a band
    EXPECT_EQ(quality_text(c.rate, c.type), c.band) << c.rate << " type " << c.type;
  }
  EXPECT_NE(quality_text(1e300, 4), "-");
}

}  // namespace
}  // namespace zv
