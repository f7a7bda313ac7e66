// Textures: pictures read through the kit's file source, decoded straight into
// the buffers GL takes them from (padded to powers of two there), and shared
// by resolved path. A texture goes to GL at its first draw and keeps no copy
// of its own after that; until then it waits in main memory. One that
// outlives its context is read from its file again when next drawn.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/luna.h"
#include "kit/picture_ahead.h"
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

uint32_t TextureSideLimit() {
  const DeviceState& d = Device();
  return d.maxTextureSize > 0 ? (uint32_t)d.maxTextureSize : kMaxImageSide;
}

// The line that tells why a picture cannot be used.
std::string PictureRefused(const std::string& path, const std::string& why) {
  return "kit: picture " + path + " refused: " + why + "\n";
}

// Reads and decodes the picture at `path` straight into fresh pixels of t,
// rows `width` apart: the padding is added when GL takes the picture, so it
// never takes main memory. The padded size is noted in t even for a picture
// that is refused. On failure `message` holds the line to tell the user. Touches
// nothing but t, so pictures can be decoded on several threads at once.
bool DecodePicture(const std::string& path, uint32_t limit, CTexture* t, std::string& message) {
  std::vector<uint8_t> bytes;
  if (!LoadFileBytes(path, kMaxPictureFileBytes, bytes)) {
    message = "kit: picture cannot be read: " + path + "\n";
    return false;
  }
  bool tooLarge = false;
  PixelTarget target = [&](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
    const uint32_t tw = NextPowerOfTwo(w), th = NextPowerOfTwo(h);
    t->textureWidth = tw;
    t->textureHeight = th;
    if (tw > limit || th > limit) {
      tooLarge = true;
      return nullptr;
    }
    if (!t->pixels.Allocate((size_t)w * h * 4)) return nullptr;
    t->pixels.Prefault((size_t)w * h * 4);
    t->width = w;
    t->height = h;
    stride = (size_t)w * 4;
    return t->pixels.data();
  };
  std::string error;
  if (!DecodeImageTo(bytes.data(), bytes.size(), target, error)) {
    t->pixels.Reset();
    message = PictureRefused(path, tooLarge ? "larger than the GPU allows" : error);
    return false;
  }
  // A colour key (ARGB, 0 = none) makes matching texels transparent.
  if (t->colorKey != 0) {
    for (uint32_t y = 0; y < t->height; ++y) {
      uint8_t* p = t->pixels.data() + (size_t)y * t->width * 4;
      for (uint32_t x = 0; x < t->width; ++x, p += 4) {
        if (((uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]) == t->colorKey)
          p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
  }
  return true;
}

// Reads the texture's picture from its source, saying why on standard error
// when it cannot.
bool ReadPicture(CTexture* t) {
  std::string message;
  if (DecodePicture(t->source, TextureSideLimit(), t, message)) return true;
  std::fputs(message.c_str(), stderr);
  return false;
}

// Pictures decoded ahead, on worker threads, of the textures that will be made
// from them. The workers start them in the order given and stop while
// `window` of them are being decoded or wait decoded to be taken, so the
// memory held ahead stays bounded. The GPU's size limit may not be known yet
// when a worker decodes (the window can come later), so it is checked when the
// picture is taken.
class DecodeAhead {
 public:
  ~DecodeAhead() { Stop(); }

  void Start(const std::vector<std::string>& paths, uint32_t colorKey, size_t threads,
             size_t window) {
    Stop();
    std::lock_guard<std::mutex> hold(lock_);
    std::set<std::string> seen;
    for (const std::string& path : paths) {
      if (!seen.insert(path).second) continue;  // a repeat is shared, never read twice
      items_.emplace_back();
      Item& item = items_.back();
      item.texture = std::make_unique<CTexture>();
      item.texture->source = path;
      item.texture->colorKey = colorKey;
    }
    next_ = held_ = mostHeld_ = 0;
    stopping_ = false;
    window_ = window > 0 ? window : threads;
    // The file images the workers read come from the system and go back to
    // it when freed (a fixed threshold, where it would otherwise grow), so
    // reading on many threads leaves no heap of each thread full of them.
    if (threads > 0) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    for (size_t i = 0; i < threads && i < items_.size(); ++i) {
      workers_.emplace_back([this] { Work(); });
    }
  }

  // Waits for the workers and frees whatever was decoded and not taken.
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    std::lock_guard<std::mutex> hold(lock_);
    items_.clear();
    held_ = 0;
    // What the workers' reads left free in their heaps goes back to the system.
    malloc_trim(0);
  }

  // The decoded picture of `path` with `colorKey`, waiting for it when a
  // worker is on it. False when the path is not (or no longer) ahead: the
  // caller reads it itself. Pictures given before it and never asked for are
  // dropped, since they are asked for in order.
  bool Take(const std::string& path, uint32_t colorKey, std::unique_ptr<CTexture>& texture,
            bool& ok, std::string& message) {
    std::unique_lock<std::mutex> hold(lock_);
    size_t i = 0;
    while (i < items_.size() && (items_[i].state == kGone || items_[i].dropWhenDone ||
                                 items_[i].texture->source != path)) {
      ++i;
    }
    if (i == items_.size() || items_[i].texture->colorKey != colorKey) return false;
    for (size_t j = 0; j <= i; ++j) {
      if (items_[j].state == kWaiting) items_[j].state = kGone;  // read by the caller instead
    }
    wake_.wait(hold, [&] { return items_[i].state != kDecoding; });
    const bool decoded = items_[i].state == kDone;
    for (size_t j = 0; j < i; ++j) Drop(items_[j]);
    if (decoded) {
      texture = std::move(items_[i].texture);
      ok = items_[i].ok;
      message = std::move(items_[i].message);
    }
    Drop(items_[i]);
    wake_.notify_all();
    return decoded;
  }

  // Holds the workers off, once the pictures they are on are done, until
  // Resume: nothing of theirs runs while the caller does.
  void Pause() {
    std::unique_lock<std::mutex> hold(lock_);
    paused_ = true;
    wake_.wait(hold, [&] { return decoding_ == 0; });
  }

  void Resume() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      paused_ = false;
    }
    wake_.notify_all();
  }

  size_t MostHeld() {
    std::lock_guard<std::mutex> hold(lock_);
    return mostHeld_;
  }

 private:
  enum State { kWaiting, kDecoding, kDone, kGone };
  struct Item {
    State state = kWaiting;
    std::unique_ptr<CTexture> texture;
    bool ok = false;
    std::string message;
    bool dropWhenDone = false;
  };

  // Frees an item's picture; one still being decoded is freed by its worker.
  void Drop(Item& item) {
    if (item.state == kDecoding) {
      item.dropWhenDone = true;
      return;
    }
    if (item.state == kDone) --held_;
    if (item.state != kGone) item.texture.reset();
    item.state = kGone;
  }

  void Work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      while (next_ < items_.size() && items_[next_].state != kWaiting) ++next_;
      wake_.wait(hold, [&] {
        while (next_ < items_.size() && items_[next_].state != kWaiting) ++next_;
        return stopping_ || next_ == items_.size() || (held_ < window_ && !paused_);
      });
      if (stopping_ || next_ == items_.size()) return;
      Item& item = items_[next_++];
      item.state = kDecoding;
      ++decoding_;
      mostHeld_ = std::max(mostHeld_, ++held_);
      CTexture* t = item.texture.get();
      hold.unlock();
      std::string message;
      const bool ok = DecodePicture(t->source, kMaxImageSide, t, message);
      hold.lock();
      item.ok = ok;
      item.message = std::move(message);
      item.state = kDone;
      --decoding_;
      if (item.dropWhenDone) Drop(item);
      wake_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Item> items_;
  std::vector<std::thread> workers_;
  size_t next_ = 0;    // the first item no worker has started
  size_t held_ = 0;    // decoding, or decoded and not taken
  size_t window_ = 1;
  size_t mostHeld_ = 0;
  size_t decoding_ = 0;  // pictures a worker is on now
  bool stopping_ = false;
  bool paused_ = false;
};

