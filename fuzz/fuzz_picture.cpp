// Picture readers (PNG, JPEG, TGA) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "kit/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::Image image;
  std::string error;
  if (kit::DecodeImage(data, size, image, error)) {
    // A decoded picture holds exactly its pixels.
    if (image.rgba.size() != (size_t)image.width * image.height * 4) __builtin_trap();
  }
  // Each reader on its own too, whatever the signature says.
  kit::DecodeTga(data, size, image, error);
  return 0;
}
