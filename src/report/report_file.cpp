#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/file_descriptor.h"
#include "base/file_writes.h"

namespace zv {
namespace {

// Removes the file at `path` only while it is still the one `fd` made.
void remove_own_file(const std::filesystem::path& path, int fd) {
  struct stat made{}, there{};
  if (fstat(fd, &made) == 0 && lstat(path.c_str(), &there) == 0 && made.st_dev == there.st_dev &&
      made.st_ino == there.st_ino)
    ::unlink(path.c_str());
}

// Owner read and write exactly (the umask may only have taken bits away), the content
// whole and on disk. 0 or the errno of the step that failed.
int fill_private_file(int fd, std::string_view content) {
  int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  if (error == 0 && !write_all(fd, content)) error = errno;
  if (error == 0 && flush_to_disk(fd) != 0 && errno != EINVAL) error = errno;
  return error;
}

NewFileResult failed(int error, std::string* why) {
  if (why != nullptr) *why = std::strerror(error);
  return NewFileResult::Failed;
}

}  // namespace

NewFileResult write_new_private_file(const std::filesystem::path& path, std::string_view content,
                                     std::string* why) {
  // Written whole beside the path first and then put there only if nothing is there yet,
  // so a crash never leaves a cut report under the user's name.
  std::string temporary;
  int error = write_temporary_beside(path, content, 0600, temporary);
  if (error != 0) return failed(error, why);
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return NewFileResult::Written;
  error = errno;
  ::unlink(temporary.c_str());
  if (error == EEXIST) {
    if (why != nullptr) *why = std::strerror(error);
    return NewFileResult::Exists;
  }
  if (error != EINVAL && error != ENOSYS) return failed(error, why);
  // A file system that cannot rename without replacing: the file is made in place.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) {
    error = errno;
    if (why != nullptr) *why = std::strerror(error);
    return error == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
  }
  error = fill_private_file(file.get(), content);
  if (error != 0) remove_own_file(path, file.get());
  if (error == 0 && !file.close()) error = errno;
  return error == 0 ? NewFileResult::Written : failed(error, why);
}

NewFileResult replace_with_private_file(const std::filesystem::path& path, std::string_view content,
                                        std::string* why) {
  const int error = replace_file(path, content, 0600);
  return error == 0 ? NewFileResult::Written : failed(error, why);
}

}  // namespace zv
