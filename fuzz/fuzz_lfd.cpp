// Feeds arbitrary bytes to the LFD parser and lays out a few strings with
// whatever font it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/font_sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFontSprite2D font;
  if (!font.LoadFromMemory(data, size, nullptr, 14)) return 0;
  // The last bytes double as text, so the fuzzer can steer the layout too.
  char text[65] = {};
  const size_t n = size < 64 ? size : 64;
  std::memcpy(text, data + size - n, n);
  const char* samples[] = {text, "AB\r\n\t\b \x82\xA0\x88\x9F\xFC\x4F\xE0", "\x81"};
  int32_t sum = 0;
  for (int32_t spacing : {0, -300, 7}) {
    font.Begin(spacing);
    for (const char* s : samples) {
      font.LayoutFixedPitch(s, 100, 100, [&sum](const CFontSprite2D::PlacedGlyph& g) {
        sum += g.sheet + static_cast<int32_t>(g.dst.x) + static_cast<int32_t>(g.src.w);
      });
      font.DrawTextFixedPitch(s, -2000000000, 2000000000, 0, 0xFFFFFFFF);
    }
  }
  return sum == 0x7FFFFFFF ? 1 : 0;
}
