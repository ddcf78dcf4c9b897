#pragma once
// Writing files so that a crash never leaves half of one, and putting aside a file that
// cannot be read instead of emptying it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zv {

// Flushes what was written to `fd` (a file or a folder) to disk: ::fsync, with its result
// and errno. Every durable write goes through it, so that a test can make it fail.
int flush_to_disk(int fd);

// For tests only: flush_to_disk calls `call` instead (nullptr: ::fsync again). Returns the
// call it replaced.
using FlushCall = int (*)(int fd);
FlushCall replace_flush_call_for_testing(FlushCall call);

// Writes every byte, resuming interrupted and short writes. false on an error, with
// errno telling which (EIO for a write that took nothing).
bool write_all(int fd, std::span<const std::uint8_t> bytes);
bool write_all(int fd, std::string_view text);

// Writes `content` whole into a new file "<path>.XXXXXX" beside `path` with exactly `mode`
// (whatever the umask), flushed to disk; its name goes into `temporary`. 0, or the errno of
// the step that failed (nothing is left behind then).
int write_temporary_beside(const std::filesystem::path& path, std::string_view content, mode_t mode,
                           std::string& temporary);

// Puts a file of `mode` holding `content` at `path` whole: written beside it first, then
// renamed over it, so a reader (or a process killed at any moment) sees the old file or
// the new one, never a part; a symbolic link at `path` is replaced, never written
// through. 0, or the errno of the step that failed (the old file stays then).
int replace_file(const std::filesystem::path& path, std::string_view content, mode_t mode);

// Makes a finished rename in `folder` survive a crash as well.
void sync_folder(const std::filesystem::path& folder);

// Renames `file` to "<name><infix>YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that
// exists) without replacing anything; the path it got, or empty when it could not.
std::filesystem::path keep_aside(const std::filesystem::path& file, std::string_view infix);

}  // namespace zv
