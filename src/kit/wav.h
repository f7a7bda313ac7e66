// WAV decoding for sound effects: RIFF/WAVE PCM, 8 or 16 bits, mono or
// stereo, any rate, converted to the mixer's 16-bit stereo at its rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct PcmSound {
  uint32_t rate = 0;
  uint32_t channels = 0;
  uint32_t bits = 0;
  std::vector<int16_t> samples;  // interleaved, as stored (8-bit widened)
};

constexpr uint32_t kMixRate = 44100;
// The largest data chunk accepted (about six minutes of CD-quality stereo).
constexpr uint32_t kMaxWavDataBytes = 64u << 20;
// Largest sound file read: the largest data chunk and room for the others.
constexpr uint64_t kMaxWavFileBytes = kMaxWavDataBytes + (1u << 20);

bool DecodeWav(const uint8_t* data, size_t size, PcmSound& out, std::string& error);
// Linear resampling to kMixRate, two channels interleaved.
std::vector<int16_t> ToMixFormat(const PcmSound& pcm);

}  // namespace kit
