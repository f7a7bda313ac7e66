// Textures: pictures read through the kit's file source, decoded straight into
// buffers padded to powers of two, and shared by resolved path. A texture goes
// to GL as soon as a context exists and keeps no copy of its own after that;
// made without a context, it waits in main memory until its first draw. One
// that outlives its context is read from its file again when next drawn.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/luna.h"
#include "kit/recorder.h"
#include "kit/texture_internal.h"

namespace kit {
namespace {

// Blocks from this size up are mapped pages, zero until first written.
constexpr size_t kMappedFrom = 64 * 1024;

std::map<std::string, CTexture*>& Live() {
  static std::map<std::string, CTexture*> live;
  return live;
}

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Reads and decodes the texture's picture straight into the top left of fresh
// padded pixels; the padding is never written and stays zero (transparent
// black). Says why on standard error and returns false when it cannot.
bool ReadPicture(CTexture* t) {
  const char* path = t->source.c_str();
  std::vector<uint8_t> bytes;
  if (!LoadFileBytes(path, kMaxPictureFileBytes, bytes)) {
    std::fprintf(stderr, "kit: picture cannot be read: %s\n", path);
    return false;
  }
  DeviceState& d = Device();
  const uint32_t limit = d.maxTextureSize > 0 ? (uint32_t)d.maxTextureSize : kMaxImageSide;
  bool tooLarge = false;
  PixelTarget target = [&](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
    const uint32_t tw = NextPowerOfTwo(w), th = NextPowerOfTwo(h);
    if (tw > limit || th > limit) {
      tooLarge = true;
      return nullptr;
    }
    if (!t->pixels.Allocate((size_t)tw * th * 4)) return nullptr;
    t->pixels.Prefault((size_t)h * tw * 4);
    t->width = w;
    t->height = h;
    t->textureWidth = tw;
    t->textureHeight = th;
    stride = (size_t)tw * 4;
    return t->pixels.data();
  };
  std::string error;
  if (!DecodeImageTo(bytes.data(), bytes.size(), target, error)) {
    t->pixels.Reset();
    std::fprintf(stderr, "kit: picture %s refused: %s\n", path,
                 tooLarge ? "larger than the GPU allows" : error.c_str());
    return false;
  }
  // A colour key (ARGB, 0 = none) makes matching texels transparent.
  if (t->colorKey != 0) {
    for (uint32_t y = 0; y < t->height; ++y) {
      uint8_t* p = t->pixels.data() + (size_t)y * t->textureWidth * 4;
      for (uint32_t x = 0; x < t->width; ++x, p += 4) {
        if (((uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]) == t->colorKey)
          p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
  }
  return true;
}

// Gives the texture's pixels to the current context and drops the copy in
// main memory once GL has taken them. The texture stays bound.
void Upload(CTexture* t) {
  DeviceState& d = Device();
  auto& gl = d.gl;
  // A texture whose context has gone has no pixels left: read them again.
  if (t->pixels.empty()) ReadPicture(t);
  // Errors left by earlier calls must not be taken for this upload's.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  t->name = 0;
  gl.GenTextures(1, &t->name);
  gl.BindTexture(GL_TEXTURE_2D, t->name);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)t->textureWidth, (GLsizei)t->textureHeight, 0,
                GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t->generation = d.generation;
  t->filterApplied = -1;
  // A refused upload keeps the pixels, to be tried again at the next draw.
  if (gl.GetError() == GL_NO_ERROR) {
    t->pixels.Reset();
  } else {
    gl.DeleteTextures(1, &t->name);
    t->name = 0;
  }
}

}  // namespace

bool PixelMemory::Allocate(size_t bytes) {
  Reset();
  if (bytes == 0) return false;
  if (bytes >= kMappedFrom) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(p);
    mapped_ = true;
  } else {
    data_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!data_) return false;
    mapped_ = false;
  }
  size_ = bytes;
  return true;
}

void PixelMemory::Prefault(size_t bytes) {
  if (!mapped_ || bytes == 0) return;
  if (bytes > size_) bytes = size_;
  // Mapping memory page by page is costly (under a hypervisor above all), so
  // whole 2 MiB stretches ask for huge pages and the rest is mapped in one
  // call instead of a fault for each page. Where the system cannot, pages
  // fault in as they are written. Padding past the written rows stays unmapped.
  constexpr uintptr_t kHuge = 2u << 20;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data_);
  const uintptr_t end = begin + bytes;
  const uintptr_t hugeBegin = (begin + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t hugeEnd = end & ~(kHuge - 1);
  if (hugeEnd > hugeBegin) {
    madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    if (hugeBegin > begin) madvise(data_, hugeBegin - begin, MADV_POPULATE_WRITE);
    if (end > hugeEnd) madvise(reinterpret_cast<void*>(hugeEnd), end - hugeEnd, MADV_POPULATE_WRITE);
  } else {
    madvise(data_, bytes, MADV_POPULATE_WRITE);
  }
}

void PixelMemory::Reset() {
  if (!data_) return;
  if (mapped_)
    munmap(data_, size_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

void BindTextureForDraw(CTexture* t) {
  DeviceState& d = Device();
  auto& gl = d.gl;
  if (!t) {
    gl.BindTexture(GL_TEXTURE_2D, d.whiteTexture);
    return;
  }
  if (t->generation != d.generation || !t->name)
    Upload(t);
  else
    gl.BindTexture(GL_TEXTURE_2D, t->name);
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
  auto* t = new CTexture;
  t->key = key;
  t->source = path;
  t->colorKey = colorKey;
  if (!kit::ReadPicture(t)) {
    delete t;
    return nullptr;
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