DecodeAhead& Ahead() {
  static DecodeAhead ahead;
  return ahead;
}

int g_aheadThreads = -1;  // -1: one per core

// Zero texels for the padding, sent a band of rows at a time.
constexpr size_t kZeroBytes = 256 * 1024;

// Makes a rectangle of the bound texture transparent black. A row of the
// widest texture (8192 texels) fits the zero block many times over.
void ClearRect(GlFunctions& gl, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return;
  static const uint8_t* const zeros = static_cast<const uint8_t*>(std::calloc(kZeroBytes, 1));
  if (zeros == nullptr) return;
  const uint32_t rows = std::max<uint32_t>(1, uint32_t(kZeroBytes / (size_t(w) * 4)));
  for (uint32_t done = 0; done < h; done += rows) {
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y + done), GLsizei(w),
                     GLsizei(std::min(rows, h - done)), GL_RGBA, GL_UNSIGNED_BYTE, zeros);
  }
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
                GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (GLsizei)t->width, (GLsizei)t->height, GL_RGBA,
                   GL_UNSIGNED_BYTE, t->pixels.data());
  // The padding right of and below the picture is transparent black, as the
  // filter reads it at the picture's edges.
  ClearRect(gl, t->width, 0, t->textureWidth - t->width, t->height);
  ClearRect(gl, 0, t->height, t->textureWidth, t->textureHeight - t->height);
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

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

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
  std::unique_ptr<CTexture> ahead;
  bool ok = false;
  std::string message;
  CTexture* t = nullptr;
  if (kit::Ahead().Take(path, colorKey, ahead, ok, message)) {
    // Decoded ahead: tell what is wrong with it exactly as a read here would.
    const uint32_t limit = kit::TextureSideLimit();
    if (ahead->textureWidth > limit || ahead->textureHeight > limit) {
      ok = false;
      message = kit::PictureRefused(path, "larger than the GPU allows");
    }
    if (!ok) {
      std::fputs(message.c_str(), stderr);
      return nullptr;
    }
    t = ahead.release();
  } else {
    t = new CTexture;
    t->source = path;
    t->colorKey = colorKey;
    if (!kit::ReadPicture(t)) {
      delete t;
      return nullptr;
    }
  }
  t->key = key;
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

void kit::DecodePicturesAhead(const std::vector<std::string>& paths, uint32_t colorKey,
                              size_t window) {
  const size_t threads = g_aheadThreads >= 0 ? size_t(g_aheadThreads)
                                             : std::max(1u, std::thread::hardware_concurrency());
  Ahead().Start(threads > 0 ? paths : std::vector<std::string>(), colorKey, threads, window);
}

void kit::StopDecodingAhead() { Ahead().Stop(); }

void kit::PauseDecodingAhead() { Ahead().Pause(); }

void kit::ResumeDecodingAhead() { Ahead().Resume(); }

void kit::SetDecodeAheadThreads(int threads) { g_aheadThreads = threads; }

size_t kit::MostPicturesHeldAhead() { return Ahead().MostHeld(); }

uint32_t LunaTexture::GetWidth(LTEXTURE t) { return t ? t->width : 0; }
uint32_t LunaTexture::GetHeight(LTEXTURE t) { return t ? t->height : 0; }
uint32_t LunaTexture::GetTextureWidth(LTEXTURE t) { return t ? t->textureWidth : 0; }
uint32_t LunaTexture::GetTextureHeight(LTEXTURE t) { return t ? t->textureHeight : 0; }
