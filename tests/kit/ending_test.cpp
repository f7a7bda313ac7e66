// How the process ends when the desktop ends it. Each case runs in a child
// process of its own, since it changes signal handlers or ends the process;
// a local socket named like an X server's stands in for the display. Every
// child is bounded by a guard alarm well above the ending's own bound, so a
// regression fails in seconds, and marks an exit handler, which no end of a
// lost display may run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "kit/ending.h"

namespace {

int g_marks = -1;  // the pipe the child reports through

void Mark(char c) { (void)!write(g_marks, &c, 1); }

const char* SaveMark() {
  Mark('S');
  return "saved";
}

// A listening socket named like a local X server's, by a name of its own.
int ListenLikeADisplay(const std::string& name, sockaddr_un* address, socklen_t* length) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path + 1, name.data(), name.size());  // abstract: no file
  *length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
  if (bind(listener, reinterpret_cast<sockaddr*>(address), *length) != 0 || listen(listener, 4) != 0) _exit(90);
  return listener;
}

// A connection to a listening socket named like a local X server's; returns
// the server's end of it.
int ConnectToFakeDisplay() {
  static int made = 0;
  sockaddr_un address;
  socklen_t length;
  const int listener = ListenLikeADisplay(
      "/tmp/.X11-unix/X-ending-test-" + std::to_string(getpid()) + "-" + std::to_string(made++), &address,
      &length);
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(91);
  const int server = accept(listener, nullptr, nullptr);
  if (server < 0) _exit(92);
  close(listener);
  return server;
}

// The display opened as the video layer opens it: the ways of ending made
// ready, the connection made, then the opened display watched. Returns the
// server's end.
int OpenFakeDisplay() {
  kit::PrepareForEnding();
  const int server = ConnectToFakeDisplay();
  kit::WatchOpenedDisplay();
  if (kit::DisplaySocketForTesting() < 0) _exit(93);
  return server;
}

struct Outcome {
  bool signaled;
  int value;  // the exit code or the signal
  std::string marks;
  std::string said;  // a part of what the child wrote on standard error
  double seconds = 0;  // from the child's start to its end
};

// The child's own guard: far enough above the ending's bound that an end by
// the guard is told apart from an end by the bound.
constexpr unsigned kGuardSeconds = 30;
// What a loaded machine may add to the bound: the alarm is counted in real
// time, so only the scheduling of the ending thread comes on top.
constexpr double kLoadedMachineMargin = 6.0;
static_assert(kGuardSeconds > kit::kEndBoundSeconds + kLoadedMachineMargin + 10,
              "an end by the guard must fail the bound");

std::string ReadAll(int fd) {
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// Runs the body in a child; its marks come back through a pipe, its standard
// error through another.
Outcome RunInChild(const std::function<void()>& body, std::string* said) {
  int marks[2], errors[2];
  EXPECT_EQ(pipe(marks), 0);
  EXPECT_EQ(pipe(errors), 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(marks[0]);
    close(errors[0]);
    dup2(errors[1], 2);
    g_marks = marks[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGSEGV, SIG_DFL);  // whatever a sanitizer put there
    std::atexit([] { Mark('X'); });
    alarm(kGuardSeconds);  // a hang fails here, not at the test's time limit
    body();
    _exit(0);
  }
  close(marks[1]);
  close(errors[1]);
  std::string got;
  std::thread errorReader([&] { *said = ReadAll(errors[0]); });
  got = ReadAll(marks[0]);
  errorReader.join();
  close(marks[0]);
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status), got, "", seconds};
  return {false, WEXITSTATUS(status), got, "", seconds};
}

struct EndingCase {
  const char* what;
  std::function<void()> body;
  Outcome expected;
  // The child must end within this many seconds (0: only within the guard).
  double within = 0;
};

// A crash by SIGSEGV, as the program shows it: killed by the signal, or, in a
// build with AddressSanitizer (whose handler stays in place), its report.
bool CrashedBySegv(const Outcome& got, const std::string& said) {
  return (got.signaled && got.value == SIGSEGV) ||
         said.find("AddressSanitizer: SEGV") != std::string::npos;
}

