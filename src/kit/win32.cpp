// Windows services on POSIX: message boxes (shown through SDL by the kit's
// box program), the profile reader, code pages through iconv, dlopen, folders
// and the monotonic clock.
#include "kit/win32.h"

#include "kit/ending.h"
#include "kit/outside_file.h"
#include "kit/picture_ahead.h"
#include "kit/terminal.h"
#include "kit/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* IconvName(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
      return "CP932";
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

// Converts with iconv, replacing what cannot be converted by `replacement`
// (already in the target encoding). Returns false when iconv cannot be opened.
// Opening a converter loads its tables (and the C library may unload them
// again once no converter uses them), so each thread keeps the ones it has
// opened.
//
// The cache goes with its thread's destructors, and text may still be
// converted after that: exit() runs the main thread's destructors before the
// exit handlers and before stdio's last flush, which converts what the
// terminal stream still holds. From then on each conversion opens its own
// converter.
thread_local bool t_cacheGone = false;  // no destructor: valid to the thread's end

struct ConverterCache {
  std::vector<std::pair<std::string, iconv_t>> open;
  ~ConverterCache() {
    for (const auto& entry : open) iconv_close(entry.second);
    open.clear();
    t_cacheGone = true;
  }
};

// A converter; `owned` says the caller closes it after use.
iconv_t OpenConverter(const char* from, const char* to, bool& owned) {
  owned = t_cacheGone;
  if (owned) return iconv_open(to, from);
  thread_local ConverterCache cache;
  const std::string key = std::string(from) + ">" + to;
  for (const auto& entry : cache.open) {
    if (entry.first == key) return entry.second;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd != (iconv_t)-1) cache.open.emplace_back(key, cd);
  return cd;
}

bool Convert(const char* from, const char* to, const char* src, size_t srcLen,
             const std::string& replacement, std::string& out, bool* replaced) {
  bool owned = false;
  iconv_t cd = OpenConverter(from, to, owned);
  if (cd == (iconv_t)-1) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  out.clear();
  char buf[256];
  char* in = const_cast<char*>(src);
  size_t inLeft = srcLen;
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, o - buf);
    if (r == (size_t)-1) {
      if (errno == E2BIG) continue;
      // An invalid or cut sequence: replace one byte (or one unit) and go on.
      size_t unit = std::strcmp(from, "UTF-16LE") == 0 ? 2 : 1;
      if (unit > inLeft) unit = inLeft;
      in += unit;
      inLeft -= unit;
      out += replacement;
      if (replaced) *replaced = true;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* o = buf;
  size_t oLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &o, &oLeft);
  out.append(buf, o - buf);
  if (owned) iconv_close(cd);
  return true;
}

std::string ToUtf8(const char* cp932) {
  if (!cp932) return std::string();
  return kit::Cp932ToUtf8(cp932, std::strlen(cp932));
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  }
  return true;
}

// Windows' string-to-integer with base 0: blanks, sign, 0x/0o/0b prefix,
// digits until the first character that is not one.
UINT ParseProfileInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  while (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') negative = !negative;
    ++i;
  }
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == '0') {
    char p = (char)std::tolower((unsigned char)s[i + 1]);
    if (p == 'x') base = 16, i += 2;
    else if (p == 'o') base = 8, i += 2;
    else if (p == 'b') base = 2, i += 2;
  }
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    int c = std::tolower((unsigned char)s[i]);
    unsigned d;
    if (c >= '0' && c <= '9') d = (unsigned)(c - '0');
    else if (c >= 'a' && c <= 'f') d = (unsigned)(c - 'a' + 10);
    else break;
    if (d >= base) break;
    value = value * base + d;  // wraps like the 32-bit original
  }
  return negative ? (UINT)(0u - value) : (UINT)value;
}

std::string SlashPath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

const int64_t g_startNs = MonotonicNs();

}  // namespace

