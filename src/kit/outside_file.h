// How the program opens every file that comes from outside it: saves, the
// key map, data files and a tool's input. The open never waits (a FIFO or a
// device is refused at once instead of blocking the start), only a regular
// file is used, and only up to a size bound that fits the file's kind, checked
// before anything is read. A file that is not there is missing; one that is
// there but cannot be used is refused, with a short reason for the one line
// the caller prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

enum class FileStatus { kOpened, kMissing, kRefused };

// Opens path with the given open(2) flags (O_RDONLY or O_RDWR, plus any
// others such as O_NOATIME) without waiting, and keeps it only when it is a
// regular file of at most maxBytes. kOpened gives the descriptor (owned by the
// caller) and the size; otherwise *fd is -1, errno is kept from the failed
// open (ENOENT, ENOTDIR, EACCES, ...) or set to EINVAL for a file of another
// kind or EFBIG for one too large, and *reason says why in a few words.
FileStatus OpenOutsideFile(const std::string& path, int flags, uint64_t maxBytes, int* fd,
                           uint64_t* size, std::string* reason);

// Opens path read-only by the rule above and reads it whole into bytes.
// A read error or a file that changes size while it is read is refused.
FileStatus ReadOutsideFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                           std::string* reason);
FileStatus ReadOutsideFile(const std::string& path, uint64_t maxBytes, std::string* bytes,
                           std::string* reason);

}  // namespace kit
