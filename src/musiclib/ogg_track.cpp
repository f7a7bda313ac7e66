#include "musiclib/ogg_track.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "files/pack_file_system.h"

// Where the compressed bytes come from: a streaming open of a stored file or
// pack entry, or a memory image (used for LZSS-packed files).
struct OggTrackSource {
  OggVorbis_File vf{};
  bool vfOpen = false;
  PackFileHandle* handle = nullptr;
  std::vector<uint8_t> memory;
  size_t memoryPos = 0;

  ~OggTrackSource() {
    if (vfOpen) ov_clear(&vf);
    if (handle != nullptr) PackFileSystem::Close(handle);
  }
};

namespace {

size_t HandleRead(void* ptr, size_t size, size_t count, void* data) {
  auto* s = static_cast<OggTrackSource*>(data);
  if (size == 0 || count == 0) return 0;
  const size_t bytes = size * count;
  const uint32_t want = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(bytes);
  return PackFileSystem::Read(s->handle, want, ptr) / size;
}

int HandleSeek(void* data, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggTrackSource*>(data);
  const uint32_t size = PackFileSystem::GetSize(s->handle);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(s->handle->position - s->handle->base);
  if (whence == SEEK_END) base = size;
  const int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  return PackFileSystem::Seek(s->handle, static_cast<uint32_t>(target), 1) ? 0 : -1;
}

long HandleTell(void* data) {
  auto* s = static_cast<OggTrackSource*>(data);
  return static_cast<long>(s->handle->position - s->handle->base);
}

size_t MemoryRead(void* ptr, size_t size, size_t count, void* data) {
  auto* s = static_cast<OggTrackSource*>(data);
  if (size == 0) return 0;
  const size_t left = s->memory.size() - s->memoryPos;
  size_t n = count;
  if (n > left / size) n = left / size;
  if (n == 0) return 0;  // an empty track has no bytes to copy from
  std::memcpy(ptr, s->memory.data() + s->memoryPos, n * size);
  s->memoryPos += n * size;
  return n;
}

int MemorySeek(void* data, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggTrackSource*>(data);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(s->memoryPos);
  if (whence == SEEK_END) base = static_cast<int64_t>(s->memory.size());
  const int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(s->memory.size())) return -1;
  s->memoryPos = static_cast<size_t>(target);
  return 0;
}

long MemoryTell(void* data) { return static_cast<long>(static_cast<OggTrackSource*>(data)->memoryPos); }

int NoClose(void*) { return 0; }  // the source closes itself

}  // namespace

OggTrack::OggTrack() = default;
OggTrack::~OggTrack() = default;

bool OggTrack::Open(const char* name) {
  source_.reset();
  open_ = false;
  if (name == nullptr) return false;
  PackFileHandle* handle = PackFileSystem::Open(name, true);
  if (handle == nullptr) return false;
  // A compressed entry is decoded whole; a stored one is streamed.
  char magic[4] = {};
  const bool compressed = PackFileSystem::Read(handle, 4, magic) == 4 &&
                          std::memcmp(magic, "LZSS", 4) == 0;
  if (compressed) {
    PackFileSystem::Close(handle);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!PackFileSystem::Load(name, &buffer, &size) || buffer == nullptr) return false;
    std::vector<uint8_t> bytes(buffer, buffer + size);
    delete[] buffer;
    return OpenMemory(std::move(bytes));
  }
  if (!PackFileSystem::Seek(handle, 0, 1)) {
    PackFileSystem::Close(handle);
    return false;
  }
  source_.reset(new OggTrackSource);
  source_->handle = handle;
  const ov_callbacks callbacks = {HandleRead, HandleSeek, NoClose, HandleTell};
  if (ov_open_callbacks(source_.get(), &source_->vf, nullptr, 0, callbacks) != 0) {
    source_.reset();
    return false;
  }
  source_->vfOpen = true;
  return Finish();
}

bool OggTrack::OpenMemory(std::vector<uint8_t> bytes) {
  source_.reset(new OggTrackSource);
  open_ = false;
  source_->memory = std::move(bytes);
  const ov_callbacks callbacks = {MemoryRead, MemorySeek, NoClose, MemoryTell};
  if (ov_open_callbacks(source_.get(), &source_->vf, nullptr, 0, callbacks) != 0) {
    source_.reset();
    return false;
  }
  source_->vfOpen = true;
  return Finish();
}

bool OggTrack::Finish() {
  vorbis_info* info = ov_info(&source_->vf, -1);
  const ogg_int64_t total = ov_pcm_total(&source_->vf, -1);
  // Below 1000 Hz, resampling to the output would turn every decoded frame
  // into dozens or thousands of output frames at once.
  if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1000 ||
      total <= 0 || ov_seekable(&source_->vf) == 0) {
    source_.reset();
    return false;
  }
  // Frames are read with the first link's channel count, so every link of a
  // chained stream must have it too.
  for (long link = 1; link < ov_streams(&source_->vf); ++link) {
    const vorbis_info* other = ov_info(&source_->vf, link);
    if (other == nullptr || other->channels != info->channels) {
      source_.reset();
      return false;
    }
  }
  channels_ = info->channels;
  rate_ = info->rate;
  total_ = static_cast<uint64_t>(total);
  position_ = 0;
  loopStart_ = 0;
  loopEnd_ = total_;
  open_ = true;
  return true;
}

bool OggTrack::SetLoopPoints(uint64_t loopStart, uint64_t loopEnd) {
  if (!open_) return false;
  if (loopEnd > total_) loopEnd = total_;
  if (loopStart >= loopEnd) return false;
  loopStart_ = loopStart;
  loopEnd_ = loopEnd;
  // Already past the new end: go on from the start of the loop.
  if (position_ >= loopEnd_) return SeekTo(loopStart_);
  return true;
}

bool OggTrack::SeekTo(uint64_t frame) {
  if (ov_pcm_seek(&source_->vf, static_cast<ogg_int64_t>(frame)) != 0) return false;
  position_ = frame;
  return true;
}

size_t OggTrack::Read(float* out, size_t frames) {
  if (!open_) return 0;
  size_t done = 0;
  int failures = 0;
  while (done < frames) {
    if (position_ >= loopEnd_) {
      if (!SeekTo(loopStart_)) break;
    }
    uint64_t want = frames - done;
    if (want > loopEnd_ - position_) want = loopEnd_ - position_;
    if (want > 4096) want = 4096;
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&source_->vf, &pcm, static_cast<int>(want), &section);
    if (got == OV_HOLE) continue;  // a gap in the stream: go on with what follows
    if (got <= 0) {
      // The stream ended before the counted length or failed: start the loop
      // again, and give up when that does not help either.
      if (++failures > 2 || !SeekTo(loopStart_)) break;
      continue;
    }
    failures = 0;
    const int channels = channels_;
    for (long i = 0; i < got; ++i) {
      for (int c = 0; c < channels; ++c) out[(done + i) * channels + c] = pcm[c][i];
    }
    done += static_cast<size_t>(got);
    position_ += static_cast<uint64_t>(got);
  }
  return done;
}
