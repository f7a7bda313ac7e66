// One Ogg Vorbis track read through the data-file lookup, decoded to float
// frames, with the track's loop: playing reaches the loop end (the end of the
// track unless loop points are set) and goes on from the loop start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct OggTrackSource;

class OggTrack {
 public:
  OggTrack();
  ~OggTrack();
  OggTrack(const OggTrack&) = delete;
  OggTrack& operator=(const OggTrack&) = delete;

  // Opens a name such as "BGM/title.ogg" through the registered folders and
  // pack files. False when it is missing or not an Ogg Vorbis stream.
  bool Open(const char* name);
  // Opens a whole file image held in memory.
  bool OpenMemory(std::vector<uint8_t> bytes);

  int Channels() const { return channels_; }
  long SampleRate() const { return rate_; }
  // Length in sample frames.
  uint64_t TotalFrames() const { return total_; }
  // The frame the next Read starts at.
  uint64_t Position() const { return position_; }

  // Sample frames. A start at or past the end, or an end not after the start,
  // is refused (false) and the loop stays as it was; an end past the track is
  // taken as the end of the track.
  bool SetLoopPoints(uint64_t loopStart, uint64_t loopEnd);
  uint64_t LoopStart() const { return loopStart_; }
  uint64_t LoopEnd() const { return loopEnd_; }

  // Decodes up to frames interleaved frames into out, looping as needed.
  // Returns the frames written (fewer only when the stream fails).
  size_t Read(float* out, size_t frames);

 private:
  bool Finish();
  bool SeekTo(uint64_t frame);

  std::unique_ptr<OggTrackSource> source_;
  bool open_ = false;
  int channels_ = 0;
  long rate_ = 0;
  uint64_t total_ = 0;
  uint64_t position_ = 0;
  uint64_t loopStart_ = 0;
  uint64_t loopEnd_ = 0;
};
