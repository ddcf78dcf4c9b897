#pragma once
// Reading one field of a scenario document with its type and range checked, so that a
// value the field cannot hold is refused by name instead of wrapping around.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "sim/scenario.h"

namespace zv::sim {

// `key` of `object` as T, or `fallback` when absent. Throws ScenarioError naming
// "where.key" when the value has another type; for an integer T when it is fractional or
// outside T's range (1e10 for a 32-bit field, -1.5, 260 for a byte); for a floating-point
// T when it is not finite.
template <typename T>
T scenario_field(const nlohmann::json& object, const char* key, const std::string& where, T fallback) {
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  const std::string name = where + "." + key;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw ScenarioError(name + ": must be true or false");
    return it->get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    using Limits = std::numeric_limits<T>;
    const std::string range = ": must be a whole number " + std::to_string(Limits::min()) + ".." +
                              std::to_string(Limits::max());
    if (it->is_number_unsigned()) {
      const auto value = it->get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(Limits::max())) throw ScenarioError(name + range);
      return static_cast<T>(value);
    }
    if (it->is_number_integer()) {
      const auto value = it->get<std::int64_t>();
      if (value < static_cast<std::int64_t>(Limits::min()) ||
          (value > 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())))
        throw ScenarioError(name + range);
      return static_cast<T>(value);
    }
    if (it->is_number_float()) {
      const double value = it->get<double>();
      // Compared as doubles: every bound of a type up to 64 bits converts exactly or rounds
      // outward, and a whole value inside them converts back without loss.
      if (!std::isfinite(value) || value != std::trunc(value) ||
          value < static_cast<double>(Limits::min()) || value >= std::ldexp(1.0, Limits::digits))
        throw ScenarioError(name + range);
      return static_cast<T>(value);
    }
    throw ScenarioError(name + range);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!it->is_number()) throw ScenarioError(name + ": must be a number");
    const auto value = it->get<T>();
    if (!std::isfinite(value)) throw ScenarioError(name + ": must be a finite number");
    return value;
  } else {
    try {
      return it->get<T>();
    } catch (const nlohmann::json::exception&) {
      throw ScenarioError(name + ": has the wrong type");
    }
  }
}

}  // namespace zv::sim
