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
    char shm[] = "/dev/shm/fuzz_keymap_XXXXXX";
    char tmp[] = "/tmp/fuzz_keymap_XXXXXX";
    const char* dir = mkdtemp(shm);
    if (dir == nullptr) dir = mkdtemp(tmp);
    if (dir == nullptr) std::abort();
    static std::string folder = dir;
    std::atexit([] {
      std::remove((folder + "/KeyMap.ini").c_str());
      rmdir(folder.c_str());
    });
    return folder + "/KeyMap.ini";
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
