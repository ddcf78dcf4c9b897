/*
 * Reads a named file whole under caller-given size bounds and reports each failure as a
 * FileProblem with a detail text, which file_problem_text later turns into the end of a sentence.
 * The steps run in a fixed order: open, fstat, type check, size check, then read. So nothing is
 * read from a non-regular file or one of the wrong size.
 */
#include "base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/file_descriptor.h"

namespace zv {

namespace {

// A failed result keeps bytes empty, so ok() is the only thing callers need to test.
BoundedFile problem(FileProblem what, std::string detail) {
  BoundedFile file;
  file.problem = what;
  file.detail = std::move(detail);
  return file;
}

}  // namespace

BoundedFile read_bounded_file(const std::filesystem::path& path, std::size_t minimum, std::size_t maximum) {
  // O_NONBLOCK: opening a FIFO someone named as a file to read must not hang.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return problem(FileProblem::CannotOpen, std::strerror(errno));
  struct stat status{};
  // The size and type come from the descriptor already opened, so the file checked is the one
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &status) != 0) return problem(FileProblem::CannotOpen, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return problem(FileProblem::NotRegular, "not a regular file");
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  const std::string sizeText = std::to_string(size) + " bytes";
  // With bounds 1024 to 16777216, a 6-byte file stops here as TooShort with detail "6 bytes".
  if (size < minimum) return problem(FileProblem::TooShort, sizeText);
  if (size > maximum) return problem(FileProblem::TooLong, sizeText);

  BoundedFile file;
  // One byte more than the size: a file that grew meanwhile shows up too.
  if (!read_up_to(fd.get(), static_cast<std::size_t>(size) + 1, file.bytes))
    return problem(FileProblem::ReadFailed, std::strerror(errno));
  // A file that shrank returns fewer bytes than the size, and one that grew returns size + 1; both
  // land here.
  if (file.bytes.size() != size)
    return problem(FileProblem::ReadFailed,
                   "read " + std::to_string(file.bytes.size()) + " of " + sizeText);
  return file;
}

std::string file_problem_text(const BoundedFile& file, std::size_t minimum, std::size_t maximum) {
  switch (file.problem) {
    case FileProblem::None: return "";
    case FileProblem::CannotOpen: return "cannot be opened (" + file.detail + ")";
    case FileProblem::NotRegular: return "is not a regular file";
    // Both share one text because the detail already holds the size found.
    case FileProblem::TooShort:
    case FileProblem::TooLong:
      return "has " + file.detail + "; it must have " + std::to_string(minimum) + " to " + std::to_string(maximum) +
             " bytes";
    case FileProblem::ReadFailed: return "could not be read (" + file.detail + ")";
  }
  return "";
}

}  // namespace zv