template <size_t N>
void RunCases(const EndingCase (&cases)[N]) {
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    const Outcome got = RunInChild(c.body, &said);
    if (c.expected.signaled && c.expected.value == SIGSEGV) {
      EXPECT_TRUE(CrashedBySegv(got, said)) << said;
    } else {
      EXPECT_EQ(got.signaled, c.expected.signaled);
      EXPECT_EQ(got.value, c.expected.value);
    }
    EXPECT_EQ(got.marks, c.expected.marks);
    EXPECT_NE(said.find(c.expected.said), std::string::npos) << said;
    if (c.within > 0) {
      EXPECT_LT(got.seconds, c.within) << "ended after " << got.seconds << " s";
    }
  }
}

TEST(Ending, LostDisplaySignalsAndSockets) {
  const EndingCase cases[] = {
      {"a SIGSEGV once the server has closed the display ends as a lost display: the action once, exit 1",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         close(server);
         raise(SIGSEGV);
         _exit(94);
       },
       {false, 1, "S", "kit: the display connection was lost; saved\n"}},
      {"a SIGSEGV while the display is there is a crash, under the handler that was there before",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         OpenFakeDisplay();
         raise(SIGSEGV);  // passed on: the handler before was the default
         raise(SIGSEGV);
         _exit(94);
       },
       {true, SIGSEGV, "", ""}},
      {"a SIGSEGV once the display is forgotten is a crash, even with its socket number closed",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         kit::ForgetDisplay();
         close(server);
         raise(SIGSEGV);
         _exit(94);
       },
       {true, SIGSEGV, "", ""}},
      {"a second end on the thread running the action ends at once",
       [] {
         kit::SetDisplayLostAction([]() -> const char* {
           Mark('S');
           kit::EndForLostDisplay();
         });
         kit::ArmDisplayLostAction(true);
         kit::PrepareForEnding();
         kit::EndForLostDisplay();
       },
       {false, 1, "S", ""}},
      {"a process forked from the game ends at once, without the action",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         kit::PrepareForEnding();
         const pid_t grandchild = fork();
         if (grandchild == 0) kit::EndForLostDisplay();
         int status = 0;
         waitpid(grandchild, &status, 0);
         Mark(WIFEXITED(status) ? char('0' + WEXITSTATUS(status)) : '?');
         _exit(0);
       },
       {false, 0, "1", ""}},
      {"what failed with the display closed by the server (a box not shown) ends as a lost display",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         close(server);
         kit::EndIfDisplayLost();
         _exit(94);
       },
       {false, 1, "S", "kit: the display connection was lost; saved\n"}},
      {"what failed with the display still there goes on (the box's text is written out)",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         OpenFakeDisplay();
         kit::EndIfDisplayLost();
         Mark('G');
         _exit(0);
       },
       {false, 0, "G", ""}},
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
       {false, 0, "T", ""}},
      {"SIGHUP already ignored (nohup) stays ignored",
       [] {
         signal(SIGHUP, SIG_IGN);
         kit::PrepareForEnding();
         raise(SIGHUP);
         _exit(3);
       },
       {false, 3, "", ""}},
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
       {false, 0, "P", ""}},
  };
  RunCases(cases);
}

