// A message catalogue (.mo) on any bytes: it loads or is refused, never reads past its
// bytes, and every translation it answers is a whole text of the file.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "language/message_catalogue.h"
#include "violated.h"

using zv::fuzz::violated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto catalogue = zv::MessageCatalogue::parse({data, size});
  if (!catalogue) return 0;
  if (catalogue->size() > size / 8) violated("more translations than the file has room for");
  for (const char* original : {"扫描", "关闭", "Scan", "", "\x04"}) {
    const char* translated = catalogue->find(original);
    if (translated != nullptr && std::strlen(translated) > size) violated("a translation longer than the file");
  }
  return 0;
}
