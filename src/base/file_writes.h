#pragma once
// Writing files so that a crash never leaves half of one, and putting aside a file that
// cannot be read instead of emptying it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace zv {

// Writes every byte, resuming interrupted and short writes. false on an error, with
// errno telling which (EIO for a write that took nothing).
bool write_all(int fd, std::span<const std::uint8_t> bytes);
bool write_all(int fd, std::string_view text);

// Makes a finished rename in `folder` survive a crash as well.
void sync_folder(const std::filesystem::path& folder);

// Renames `file` to "<name><infix>YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that
// exists) without replacing anything; the path it got, or empty when it could not.
std::filesystem::path keep_aside(const std::filesystem::path& file, std::string_view infix);

}  // namespace zv