// The end of a lost display is bounded, says what it did, and leaves a fault
// of its own visible.
TEST(Ending, TheEndIsBoundedAndSaid) {
  const EndingCase cases[] = {
      {"an action that never returns: the process still ends, with exit code 1, within the bound",
       [] {
         kit::SetDisplayLostAction([]() -> const char* {
           Mark('S');
           for (;;) pause();
         });
         kit::ArmDisplayLostAction(true);
         kit::PrepareForEnding();
         kit::EndForLostDisplay();
       },
       {false, 1, "S", "took too long"},
       kit::kEndBoundSeconds + kLoadedMachineMargin},
      {"a second thread finding the display gone while the first is stuck in the action: still bounded",
       [] {
         static std::atomic<bool> inAction{false};
         kit::SetDisplayLostAction([]() -> const char* {
           Mark('S');
           inAction = true;
           for (;;) pause();
         });
         kit::ArmDisplayLostAction(true);
         kit::PrepareForEnding();
         std::thread([] { kit::EndForLostDisplay(); }).detach();
         while (!inAction) usleep(1000);
         kit::EndForLostDisplay();
       },
       {false, 1, "S", "took too long"},
       kit::kEndBoundSeconds + kLoadedMachineMargin},
      {"a fault inside the action is a crash, not a quiet exit",
       [] {
         kit::SetDisplayLostAction([]() -> const char* {
           Mark('S');
           void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
           *static_cast<volatile int*>(page) = 1;  // a real fault
           return "saved";
         });
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         close(server);
         raise(SIGSEGV);
         _exit(94);
       },
       {true, SIGSEGV, "S", ""}},
      {"unarmed (the run never started), the action does not run and the end says only the loss",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(false);
         kit::PrepareForEnding();
         kit::EndForLostDisplay();
       },
       {false, 1, "", "kit: the display connection was lost\n"}},
      {"the shut-down that finds the save taken waits for the lost display's end instead of going on",
       [] {
         static std::atomic<bool> inAction{false};
         kit::SetDisplayLostAction([]() -> const char* {
           inAction = true;
           usleep(300 * 1000);
           Mark('S');
           return "saved";
         });
         kit::ArmDisplayLostAction(true);
         kit::PrepareForEnding();
         std::thread([] { kit::EndForLostDisplay(); }).detach();
         while (!inAction) usleep(1000);
         kit::WaitIfEndingForLostDisplay();
         Mark('M');
         _exit(0);
       },
       {false, 1, "S", "; saved"}},
      {"with no lost display the shut-down goes straight on",
       [] {
         kit::PrepareForEnding();
         kit::WaitIfEndingForLostDisplay();
         Mark('M');
         _exit(0);
       },
       {false, 0, "M", ""}},
  };
  RunCases(cases);
}

// Which sockets are the program's own display, and the watch on them.
TEST(Ending, DisplaySocketsAndTheirWatch) {
  const EndingCase cases[] = {
      {"a display socket open before the display was opened (a launcher's) is not the program's own",
       [] {
         ConnectToFakeDisplay();
         kit::PrepareForEnding();
         kit::WatchOpenedDisplay();
         Mark(kit::DisplaySocketForTesting() < 0 ? 'N' : '?');
         ConnectToFakeDisplay();  // the display the program opens itself
         const int before = kit::DisplaySocketForTesting();
         kit::WatchOpenedDisplay();
         Mark(before < 0 && kit::DisplaySocketForTesting() >= 0 ? 'Y' : '?');
         _exit(0);
       },
       {false, 0, "NY", ""}},
      {"a TCP display of any number counts (6000 + n, n above 63)",
       [] {
         kit::PrepareForEnding();
         const int listener = socket(AF_INET, SOCK_STREAM, 0);
         sockaddr_in address{};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         bool bound = false;
         for (int n = 100 + getpid() % 700; n < 1000 && !bound; ++n) {
           address.sin_port = htons(static_cast<uint16_t>(6000 + n));
           bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         }
         if (!bound || listen(listener, 1) != 0) _exit(95);
         const int client = socket(AF_INET, SOCK_STREAM, 0);
         if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(96);
         kit::WatchOpenedDisplay();
         Mark(kit::DisplaySocketForTesting() == client ? 'T' : '?');
         _exit(0);
       },
       {false, 0, "T", ""}},
      {"the server closing the display while the program's threads wait elsewhere: the watch ends the run",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         close(server);
         for (;;) pause();  // stuck, never touching the display again
       },
       {false, 1, "S", "the display connection was lost; saved"}},
      {"a display closed by the program itself is no longer watched",
       [] {
         kit::SetDisplayLostAction(SaveMark);
         kit::ArmDisplayLostAction(true);
         const int server = OpenFakeDisplay();
         kit::ForgetDisplay();
         close(server);
         sleep(kit::kLostDisplayGraceSeconds + 2);
         Mark('L');
         _exit(5);
       },
       {false, 5, "L", ""}},
  };
  RunCases(cases);
}

}  // namespace
