#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_descriptor.h"

namespace zv {
namespace {

int write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Removes the file at `path` only while it is still the one `fd` made.
void remove_own_file(const std::filesystem::path& path, int fd) {
  struct stat made{}, there{};
  if (fstat(fd, &made) == 0 && lstat(path.c_str(), &there) == 0 && made.st_dev == there.st_dev &&
      made.st_ino == there.st_ino)
    ::unlink(path.c_str());
}

}  // namespace

NewFileResult write_new_private_file(const std::filesystem::path& path, std::string_view content,
                                     std::string* why) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) {
    const int error = errno;
    if (why != nullptr) *why = std::strerror(error);
    return error == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
  }
  // The umask may only have taken bits away; make it exactly owner read and write.
  int error = ::fchmod(file.get(), 0600) == 0 ? 0 : errno;
  if (error == 0) error = write_all(file.get(), content);
  if (error == 0 && ::fsync(file.get()) != 0 && errno != EINVAL) error = errno;
  if (error != 0) remove_own_file(path, file.get());
  if (error == 0 && !file.close()) error = errno;
  if (error == 0) return NewFileResult::Written;
  if (why != nullptr) *why = std::strerror(error);
  return NewFileResult::Failed;
}

}  // namespace zv
