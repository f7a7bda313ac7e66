// Internal to the kit: the texture record the sprites draw with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/gl_internal.h"

class CTexture {
 public:
  uint32_t refs = 1;
  std::string key;  // resolved path, the sharing key
  uint32_t width = 0, height = 0;          // the picture
  uint32_t textureWidth = 0, textureHeight = 0;  // padded to powers of two
  std::vector<uint8_t> pixels;  // textureWidth * textureHeight RGBA, kept for re-uploads
  GLuint name = 0;
  uint32_t generation = 0;  // the context the name belongs to
  int filterApplied = -1;
};

namespace kit {
// Binds the texture (uploading it first when the context has not seen it) with
// the current filter; null binds plain white.
void BindTextureForDraw(CTexture* texture);
}  // namespace kit
