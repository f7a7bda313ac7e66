#include "kit/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kit {
namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to report a terminal that cannot be written
    }
    data += n;
    size -= (size_t)n;
  }
}

// Plain data only: the sinks outlive every destructor, since the C++ streams
// may still flush into them while the program exits.
struct Sink {
  int fd;
  char pending;      // a lead byte waiting for its second byte
  bool hasPending;
};

ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
  Sink& sink = *static_cast<Sink*>(cookie);
  std::string text;
  if (sink.hasPending) text += sink.pending;
  text.append(data, size);
  sink.hasPending = false;
  size_t whole = 0;
  while (whole < text.size()) {
    if (!IsLeadByte((unsigned char)text[whole])) {
      ++whole;
    } else if (whole + 1 < text.size()) {
      whole += 2;
    } else {
      break;
    }
  }
  if (whole < text.size()) {
    sink.pending = text[whole];
    sink.hasPending = true;
  }
  const std::string out = Cp932ToUtf8(text.data(), whole);
  WriteAll(sink.fd, out.data(), out.size());
  return (ssize_t)size;
}

// One sink per descriptor, for the life of the process.
Sink g_outSink{1, 0, false};
Sink g_errSink{2, 0, false};

FILE* OpenConverting(Sink& sink, int mode) {
  cookie_io_functions_t io = {};
  io.write = CookieWrite;
  FILE* f = fopencookie(&sink, "w", io);
  if (f) setvbuf(f, nullptr, mode, BUFSIZ);
  return f;
}

// The converting streams are made once and never closed: a library may have
// taken the stdout pointer while they were installed (the C++ streams of a
// library loaded later do), so they stay valid for the whole process.
int g_depth = 0;
FILE* g_convertingOut = nullptr;
FILE* g_convertingErr = nullptr;
FILE* g_savedOut = nullptr;
FILE* g_savedErr = nullptr;

}  // namespace

void WriteTerminalUtf8(int fd, const std::string& utf8) {
  std::fflush(fd == 1 ? stdout : stderr);
  WriteAll(fd, utf8.data(), utf8.size());
}

Utf8Terminal::Utf8Terminal() {
  if (g_depth++ > 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  if (!g_convertingOut) g_convertingOut = OpenConverting(g_outSink, isatty(1) ? _IOLBF : _IOFBF);
  if (!g_convertingErr) g_convertingErr = OpenConverting(g_errSink, _IONBF);
  if (g_convertingOut) {
    g_savedOut = stdout;
    stdout = g_convertingOut;
  }
  if (g_convertingErr) {
    g_savedErr = stderr;
    stderr = g_convertingErr;
  }
}

Utf8Terminal::~Utf8Terminal() {
  if (--g_depth > 0) return;
  if (g_savedOut) {
    std::fflush(stdout);
    stdout = g_savedOut;
    g_savedOut = nullptr;
  }
  if (g_savedErr) {
    std::fflush(stderr);
    stderr = g_savedErr;
    g_savedErr = nullptr;
  }
}

}  // namespace kit
