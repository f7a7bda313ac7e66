// Shared pieces of the hostile-input tests: a scratch folder, files of every
// odd kind, and a child process that cannot hang the test.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/harness.h"

namespace hardening {

// What stands at a path before the program opens it.
enum class Kind { kMissing, kRegular, kFolder, kPipe, kLinkToZero, kTooLarge };

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kMissing: return "missing";
    case Kind::kRegular: return "regular file";
    case Kind::kFolder: return "folder";
    case Kind::kPipe: return "pipe without a writer";
    case Kind::kLinkToZero: return "link to /dev/zero";
    case Kind::kTooLarge: return "file larger than its bound";
  }
  return "";
}

// Makes it. A regular file gets `text`; a too large one has `largeBytes`
// bytes (a sparse file: nothing is written).
inline bool Make(const std::string& path, Kind kind, const std::string& text = "",
                 off_t largeBytes = 0) {
  std::remove(path.c_str());
  switch (kind) {
    case Kind::kMissing: return true;
    case Kind::kRegular: harness::WriteWholeFile(path, text); return true;
    case Kind::kFolder: return mkdir(path.c_str(), 0755) == 0;
    case Kind::kPipe: return mkfifo(path.c_str(), 0644) == 0;
    case Kind::kLinkToZero: return symlink("/dev/zero", path.c_str()) == 0;
    case Kind::kTooLarge:
      harness::WriteWholeFile(path, "");
      return truncate(path.c_str(), largeBytes) == 0;
  }
  return false;
}

// What a child process did: its exit code (-1 when it had to be killed,
// having not ended within the time allowed) and what it wrote to stderr.
struct ChildRun {
  int code = -1;
  std::string errors;
};

// Runs fn in a child process, so that an open which waits for a writer or a
// read without end cannot hang the test: the child is ended after 30 s.
inline ChildRun RunInChild(const std::string& scratch, const std::function<int()>& fn) {
  const std::string errors = scratch + "/child-stderr.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(errors.c_str(), "w", stderr)) _exit(120);
    alarm(30);
    const int code = fn();
    std::fflush(nullptr);
    _exit(code);
  }
  ChildRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = harness::ReadWholeFile(errors);
  std::remove(errors.c_str());
  return run;
}

// Lines of text that contain `what`.
inline int CountLinesWith(const std::string& text, const std::string& what) {
  int count = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(what) != std::string::npos) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace hardening
