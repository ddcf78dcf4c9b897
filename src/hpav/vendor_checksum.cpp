/*
 * Computes the vendor XOR checksum and walks a firmware image file's chain of 44-byte headers.
 * walk_image_chain checks each header's checksum before following its next-header offset, and
 * stops at the header whose offset is 0. last_image_header wraps the walk and turns a failed walk
 * into errno.
 */
#include "hpav/vendor_checksum.h"

#include <cerrno>

#include "base/bytes.h"
#include "hpav/vendor_frame.h"

namespace zv {

std::uint32_t vendor_checksum(const std::uint8_t* words, std::size_t count, std::uint32_t seed) {
  std::uint32_t sum = seed;
  // The result is 0 when the words XOR to 0xFFFFFFFF. For example, if ten header words XOR to
  // 0x00000005, a checksum word of 0xFFFFFFFA makes the total 0xFFFFFFFF and the check pass.
  for (std::size_t i = 0; i < count; ++i) sum ^= get_le32(words + 4 * i);
  return ~sum;
}

std::uint32_t image_header_word(const std::uint8_t* header, ImageHeaderWord word) {
  return get_le32(header + 4 * static_cast<std::size_t>(word));
}

ImageChain walk_image_chain(const std::uint8_t* file, std::size_t length) {
  ImageChain chain;
  // Every early exit reports this error: a null file, a header cut off by the end of the file, or
  // a step that does not move forward. Only reaching the last header clears it.
  chain.error = kVendorErrorFrame;
  if (file == nullptr) return chain;
  std::size_t at = 0;
  while (at < length) {
    if (length - at < kImageHeaderSize) break;  // a header cut off by the end of the file
    const std::uint8_t* header = file + at;
    // The header's own checksum word is among the eleven summed, so with seed 0 only an intact
    // header gives 0.
    if (vendor_checksum(header, kImageHeaderWords, 0) != 0) {
      chain.error = kVendorErrorInvalid;
      return chain;
    }
    chain.images += 1;
    // The sum is done in 64 bits so that a length near 2^32 cannot wrap. An image running past the
    // file only clears imagesInside: for example, a header at 0 with image length 80 in a 100-byte
    // file ends at 124. The walk still goes on.
    const std::uint64_t imageEnd =
        static_cast<std::uint64_t>(at) + kImageHeaderSize + image_header_word(header, kImageLength);
    if (imageEnd > length) chain.imagesInside = false;
    const std::uint32_t next = image_header_word(header, kImageNextHeader);
    if (next == 0) {
      chain.lastHeader = header;
      chain.error = 0;
      return chain;
    }
    // Only a forward step guarantees the walk ends.
    if (next <= at) break;
    at = next;
  }
  return chain;
}

const std::uint8_t* last_image_header(const std::uint8_t* file, std::size_t length) {
  const ImageChain chain = walk_image_chain(file, length);
  // errno is touched only when no last header was found.
  if (chain.lastHeader == nullptr) errno = chain.error;
  return chain.lastHeader;
}

}  // namespace zv
