// Standard streams closed by the launcher are filled with /dev/null before
// anything else can take their numbers. Each case closes some of 0, 1 and 2
// in a child of its own and reports through a pipe where they lead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/standard_streams.h"

namespace {

// "<fd>:<where it leads>:<r|w|rw>" for 0, 1 and 2, then what the next open
// file gets.
std::string Describe(int next) {
  std::string out;
  for (int fd = 0; fd <= 2; ++fd) {
    char path[64], target[256];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(path, target, sizeof target - 1);
    const int flags = fcntl(fd, F_GETFL);
    const int mode = flags & O_ACCMODE;
    out += std::to_string(fd) + ":" + (n > 0 ? std::string(target, (size_t)n) : "closed") + ":" +
           (flags == -1 ? "-" : mode == O_RDONLY ? "r" : mode == O_WRONLY ? "w" : "rw") + " ";
  }
  return out + "next:" + std::to_string(next);
}

// Runs the filling in a child with `closed` closed; returns its description
// and whether the filling said it succeeded.
std::string FilledWith(const std::vector<int>& closed) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  // The report's own numbers must not be among those closed.
  const int out = fcntl(report[1], F_DUPFD_CLOEXEC, 10);
  close(report[1]);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    for (int fd : closed) close(fd);
    const bool filled = kit::OpenClosedStandardStreams();
    const bool again = kit::OpenClosedStandardStreams();  // harmless a second time
    const int next = open("/dev/zero", O_RDONLY);
    const std::string text = Describe(next) + (filled && again ? " ok" : " failed");
    (void)!write(out, text.data(), text.size());
    _exit(0);
  }
  close(out);
  std::string got;
  char buffer[512];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) got.append(buffer, (size_t)n);
  }
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got;
}

TEST(StandardStreams, ClosedOnesLeadToDevNullAndOpenOnesStayAsPassed) {
  const std::string passed = FilledWith({});  // as the test's own launcher passed them
  const struct {
    std::vector<int> closed;
  } cases[] = {{{2}}, {{1, 2}}, {{0, 2}}, {{0, 1, 2}}, {{0}}, {{1}}, {{0, 1}}};
  for (const auto& c : cases) {
    std::string want = passed;
    for (int fd : c.closed) {
      const std::string key = std::to_string(fd) + ":";
      const size_t at = want.find(key);
      const size_t end = want.find(' ', at);
      want.replace(at, end - at, key + "/dev/null:" + (fd == 0 ? "r" : "w"));
    }
    std::string trace = "closed:";
    for (int fd : c.closed) trace += " " + std::to_string(fd);
    SCOPED_TRACE(trace);
    // The next file opened never takes 0, 1 or 2.
    EXPECT_EQ(FilledWith(c.closed), want);
  }
}

}  // namespace
