#pragma once
// Firmware image files (.NVM) for tests: chains of images, each behind a valid header.

#include <cstdint>
#include <vector>

namespace zv::test {

struct ImageSpec {
  std::uint32_t loadAddress;
  std::uint32_t length;
  std::uint32_t word4;
  std::uint32_t word5;
};
// A firmware image file: each image behind a valid 44-byte header whose next-header
// offset points at the following header (0 in the last); image bytes are a pattern.
std::vector<std::uint8_t> image_file(const std::vector<ImageSpec>& images);
// Rewrites header word `word` at byte `headerAt` and reseals the header's checksum.
void set_header_word(std::vector<std::uint8_t>& file, std::size_t headerAt, std::size_t word,
                     std::uint32_t value);

}  // namespace zv::test
