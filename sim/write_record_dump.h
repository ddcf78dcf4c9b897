#pragma once
// What an adapter was written, as files, so that a test can compare them with the
// firmware files it had the program send through a real interface:
//   module-1.bin, module-2.bin        WRITE_MODULE modules (image, parameter block)
//   memory-0xAAAAAAAA.bin             WRITE_MEMORY runs by start address
//   loader-0xMMM.bin                  Turbo loader modules by module code
//   writes.json                       commits, started images, resets and the counts

#include <filesystem>

#include "sim/simulated_adapter.h"

namespace zv::sim {

// Writes the record into `folder` (made when missing). Throws std::runtime_error when a
// file cannot be written.
void dump_write_record(const WriteRecord& record, const std::filesystem::path& folder);

}  // namespace zv::sim
