/*
 * Turns a RIFF/WAVE byte image into widened PCM samples, then resamples that to the mixer's rate
 * as interleaved stereo. DecodeWav walks the chunks after the 12-byte header, keeps the format
 * chunk's fields and decodes the first data chunk it meets. ToMixFormat works only from the
 * PcmSound it fills.
 */
#include "kit/wav.h"

#include <cstring>

namespace kit {
namespace {

// Little-endian reads; p[3] is widened first so shifting it by 24 cannot reach an int's sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, PcmSound& out, std::string& error) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  size_t pos = 12;
  bool haveFormat = false;
  uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  // Each pass needs a whole 8-byte chunk header; pos never passes size, since every skip is
  // checked against what remains.
  while (size - pos >= 8) {
    const uint8_t* chunk = data + pos;
    uint32_t length = U32(chunk + 4);
    pos += 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > size - pos) {
        error = "format chunk cut short";
        return false;
      }
      tag = U16(data + pos);
      channels = U16(data + pos + 2);
      rate = U32(data + pos + 4);
      blockAlign = U16(data + pos + 12);
      bits = U16(data + pos + 14);
      // The extensible form names PCM by the first two bytes of its sub-format.
      if (tag == 0xFFFE && length >= 26) tag = U16(data + pos + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data before format";
        return false;
      }
      if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
        error = "only 8/16-bit mono/stereo PCM is played";
        return false;
      }
      // The block size must match the format, e.g. 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
      if (rate < 1000 || rate > 384000 || blockAlign != channels * bits / 8) {
        error = "bad sample rate or block size";
        return false;
      }
      if (length > kMaxWavDataBytes) {
        error = "sound too large";
        return false;
      }
      if (length > size - pos) {
        error = "sound data cut short";
        return false;
      }
      // Only whole frames are kept: 10 bytes of 16-bit stereo give 5 samples, trimmed to 4, which
      // is 2 frames.
      size_t count = length / (bits / 8);
      count -= count % channels;
      // At a low rate the mixer's form is many times larger than the data;
      // it too must stay within the limit.
      if ((uint64_t)(count / channels) * kMixRate / rate * 4 > kMaxWavDataBytes) {
        error = "sound too long";
        return false;
      }
      out.rate = rate;
      out.channels = channels;
      out.bits = bits;
      out.samples.resize(count);
      const uint8_t* p = data + pos;
      for (size_t i = 0; i < count; ++i) {
        // 8-bit data is unsigned around 128, so 255 becomes 32512 and 0 becomes -32768; 16-bit
        // words are read as signed.
        out.samples[i] = bits == 8 ? (int16_t)(((int)p[i] - 128) * 256) : (int16_t)U16(p + 2 * i);
      }
      return true;
    }
    // Chunks are padded to even sizes.
    size_t skip = (size_t)length + (length & 1);
    // A chunk running past the end stops the walk, which then reports what was missing.
    if (skip > size - pos) break;
    pos += skip;
  }
  error = haveFormat ? "no sound data" : "no format chunk";
  return false;
}

std::vector<int16_t> ToMixFormat(const PcmSound& pcm) {
  std::vector<int16_t> out;
  if (pcm.channels == 0 || pcm.rate == 0) return out;
  size_t frames = pcm.samples.size() / pcm.channels;
  if (frames == 0) return out;
  // For example, 1000 frames at 22050 Hz give 2000 frames; at least one is always made.
  size_t outFrames = (size_t)((uint64_t)frames * kMixRate / pcm.rate);
  if (outFrames == 0) outFrames = 1;
  out.resize(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    // Position in the source, in 1/65536 frames.
    uint64_t fixed = (uint64_t)i * pcm.rate * 65536 / kMixRate;
    // At 22050 Hz, output frame 1 gives fixed = 32768: a = 0, frac halfway to frame 1.
    size_t a = (size_t)(fixed >> 16);
    uint32_t frac = (uint32_t)(fixed & 0xFFFF);
    // The last source frame pairs with itself.
    size_t b = a + 1 < frames ? a + 1 : a;
    for (int ch = 0; ch < 2; ++ch) {
      // Mono feeds both output channels.
      size_t c = pcm.channels == 2 ? (size_t)ch : 0;
      int32_t sa = pcm.samples[a * pcm.channels + c];
      int32_t sb = pcm.samples[b * pcm.channels + c];
      out[i * 2 + ch] = (int16_t)(sa + (int32_t)(((int64_t)(sb - sa) * frac) >> 16));
    }
  }
  return out;
}

}  // namespace kit
