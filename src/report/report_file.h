#pragma once
// Writing a report into a file the user named. The report may hold device passwords and
// network names, so the file is made new, owner-only (0600), and never over something
// that is already there: not a file, not a symbolic link planted in a shared folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

enum class NewFileResult {
  Written,
  Exists,  // something is already at the path (a symbolic link too): nothing written
  Failed,  // could not be made or written; a half-written file of ours is removed
};

// Creates `path` (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) and writes `content` whole.
// `why` gets the system's reason on failure.
NewFileResult write_new_private_file(const std::filesystem::path& path, std::string_view content,
                                     std::string* why = nullptr);

}  // namespace zv
