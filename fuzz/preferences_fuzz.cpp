// Prefs.dat on any bytes, decoded and read as a file; the timer unit it gives must let the
// scan cycle move, and what it decodes to must write as a file that decodes the same.

#include <cstdint>
#include <cstring>

#include "memory_file.h"
#include "state/preferences.h"
#include "violated.h"

using zv::fuzz::violated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zv::PrefsRecord decoded = zv::decode_preferences({data, size});
  if (zv::timer_unit(decoded) < 1) violated("a timer unit below 1");
  if (decoded.appCaption.back() != 0 || decoded.noticeText.back() != 0 ||
      decoded.webAddress.back() != 0)
    violated("an after-load text without its end");
  const auto encoded = zv::encode_preferences(decoded);
  const auto again = zv::encode_preferences(zv::decode_preferences(encoded));
  if (encoded != again) violated("a written file decodes otherwise");
  const zv::fuzz::MemoryFile file({data, size});
  const zv::PrefsRecord loaded = zv::load_preferences(file.path());
  if (std::memcmp(zv::encode_preferences(loaded).data(), zv::encode_preferences(decoded).data(),
                  zv::kPrefsFileSize) != 0)
    violated("the file reads otherwise than its bytes decode");
  return 0;
}
