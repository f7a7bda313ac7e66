#include "kit/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

bool OpenClosedStandardStreams() {
  bool all = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every number below fd is open
    // by now, so /dev/null lands on fd itself.
    int opened;
    do {
      opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    } while (opened == -1 && errno == EINTR);
    if (opened == fd) continue;
    if (opened >= 0) {
      // Not where it belongs (cannot happen with the lower ones open): put it there.
      if (dup2(opened, fd) != fd) all = false;
      close(opened);
    } else {
      all = false;
    }
  }
  return all;
}

namespace {

// Before the program's static objects are made (any of which may open a
// file), and so before main.
__attribute__((constructor(101))) void FillStandardStreamsAtStart() { OpenClosedStandardStreams(); }

}  // namespace

}  // namespace kit