namespace kit {
std::string Cp932ToUtf8(const char* text, size_t length) {
  std::string out;
  if (!Convert("CP932", "UTF-8", text, length, "\xEF\xBF\xBD", out, nullptr))
    return std::string(text, length);
  return out;
}
}  // namespace kit

namespace {

// The kit's box program, beside the game's executable.
constexpr char kBoxProgram[] = "quarrendel-box";

std::string BoxProgramPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return std::string();
  return std::string(path, (size_t)(slash - path) + 1) + kBoxProgram;
}

enum class BoxEnd { kAnswered, kNotShown, kNotStarted, kGameEnding };

// Ends the box's program with everything it started, and reaps it.
void EndBoxGroup(pid_t box) {
  kill(-box, SIGKILL);
  while (waitpid(box, nullptr, 0) == -1 && errno == EINTR) {
  }
}

// Waits for the box's program to end while the window's events go on being
// read: an event that ends the game ends the box first and stays queued for
// the frame, which handles it as it would without a box.
BoxEnd WaitForBox(pid_t box) {
  for (;;) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    // Looked at without reaping: until it is reaped its group cannot go to
    // another process, so the group is ended safely either way.
    if (waitid(P_PID, (id_t)box, &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      if (info.si_pid == box) {
        EndBoxGroup(box);
        return info.si_code == CLD_EXITED && info.si_status == 0 ? BoxEnd::kAnswered
                                                                  : BoxEnd::kNotShown;
      }
    } else if (errno != EINTR) {
      return BoxEnd::kNotShown;  // reaped elsewhere: what it showed is unknown
    }
    if (kit::PumpForEndingEvent()) {
      EndBoxGroup(box);
      return BoxEnd::kGameEnding;
    }
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// Shows the box in the kit's box program, in a process group of its own.
BoxEnd ShowBoxInItsProgram(const char* kind, const std::string& caption, const std::string& text) {
  const std::string program = BoxProgramPath();
  if (program.empty()) return BoxEnd::kNotStarted;
  const std::string game = std::to_string(getpid());
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(game.c_str()),
                        const_cast<char*>(kind), const_cast<char*>(caption.c_str()),
                        const_cast<char*>(text.c_str()), nullptr};

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  // Only the standard streams: the save folder's lock and the display's
  // socket stay the game's alone.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  pid_t box = 0;
  const int failed = posix_spawn(&box, program.c_str(), &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return BoxEnd::kNotStarted;
  return WaitForBox(box);
}

}  // namespace

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = ToUtf8(text), c = ToUtf8(caption);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  const char* kind = "information";
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR, kind = "error";
  else if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING, kind = "warning";
  bool shown = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  const char* env = std::getenv("SDL_VIDEODRIVER");
  if (env && (std::strcmp(env, "offscreen") == 0 || std::strcmp(env, "dummy") == 0)) headless = true;
  if (!headless && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
    // The box is shown by its own program while this thread reads the
    // window's events, so the ways of ending the game still work; without
    // that program, here, where nothing is read until it is answered.
    const BoxEnd end = ShowBoxInItsProgram(kind, c, t);
    if (end == BoxEnd::kNotStarted) {
      // The box is shown from a forked child.
      kit::DecodingHeldOff forking;
      shown = SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr) == 0;
    } else {
      shown = end != BoxEnd::kNotShown;
    }
  }
  if (!shown) {
    // A box that went with the display (the X server ended while it was up)
    // is not written out as well: the lost display's end says what happened.
    kit::EndIfDisplayLost();
    kit::WriteTerminalUtf8(2, c + ": " + t + "\n");
  }
  return IDOK;
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path) {
  if (!section || !key || !path) return (UINT)defaultValue;
  // Read by the rule for outside files: a pipe or a device never blocks the
  // start and nothing larger than a profile could be is read.
  std::string text;
  if (kit::ReadOutsideFile(SlashPath(path), kMaxProfileFileBytes, &text, nullptr) !=
      kit::FileStatus::kOpened) {
    return (UINT)defaultValue;
  }
  std::istringstream in(text);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      if (inSection) break;  // the first matching section is the one read
      inSection = EqualNoCase(name, section);
      continue;
    }
    if (!inSection) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (!EqualNoCase(Trim(t.substr(0, eq)), key)) continue;
    std::string value = Trim(t.substr(eq + 1));
    if (value.empty()) return (UINT)defaultValue;
    return ParseProfileInt(value);
  }
  return (UINT)defaultValue;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                        int dstChars) {
  const char* name = IconvName(codePage);
  if (!name || !src || srcBytes < -1 || srcBytes == 0 || dstChars < 0) return 0;
  size_t len = srcBytes == -1 ? std::strlen(src) + 1 : (size_t)srcBytes;
  std::string out;
  if (!Convert(name, "UTF-16LE", src, len, std::string("\xFD\xFF", 2), out, nullptr)) return 0;
  int units = (int)(out.size() / 2);
  if (dstChars == 0) return units;
  if (!dst || units > dstChars) return 0;
  for (int i = 0; i < units; ++i) {
    dst[i] = (char16_t)((uint8_t)out[2 * i] | ((uint8_t)out[2 * i + 1] << 8));
  }
  return units;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                        int dstBytes, LPCSTR defaultChar, BOOL* usedDefault) {
  const char* name = IconvName(codePage);
  if (usedDefault) *usedDefault = FALSE;
  if (!name || !src || srcChars < -1 || srcChars == 0 || dstBytes < 0) return 0;
  size_t len = 0;
  if (srcChars == -1) {
    while (src[len]) ++len;
    ++len;
  } else {
    len = (size_t)srcChars;
  }
  std::string bytes(len * 2, '\0');
  for (size_t i = 0; i < len; ++i) {
    bytes[2 * i] = (char)(src[i] & 0xFF);
    bytes[2 * i + 1] = (char)(src[i] >> 8);
  }
  std::string out;
  bool replaced = false;
  std::string repl = codePage == CP_UTF8 ? std::string("\xEF\xBF\xBD")
                                         : std::string(defaultChar ? defaultChar : "?");
  if (!Convert("UTF-16LE", name, bytes.data(), bytes.size(), repl, out, &replaced)) return 0;
  if (usedDefault && replaced) *usedDefault = TRUE;
  int n = (int)out.size();
  if (dstBytes == 0) return n;
  if (!dst || n > dstBytes) return 0;
  std::memcpy(dst, out.data(), out.size());
  return n;
}

