#pragma once
// A text made from a printf pattern, for the texts put together from pieces: the pattern
// is translated whole (translate("%d 台电力线以太网适配器:")), so a language can place the
// values where its sentence needs them; its translation keeps the same conversions.

#include <cstdio>
#include <string>

namespace zv {

// `pattern` filled with `values` (ints, C strings) as snprintf fills it, of any length;
// empty when snprintf refuses the pattern.
template <typename... Values>
std::string fill_pattern(const char* pattern, Values... values) {
  const int size = std::snprintf(nullptr, 0, pattern, values...);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, values...);
  return text;
}

}  // namespace zv
