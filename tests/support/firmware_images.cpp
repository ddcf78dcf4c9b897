/*
 * Lays out each ImageSpec as a header followed by its pattern bytes, fills in the header words and
 * the link to the next header, and seals each header with the vendor checksum.
 */
#include "support/firmware_images.h"

#include "base/bytes.h"
#include "hpav/vendor_checksum.h"

namespace zv::test {

namespace {
void seal_header(std::uint8_t* header) {
  // The checksum is stored at byte 40. set_header_word calls this again after each rewrite so the
  // header stays valid.
  put_le32(header + 40, vendor_checksum(header, 10, 0));
}
}  // namespace

std::vector<std::uint8_t> image_file(const std::vector<ImageSpec>& images) {
  std::vector<std::uint8_t> file;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageSpec& spec = images[i];
    const std::size_t at = file.size();
    file.resize(at + kImageHeaderSize + spec.length);
    std::uint8_t* header = file.data() + at;
    put_le32(header + 8, spec.loadAddress);
    put_le32(header + 12, spec.length);
    put_le32(header + 16, spec.word4);
    put_le32(header + 20, spec.word5);
    const bool last = i + 1 == images.size();
    // file.size() is already the end of this image, which is where the next header will start.
    // With a 44-byte header and a 16-byte first image, the first header holds 60.
    put_le32(header + 36, last ? 0 : static_cast<std::uint32_t>(file.size()));
    seal_header(header);
    for (std::size_t b = 0; b < spec.length; ++b)
      file[at + kImageHeaderSize + b] = static_cast<std::uint8_t>(b * 7 + i + 1);
  }
  return file;
}

void set_header_word(std::vector<std::uint8_t>& file, std::size_t headerAt, std::size_t word,
                     std::uint32_t value) {
  // word counts 4-byte words from the header's start, so word 9 is the next-header offset at byte
  // 36.
  put_le32(file.data() + headerAt + 4 * word, value);
  seal_header(file.data() + headerAt);
}

}  // namespace zv::test
