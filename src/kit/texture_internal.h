// Internal to the kit: the texture record the sprites draw with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/gl_internal.h"

namespace kit {

// Zero-filled pixel memory. Large blocks come straight from the system, so
// pages never written (the padding past a picture) take neither time nor
// resident memory.
class PixelMemory {
 public:
  PixelMemory() = default;
  ~PixelMemory() { Reset(); }
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;
  // Replaces the block with `bytes` zero bytes; false when memory runs out.
  bool Allocate(size_t bytes);
  // Makes the first `bytes` resident ahead of writing them.
  void Prefault(size_t bytes);
  void Reset();
  uint8_t* data() const { return data_; }
  bool empty() const { return data_ == nullptr; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

// A texture's side for a picture's side: GL takes pictures padded to powers
// of two.
uint32_t NextPowerOfTwo(uint32_t v);

}  // namespace kit

class CTexture {
 public:
  uint32_t refs = 1;
  std::string key;     // resolved path, the sharing key
  std::string source;  // the path as asked for, to read the picture again
  uint32_t colorKey = 0;
  uint32_t width = 0, height = 0;          // the picture
  uint32_t textureWidth = 0, textureHeight = 0;  // padded to powers of two
  // width * height RGBA, held only until GL has a copy (padded there). When a
  // context goes, its copies go too: the picture is read again from its file
  // at its next draw.
  kit::PixelMemory pixels;
  GLuint name = 0;
  uint32_t generation = 0;  // the context the name belongs to
  int filterApplied = -1;
};

namespace kit {
// Binds the texture (uploading it first when the context has not seen it) with
// the current filter; null binds plain white.
void BindTextureForDraw(CTexture* texture);
}  // namespace kit
