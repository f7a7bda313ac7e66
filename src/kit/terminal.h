// The terminal speaks UTF-8 while the game's own text is Shift-JIS (code
// page 932): what the game prints to standard output and standard error is
// converted on its way out.
#pragma once

#include <cstddef>
#include <string>

namespace kit {

// Shift-JIS -> UTF-8; what cannot be converted becomes U+FFFD.
std::string Cp932ToUtf8(const char* text, size_t length);

// Writes UTF-8 text straight to a file descriptor (1 or 2), after whatever
// the stdio stream of that descriptor still holds.
void WriteTerminalUtf8(int fd, const std::string& utf8);

// While one of these lives, stdout and stderr convert what is printed to
// them from Shift-JIS to UTF-8 (a lead byte at the end of one write waits for
// its second byte). Nested guards are harmless; the last one to go puts the
// original streams back (the converting streams themselves live on, since a
// library may still hold them).
class Utf8Terminal {
 public:
  Utf8Terminal();
  ~Utf8Terminal();
  Utf8Terminal(const Utf8Terminal&) = delete;
  Utf8Terminal& operator=(const Utf8Terminal&) = delete;
};

}  // namespace kit
