// Fuzzes the LZSS decoder with the input as a compressed file, and the
// encoder with the input as contents that must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/lzss_encoder.h"
#include "files/pack_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a compressed file: decoding must stay inside both buffers. Sizes are
  // capped only to keep the fuzzer's memory small; the decoder itself takes
  // anything below 2 GiB.
  int32_t decoded = Lzss::GetDecodedSize(data, size);
  if (decoded > 0 && decoded <= (1 << 14)) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(decoded)]);
    Lzss::Decode(data, size, out.get(), size_t(decoded));
  }
  if (size >= 4 && std::memcmp(data, "LZSS", 4) == 0 && decoded <= (1 << 14)) {
    uint8_t* buffer = new uint8_t[size];
    std::memcpy(buffer, data, size);
    uint32_t length = uint32_t(size);
    if (PackFileSystem::DecodeIfCompressed(&buffer, &length)) {
      if (int32_t(length) != decoded) std::abort();
    } else if (buffer != nullptr || length != 0) {
      std::abort();
    }
    delete[] buffer;
  }

  // As contents: the encoder's stream decodes to the same bytes.
  if (size > 0) {
    std::vector<uint8_t> packed = files::LzssEncode(data, size);
    std::vector<uint8_t> back(size);
    if (!Lzss::Decode(packed.data(), packed.size(), back.data(), back.size())) std::abort();
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
  }
  return 0;
}