HMODULE LoadLibraryA(LPCSTR path) {
  if (!path || !*path) return nullptr;
  // A bare or relative name is taken from the current directory (the program
  // folder), never from the system's library search path.
  std::string p = SlashPath(path);
  if (p[0] != '/') p = "./" + p;
  return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
  if (!path) return FALSE;
  return mkdir(SlashPath(path).c_str(), 0755) == 0 ? TRUE : FALSE;
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR out, int csidl, BOOL create) {
  if (!out || csidl != CSIDL_APPDATA) return FALSE;
  std::string folder;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return FALSE;
    folder = std::string(home) + "/.local/share";
  }
  if (folder.size() >= 260) return FALSE;
  if (create) {
    // Make every missing folder on the way, as the shell does.
    for (size_t i = 1; i <= folder.size(); ++i) {
      if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    }
  }
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return TRUE;
}

BOOL QueryPerformanceCounter(int64_t* counter) {
  if (!counter) return FALSE;
  *counter = MonotonicNs();
  return TRUE;
}

BOOL QueryPerformanceFrequency(int64_t* frequency) {
  if (!frequency) return FALSE;
  *frequency = 1000000000LL;
  return TRUE;
}

DWORD SleepEx(DWORD milliseconds, BOOL) {
  timespec ts{(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}

DWORD timeGetTime() {
  // Milliseconds since the system started, as on Windows (wraps at 2^32).
  timespec ts;
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return (DWORD)((MonotonicNs() - g_startNs) / 1000000LL);
  return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}
