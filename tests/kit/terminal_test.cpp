// What the game prints in Shift-JIS reaches the terminal as UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/terminal.h"
#include "support/harness.h"

namespace {

// Sends one descriptor into a file for the life of the object.
struct Redirect {
  int fd, saved;
  std::string path;
  Redirect(int which, const std::string& file) : fd(which), path(file) {
    std::fflush(nullptr);
    saved = dup(fd);
    int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(f, fd);
    close(f);
  }
  std::string Finish() {
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    return harness::ReadWholeFile(path);
  }
};

TEST(Utf8Terminal, TraceLinesAndErrorsComeOutAsUtf8) {
  const std::string folder = harness::MakeTempFolder("terminal");
  Redirect out(1, folder + "/out"), err(2, folder + "/err");
  {
    kit::Utf8Terminal terminal;
    std::printf("【loadSprite】 filename: %s\n\n", "img/x.png");
    // A character cut between two writes: its lead byte waits for the second.
    const char* cut = "表示";
    std::fwrite(cut, 1, 1, stdout);
    std::fflush(stdout);
    std::fwrite(cut + 1, 1, 3, stdout);
    std::fprintf(stderr, "save: %s\n", "セーブ");
  }
  std::printf("plain\n");  // after the guard: as printed
  const std::string o = out.Finish(), e = err.Finish();
  EXPECT_EQ(o, std::string(u8"【loadSprite】 filename: img/x.png\n\n表示plain\n"));
  EXPECT_EQ(e, std::string(u8"save: セーブ\n"));
}

// A program that ends by exit() while the terminal stream still holds text
// (as Xlib ends one whose display is gone): exit destroys the main thread's
// per-thread state first, and stdio's last flush converts the held text
// after that. It still comes out whole.
TEST(Utf8Terminal, TextHeldUntilExitComesOutAsUtf8) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], 1);
    close(pipeFds[1]);
    kit::Utf8Terminal terminal;  // exit() leaves it in place
    kit::Cp932ToUtf8("a", 1);    // this thread's converters are in use
    std::printf("【loadSprite】 表示\n");
    std::exit(0);
  }
  close(pipeFds[1]);
  std::string got;
  char block[256];
  for (ssize_t n; (n = read(pipeFds[0], block, sizeof block)) > 0;) got.append(block, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(got, std::string(u8"【loadSprite】 表示\n"));
}

}  // namespace
