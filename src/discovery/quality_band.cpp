#include "discovery/quality_band.h"

#include <cmath>

namespace zv {
namespace {

constexpr std::string_view kQualityBands[] = {"-", "0-20%", "20-40%", "40-60%", "60-80%", "80-100%"};
constexpr int kBandCount = 5;

struct RateScale {
  std::int32_t deviceType;
  double maximumMbps;
};
constexpr RateScale kRateScales[] = {{0, 14}, {1, 14}, {2, 85}, {4, 200}, {5, 500}};

}  // namespace

std::string_view quality_text(double rate, std::int32_t deviceType) {
  if (!std::isfinite(rate) || rate <= 0) return kQualityBands[0];
  int index = 0;
  for (const RateScale& scale : kRateScales) {
    if (scale.deviceType != deviceType) continue;
    const double band = (rate + scale.maximumMbps / 5) * 4 / scale.maximumMbps;
    // Far above the scale the band still wraps; the modulo is taken before any cast.
    index = static_cast<int>(std::fmod(std::trunc(band), kBandCount));
  }
  return kQualityBands[index % kBandCount + 1];
}

}  // namespace zv
