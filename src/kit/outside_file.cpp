/*
 * Opens a file that comes from outside the program under fixed rules and, for the two
 * ReadOutsideFile forms, reads it whole. OpenOutsideFile opens without blocking and uses fstat to
 * check that the descriptor is a regular file of at most maxBytes. It then clears O_NONBLOCK and
 * hands the descriptor and size to the caller. Each refusal closes the descriptor and leaves errno
 * and a reason set. ReadInto serves both buffer types through one template: it opens with
 * O_RDONLY, reads exactly the size fstat gave, and refuses a file that comes up short or still has
 * bytes after that.
 */
#include "kit/outside_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace kit {
namespace {

// Only reached once S_ISREG has failed, so the last line covers kinds that none of the tests name.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

// Bytes must be a resizable contiguous buffer; both std::vector<uint8_t> and std::string qualify.
// On any refusal after the open the buffer is cleared, so a caller never sees a partial file.
template <typename Bytes>
FileStatus ReadInto(const std::string& path, uint64_t maxBytes, Bytes* bytes, std::string* reason) {
  int fd = -1;
  uint64_t size = 0;
  FileStatus status = OpenOutsideFile(path, O_RDONLY, maxBytes, &fd, &size, reason);
  if (status != FileStatus::kOpened) return status;
  // A zero-byte file skips the loop, so the empty buffer is never indexed, but it still gets the
  // one-byte check below.
  bytes->resize(size_t(size));
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = ::read(fd, &(*bytes)[0] + done, size_t(size) - done);
    // A signal that interrupts the read retries it instead of failing.
    if (n < 0 && errno == EINTR) continue;
    // n == 0 means end of file before size bytes arrived, so the file shrank after fstat.
    if (n <= 0) {
      ok = false;
      if (reason) *reason = n < 0 ? std::strerror(errno) : "cut short while it was read";
      break;
    }
    done += size_t(n);
  }
  // A file that grew while it was read is not taken half-read either.
  char extra;
  if (ok && ::read(fd, &extra, 1) > 0) {
    ok = false;
    if (reason) *reason = "changed while it was read";
  }
  ::close(fd);
  if (!ok) {
    bytes->clear();
    return FileStatus::kRefused;
  }
  return FileStatus::kOpened;
}

}  // namespace

FileStatus OpenOutsideFile(const std::string& path, int flags, uint64_t maxBytes, int* fd,
                           uint64_t* size, std::string* reason) {
  *fd = -1;
  // fd is set to -1 before anything can fail, so it is -1 on every return but kOpened; size and
  // reason may be null.
  if (size) *size = 0;
  // O_CLOEXEC keeps the descriptor out of programs this process execs, and O_NOCTTY stops a
  // terminal device from becoming the controlling terminal.
  const int f = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f < 0) {
    // errno is saved because strerror and the string assignment may change it before it is handed
    // back.
    const int error = errno;
    if (reason) *reason = std::strerror(error);
    errno = error;
    // ENOENT or ENOTDIR means nothing is at the path; any other error, such as EACCES, counts as
    // refused.
    return error == ENOENT || error == ENOTDIR ? FileStatus::kMissing : FileStatus::kRefused;
  }
  struct stat st;
  if (::fstat(f, &st) != 0) {
    const int error = errno;
    if (reason) *reason = std::strerror(error);
    ::close(f);
    errno = error;
    return FileStatus::kRefused;
  }
  if (!S_ISREG(st.st_mode)) {
    if (reason) *reason = KindOf(st.st_mode);
    ::close(f);
    errno = EINVAL;
    return FileStatus::kRefused;
  }
  // With maxBytes 1000 and a 1500-byte file the reason reads "too large (1500 bytes, at most
  // 1000)".
  if (uint64_t(st.st_size) > maxBytes) {
    if (reason) {
      *reason = "too large (" + std::to_string(uint64_t(st.st_size)) + " bytes, at most " +
                std::to_string(maxBytes) + ")";
    }
    ::close(f);
    errno = EFBIG;
    return FileStatus::kRefused;
  }
  // Reads of a regular file never wait anyway; the flag only guarded the open.
  ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
  *fd = f;
  if (size) *size = uint64_t(st.st_size);
  return FileStatus::kOpened;
}

FileStatus ReadOutsideFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                           std::string* reason) {
  return ReadInto(path, maxBytes, bytes, reason);
}

FileStatus ReadOutsideFile(const std::string& path, uint64_t maxBytes, std::string* bytes,
                           std::string* reason) {
  return ReadInto(path, maxBytes, bytes, reason);
}

}  // namespace kit
