#include "kit/ending.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {

std::atomic<DisplayLostAction> g_action{nullptr};
std::atomic<pid_t> g_owner{0};
std::atomic<bool> g_ending{false};
// The display's sockets: the video layer may hold more than one connection.
constexpr int kMostSockets = 4;
std::atomic<int> g_displaySockets[kMostSockets] = {-1, -1, -1, -1};
struct sigaction g_segvBefore;
std::atomic<bool> g_segvInstalled{false};

// A socket connected to an X server: a local one at "/tmp/.X11-unix/X<n>"
// (abstract or in the file system), or a TCP one on port 6000 + n.
bool IsDisplaySocket(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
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
  return port >= 6000 && port < 6064;
}

// Notes the sockets of the open display connections.
void FindDisplaySockets() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;
  int found = 0;
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
    if (found < kMostSockets && IsDisplaySocket(static_cast<int>(fd))) {
      g_displaySockets[found++] = static_cast<int>(fd);
    }
  }
  closedir(folder);
}

// Whether the server has closed a display socket (it ended, or it killed
// this client). Only system calls: safe inside a signal handler.
bool DisplaySocketClosed() {
  for (const std::atomic<int>& socket : g_displaySockets) {
    const int fd = socket.load();
    if (fd < 0) continue;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
  }
  return false;
}

int OnDisplayIoError(Display*) { EndForLostDisplay(); }

void OnSegmentationFault(int, siginfo_t*, void*) {
  if (DisplaySocketClosed()) EndForLostDisplay();
  // Not a lost display: the fault happens again on return, under the handler
  // that was there before.
  sigaction(SIGSEGV, &g_segvBefore, nullptr);
}

void OnHangUp(int) {
  const int saved = errno;
  kill(getpid(), SIGTERM);
  errno = saved;
}

}  // namespace

void SetDisplayLostAction(DisplayLostAction action) { g_action = action; }

void EndForLostDisplay() {
  static thread_local bool endingHere = false;
  if (getpid() != g_owner.load() || endingHere) _exit(1);  // a child, or the action itself failed
  endingHere = true;
  if (g_ending.exchange(true)) {
    // The first thread to find the display gone ends the process.
    for (;;) pause();
  }
  if (DisplayLostAction action = g_action.load()) action();
  _exit(1);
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

  if (g_displaySockets[0].load() < 0) FindDisplaySockets();
  if (g_displaySockets[0].load() >= 0 && !g_segvInstalled.exchange(true)) {
    struct sigaction fault{};
    fault.sa_sigaction = OnSegmentationFault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &fault, &g_segvBefore);
  }
}

void ForgetDisplay() {
  for (std::atomic<int>& socket : g_displaySockets) socket = -1;
  if (g_segvInstalled.exchange(false)) sigaction(SIGSEGV, &g_segvBefore, nullptr);
}

int DisplaySocketForTesting() { return g_displaySockets[0].load(); }

}  // namespace kit
