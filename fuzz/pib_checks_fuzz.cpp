// The parameter block checks on any bytes: validate, read the key, stamp a MAC and seal,
// each bounded by the block given (which is its own heap block, so a read past it is
// caught). Input: a choice byte, then the block.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_input.h"
#include "pib/pib_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  const std::uint8_t choice = input.byte();
  const auto bytes = input.rest();
  auto block = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  const std::span<std::uint8_t> view(block.get(), bytes.size());

  zv::PibChecker checker;
  const int validated = checker.pib_validate(view);
  if (checker.valid() != (validated == zv::kPibOk)) std::abort();
  std::array<std::uint8_t, 16> key{};
  checker.pib_get_key(key);
  const zv::MacAddress mac{0x00, 0xB0, 0x52, choice, 0x22, 0x33};
  checker.pib_set_mac(mac);
  const int sealed = checker.pib_seal(view);
  // A sealed block is checked the same way again.
  if (sealed == zv::kPibOk && checker.pib_validate(view) != zv::kPibOk) std::abort();
  return 0;
}
