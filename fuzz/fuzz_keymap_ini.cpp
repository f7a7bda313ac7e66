// Writes the input as "KeyMap.ini" (in shared memory, to keep runs fast) and
// reads it through the key-map reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/key_map.h"

namespace {

const std::string& TempPath() {
  static const std::string path = [] {
    char pattern[] = "/dev/shm/fuzz_keymap_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) std::abort();
    return std::string(dir) + "/KeyMap.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  KeyMap = KeyMapRecord{};
  LoadKeyMapFrom(path);
  // Whatever the file says, the pad is never chosen when none is connected.
  if (KeyMap.keyboardMode == 0) std::abort();
  if (size > 0) (void)IsKeyboardKeyAssigned(data[0]);
  return 0;
}
