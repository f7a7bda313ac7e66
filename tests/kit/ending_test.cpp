// How the process ends when the desktop ends it. Each case runs in a child
// process of its own, since it changes signal handlers or ends the process;
// a local socket named like an X server's stands in for the display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "kit/ending.h"

namespace {

int g_marks = -1;  // the pipe the child reports through

void Mark(char c) { (void)!write(g_marks, &c, 1); }

void SaveMark() { Mark('S'); }

// A connection to a listening socket named like a local X server's; returns
// the server's end of it.
int ConnectToFakeDisplay() {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X-ending-test-" + std::to_string(getpid());
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: no file
  const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0) _exit(90);
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(91);
  const int server = accept(listener, nullptr, nullptr);
  if (server < 0) _exit(92);
  close(listener);
  return server;
}

struct Outcome {
  bool signaled;
  int value;  // the exit code or the signal
  std::string marks;
};

Outcome RunInChild(const std::function<void()>& body) {
  int marks[2];
  EXPECT_EQ(pipe(marks), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(marks[0]);
    g_marks = marks[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGSEGV, SIG_DFL);  // whatever a sanitizer put there
    body();
    _exit(0);
  }
  close(marks[1]);
  std::string got;
  char c;
  while (read(marks[0], &c, 1) == 1) got += c;
  close(marks[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status), got};
  return {false, WEXITSTATUS(status), got};
}

struct EndingCase {
  const char* what;
  std::function<void()> body;
  Outcome expected;
};

TEST(Ending, LostDisplaySignalsAndSockets) {
  const EndingCase cases[] = {
      {"a SIGSEGV once the server has closed the display ends as a lost display: the action once, exit 1",
       [] {
         const int server = ConnectToFakeDisplay();
         kit::SetDisplayLostAction(SaveMark);
         kit::PrepareForEnding();
         if (kit::DisplaySocketForTesting() < 0) _exit(93);
         close(server);
         raise(SIGSEGV);
         _exit(94);
       },
       {false, 1, "S"}},
      {"a SIGSEGV while the display is there is a crash, under the handler that was there before",
       [] {
         ConnectToFakeDisplay();
         kit::SetDisplayLostAction(SaveMark);
         kit::PrepareForEnding();
         raise(SIGSEGV);  // passed on: the handler before was the default
         raise(SIGSEGV);
         _exit(94);
       },
       {true, SIGSEGV, ""}},
      {"a SIGSEGV once the display is forgotten is a crash, even with its socket number closed",
       [] {
         const int server = ConnectToFakeDisplay();
         kit::SetDisplayLostAction(SaveMark);
         kit::PrepareForEnding();
         kit::ForgetDisplay();
         close(server);
         raise(SIGSEGV);
         _exit(94);
       },
       {true, SIGSEGV, ""}},
      {"a second end on the thread running the action ends at once",
       [] {
         kit::SetDisplayLostAction([] {
           Mark('S');
           kit::EndForLostDisplay();
         });
         kit::PrepareForEnding();
         kit::EndForLostDisplay();
       },
       {false, 1, "S"}},
      {"a process forked from the game ends at once, without the action",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::PrepareForEnding();
         const pid_t grandchild = fork();
         if (grandchild == 0) kit::EndForLostDisplay();
         int status = 0;
         waitpid(grandchild, &status, 0);
         Mark(WIFEXITED(status) ? char('0' + WEXITSTATUS(status)) : '?');
         _exit(0);
       },
       {false, 0, "1"}},
      {"SIGHUP ends the program as SIGTERM does",
       [] {
         signal(SIGTERM, [](int) {
           Mark('T');
           _exit(0);
         });
         kit::PrepareForEnding();
         raise(SIGHUP);
         _exit(94);
       },
       {false, 0, "T"}},
      {"SIGHUP already ignored (nohup) stays ignored",
       [] {
         signal(SIGHUP, SIG_IGN);
         kit::PrepareForEnding();
         raise(SIGHUP);
         _exit(3);
       },
       {false, 3, ""}},
      {"a write to a socket whose other end has gone fails with EPIPE instead of ending the program",
       [] {
         kit::PrepareForEnding();
         int pair[2];
         if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(95);
         close(pair[1]);
         const ssize_t n = write(pair[0], "x", 1);
         Mark(n < 0 && errno == EPIPE ? 'P' : '?');
         _exit(0);
       },
       {false, 0, "P"}},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = RunInChild(c.body);
    EXPECT_EQ(got.signaled, c.expected.signaled);
    EXPECT_EQ(got.value, c.expected.value);
    EXPECT_EQ(got.marks, c.expected.marks);
  }
}

}  // namespace
