#include "kit/ending.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kit {
namespace {

std::atomic<DisplayLostAction> g_action{nullptr};
std::atomic<bool> g_armed{false};
std::atomic<pid_t> g_owner{0};
std::atomic<bool> g_ending{false};

// A socket by number and identity: a number closed and opened again names
// another socket.
struct SocketId {
  int fd = -1;
  ino_t inode = 0;
};

// The program's own display sockets: the video layer may hold more than one
// connection.
constexpr int kMostSockets = 4;
std::atomic<int> g_displaySockets[kMostSockets] = {-1, -1, -1, -1};
// Display sockets that were open before the program opened its display: a
// launcher's connection passed on to us, not ours to watch.
SocketId g_foreignSockets[kMostSockets];

struct sigaction g_segvBefore;
std::atomic<bool> g_segvInstalled{false};

// Each opening of the display gets a watch of its own; ForgetDisplay ends it.
std::atomic<unsigned> g_watchGeneration{0};
std::atomic<unsigned> g_watchedGeneration{~0u};

// A socket connected to an X server: a local one at "/tmp/.X11-unix/X<n>"
// (abstract or in the file system), or a TCP one on port 6000 + n.
bool IsDisplaySocket(int fd, ino_t* inode) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  *inode = st.st_ino;
  sockaddr_storage address;
  socklen_t length = sizeof address;
  std::memset(&address, 0, sizeof address);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  if (address.ss_family == AF_UNIX) {
    const auto* un = reinterpret_cast<const sockaddr_un*>(&address);
    const size_t pathBytes = length > offsetof(sockaddr_un, sun_path)
                                 ? length - offsetof(sockaddr_un, sun_path)
                                 : 0;
    // An abstract name starts with a NUL byte: look past it.
    const char* path = un->sun_path;
    size_t size = pathBytes;
    if (size > 0 && path[0] == '\0') {
      ++path;
      --size;
    }
    const char kX11[] = "/.X11-unix/X";
    for (size_t i = 0; i + sizeof kX11 - 1 <= size; ++i) {
      if (std::memcmp(path + i, kX11, sizeof kX11 - 1) == 0) return true;
    }
    return false;
  }
  int port = -1;
  if (address.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return port >= 6000;  // display n listens on 6000 + n, for any n
}

bool IsForeign(int fd, ino_t inode) {
  for (const SocketId& s : g_foreignSockets) {
    if (s.fd == fd && s.inode == inode) return true;
  }
  return false;
}

// Finds the open display sockets: before the display is opened, those that
// are someone else's; once it is open, the program's own (all the others).
void FindDisplaySockets(bool foreign) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;
  SocketId found[kMostSockets];
  int count = 0;
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
    ino_t inode = 0;
    if (!IsDisplaySocket(static_cast<int>(fd), &inode)) continue;
    if (!foreign && IsForeign(static_cast<int>(fd), inode)) continue;
    if (count < kMostSockets) found[count++] = SocketId{static_cast<int>(fd), inode};
  }
  closedir(folder);
  for (int i = 0; i < kMostSockets; ++i) {
    if (foreign) g_foreignSockets[i] = found[i];
    else g_displaySockets[i] = found[i].fd;
  }
}

// Whether the server has closed a display socket (it ended, or it killed
// this client). Only system calls: safe inside a signal handler.
bool DisplaySocketClosed() {
  for (const std::atomic<int>& socket : g_displaySockets) {
    const int fd = socket.load();
    if (fd < 0) continue;
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
  }
  return false;
}

void SleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The watch: waits for the server to close a display socket, then gives the
// program's own threads the grace to find out; a program still running after
// it is stuck somewhere (waiting on the dead server) and is ended here.
void WatchDisplay(unsigned generation) {
  sigset_t quiet;  // the process's signals are for its other threads
  sigfillset(&quiet);
  sigdelset(&quiet, SIGSEGV);
  sigdelset(&quiet, SIGBUS);
  sigdelset(&quiet, SIGFPE);
  sigdelset(&quiet, SIGILL);
  sigdelset(&quiet, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &quiet, nullptr);
  while (g_watchGeneration.load() == generation) {
    pollfd sockets[kMostSockets];
    nfds_t count = 0;
    for (const std::atomic<int>& socket : g_displaySockets) {
      const int fd = socket.load();
      if (fd >= 0) sockets[count++] = pollfd{fd, POLLRDHUP, 0};
    }
    bool closed = false;
    if (count > 0 && poll(sockets, count, 250) > 0) {
      for (nfds_t i = 0; i < count; ++i) {
        if (sockets[i].revents & (POLLHUP | POLLRDHUP | POLLERR)) closed = true;
      }
      if (!closed) SleepMs(250);  // a socket closed under us: its forgetting is near
    } else if (count == 0) {
      SleepMs(250);
    }
    if (!closed) continue;
    for (unsigned waited = 0; waited < kLostDisplayGraceSeconds * 20; ++waited) {
      if (g_watchGeneration.load() != generation) break;
      SleepMs(50);
    }
    if (g_watchGeneration.load() == generation && DisplaySocketClosed()) EndForLostDisplay();
  }
}

