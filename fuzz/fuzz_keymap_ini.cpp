// Writes the input as "KeyMap.ini" and reads it through the key-map reader,
// then writes the result back and checks that it reads the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/key_map.h"

namespace {

std::string TempPath() {
  static std::string path = [] {
    char pattern[] = "/dev/shm/fuzz_keymap_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) std::abort();
    return std::string(dir) + "/KeyMap.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  LoadKeyMapFrom(path);
  const KeyMapRecord first = KeyMap;
  if (!SaveKeyMapTo(path)) std::abort();
  KeyMap = KeyMapRecord{};
  LoadKeyMapFrom(path);
  for (int a = 0; a < ACTION_COUNT; ++a) {
    if (KeyMap.keys[a] != first.keys[a]) std::abort();
    if (a >= ACTION_DECIDE && KeyMap.padButtons[a] != first.padButtons[a]) std::abort();
  }
  if (KeyMap.padIndex != first.padIndex) std::abort();
  if (size > 0) (void)IsKeyboardKeyAssigned(data[0]);
  return 0;
}
