// Textures: pictures read through the kit's file source, decoded, padded to
// powers of two and shared by resolved path. The GL upload waits until a
// context exists, so textures also work without a window.
#include <cstdio>
#include <map>

#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/luna.h"
#include "kit/recorder.h"
#include "kit/texture_internal.h"

namespace kit {
namespace {

std::map<std::string, CTexture*>& Live() {
  static std::map<std::string, CTexture*> live;
  return live;
}

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

void BindTextureForDraw(CTexture* t) {
  DeviceState& d = Device();
  auto& gl = d.gl;
  if (!t) {
    gl.BindTexture(GL_TEXTURE_2D, d.whiteTexture);
    return;
  }
  if (t->generation != d.generation || !t->name) {
    t->name = 0;
    gl.GenTextures(1, &t->name);
    gl.BindTexture(GL_TEXTURE_2D, t->name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)t->textureWidth, (GLsizei)t->textureHeight,
                  0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t->generation = d.generation;
    t->filterApplied = -1;
  } else {
    gl.BindTexture(GL_TEXTURE_2D, t->name);
  }
  int filter = d.filter ? 1 : 0;
  if (t->filterApplied != filter) {
    GLint f = filter ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    t->filterApplied = filter;
  }
}

}  // namespace kit

LTEXTURE LunaTexture::CreateFromFile(const char* path, uint32_t format, uint32_t colorKey) {
  if (!path) return nullptr;
  std::string key = kit::ResolveFileName(path);
  if (key.empty()) {
    std::fprintf(stderr, "kit: picture not found: %s\n", path);
    return nullptr;
  }
  auto& live = kit::Live();
  auto found = live.find(key);
  if (found != live.end()) {
    ++found->second->refs;
    kit::RecordCall("LunaTexture::CreateFromFile", found->second);
    return found->second;
  }
  std::vector<uint8_t> bytes;
  if (!kit::LoadFileBytes(path, bytes)) {
    std::fprintf(stderr, "kit: picture cannot be read: %s\n", path);
    return nullptr;
  }
  kit::Image image;
  std::string error;
  if (!kit::DecodeImage(bytes.data(), bytes.size(), image, error)) {
    std::fprintf(stderr, "kit: picture %s refused: %s\n", path, error.c_str());
    return nullptr;
  }
  uint32_t tw = kit::NextPowerOfTwo(image.width), th = kit::NextPowerOfTwo(image.height);
  kit::DeviceState& d = kit::Device();
  uint32_t limit = d.maxTextureSize > 0 ? (uint32_t)d.maxTextureSize : kit::kMaxImageSide;
  if (tw > limit || th > limit) {
    std::fprintf(stderr, "kit: picture %s refused: larger than the GPU allows\n", path);
    return nullptr;
  }
  auto* t = new CTexture;
  t->key = key;
  t->width = image.width;
  t->height = image.height;
  t->textureWidth = tw;
  t->textureHeight = th;
  t->pixels.assign((size_t)tw * th * 4, 0);
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* dst = t->pixels.data() + (size_t)y * tw * 4;
    const uint8_t* src = image.rgba.data() + (size_t)y * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x) {
      uint8_t* p = dst + x * 4;
      p[0] = src[x * 4];
      p[1] = src[x * 4 + 1];
      p[2] = src[x * 4 + 2];
      p[3] = src[x * 4 + 3];
      // A colour key (ARGB, 0 = none) makes matching texels transparent.
      if (colorKey != 0 && ((uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 |
                            p[2]) == colorKey) {
        p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
  }
  live[key] = t;
  kit::RecordCall("LunaTexture::CreateFromFile", t);
  return t;
}

void LunaTexture::AddRef(LTEXTURE t) {
  if (t) ++t->refs;
}

void LunaTexture::Release(LTEXTURE t) {
  if (!t) return;
  kit::RecordCall("LunaTexture::Release", t);
  if (--t->refs != 0) return;
  auto& live = kit::Live();
  auto found = live.find(t->key);
  if (found != live.end() && found->second == t) live.erase(found);
  kit::DeviceState& d = kit::Device();
  if (t->name && t->generation == d.generation && kit::HasContext()) d.gl.DeleteTextures(1, &t->name);
  delete t;
}

uint32_t LunaTexture::GetWidth(LTEXTURE t) { return t ? t->width : 0; }
uint32_t LunaTexture::GetHeight(LTEXTURE t) { return t ? t->height : 0; }
uint32_t LunaTexture::GetTextureWidth(LTEXTURE t) { return t ? t->textureWidth : 0; }
uint32_t LunaTexture::GetTextureHeight(LTEXTURE t) { return t ? t->textureHeight : 0; }