// One watch for each opening of the display.
void StartWatch() {
  const unsigned generation = g_watchGeneration.load();
  if (g_displaySockets[0].load() < 0 || g_watchedGeneration.exchange(generation) == generation) return;
  try {
    std::thread(WatchDisplay, generation).detach();
  } catch (...) {
    g_watchedGeneration = ~0u;  // no thread to be had: the other ways of finding out remain
  }
}

int OnDisplayIoError(Display*) { EndForLostDisplay(); }

void OnSegmentationFault(int, siginfo_t*, void*) {
  if (DisplaySocketClosed()) EndForLostDisplay();
  // Not a lost display: the fault happens again on return, under the handler
  // that was there before.
  if (g_segvInstalled.exchange(false)) sigaction(SIGSEGV, &g_segvBefore, nullptr);
}

void OnHangUp(int) {
  const int saved = errno;
  kill(getpid(), SIGTERM);
  errno = saved;
}

void Say(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(2, text, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void OnEndTakingTooLong(int) {
  Say("kit: ending after the lost display took too long; ended without finishing\n");
  _exit(1);
}

void TakeAlarmHere() {
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
}

// Another thread is ending the process: its bound covers this wait too.
[[noreturn]] void AwaitTheEnd() {
  TakeAlarmHere();
  for (;;) pause();
}

// Whatever the action or another thread does, the process ends within the
// bound: SIGALRM ends it, and this thread at least takes the signal.
void BoundTheEnd() {
  struct sigaction cut{};
  cut.sa_handler = OnEndTakingTooLong;
  sigemptyset(&cut.sa_mask);
  sigaction(SIGALRM, &cut, nullptr);
  TakeAlarmHere();
  alarm(kEndBoundSeconds);
}

void SayDisplayLost(const char* done) {
  char line[256] = "kit: the display connection was lost";
  if (done && *done) {
    std::strncat(line, "; ", sizeof line - std::strlen(line) - 2);
    std::strncat(line, done, sizeof line - std::strlen(line) - 2);
  }
  std::strncat(line, "\n", sizeof line - std::strlen(line) - 1);
  Say(line);
}

}  // namespace

void SetDisplayLostAction(DisplayLostAction action) { g_action = action; }

void ArmDisplayLostAction(bool armed) { g_armed = armed; }

void EndForLostDisplay() {
  static thread_local bool endingHere = false;
  if (getpid() != g_owner.load() || endingHere) _exit(1);  // a child, or the action itself failed
  endingHere = true;
  if (g_ending.exchange(true)) {
    // The first thread to find the display gone ends the process.
    AwaitTheEnd();
  }
  BoundTheEnd();
  // A fault inside the action is a crash of its own, not a lost display.
  if (g_segvInstalled.exchange(false)) sigaction(SIGSEGV, &g_segvBefore, nullptr);
  const char* done = nullptr;
  DisplayLostAction action = g_action.load();
  if (action && g_armed.load()) done = action();
  SayDisplayLost(done);
  _exit(1);
}

void EndIfDisplayLost() {
  if (DisplaySocketClosed()) EndForLostDisplay();
}

void WaitIfEndingForLostDisplay() {
  if (!g_ending.load() || getpid() != g_owner.load()) return;
  AwaitTheEnd();
}

void PrepareForEnding() {
  g_owner = getpid();
  signal(SIGPIPE, SIG_IGN);

  struct sigaction hangUp;
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && !(hangUp.sa_flags & SA_SIGINFO) &&
      hangUp.sa_handler == SIG_DFL) {
    struct sigaction passOn{};
    passOn.sa_handler = OnHangUp;
    sigemptyset(&passOn.sa_mask);
    passOn.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &passOn, nullptr);
  }

  XSetIOErrorHandler(OnDisplayIoError);
  FindDisplaySockets(true);
}

void WatchOpenedDisplay() {
  g_owner = getpid();
  XSetIOErrorHandler(OnDisplayIoError);
  FindDisplaySockets(false);
  if (g_displaySockets[0].load() >= 0 && !g_segvInstalled.load()) {
    struct sigaction fault{};
    fault.sa_sigaction = OnSegmentationFault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &fault, &g_segvBefore);
    g_segvInstalled = true;
  }
  StartWatch();
}

void ForgetDisplay() {
  ++g_watchGeneration;
  for (std::atomic<int>& socket : g_displaySockets) socket = -1;
  if (g_segvInstalled.exchange(false)) sigaction(SIGSEGV, &g_segvBefore, nullptr);
}

int DisplaySocketForTesting() { return g_displaySockets[0].load(); }

}  // namespace kit
