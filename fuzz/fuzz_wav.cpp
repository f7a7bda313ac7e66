// The WAV reader and the resampler on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "kit/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::PcmSound pcm;
  std::string error;
  if (kit::DecodeWav(data, size, pcm, error)) {
    if (pcm.channels == 0 || pcm.samples.size() % pcm.channels != 0) __builtin_trap();
    // Keep the resampled length small enough for the fuzzer's memory limit.
    if (pcm.samples.size() < (1u << 20)) kit::ToMixFormat(pcm);
  }
  return 0;
}
