// The LZSS encoder that makes what Lzss::Decode reads: a 4096-byte ring
// that starts all zero with its first write at 0xFF0, references to absolute
// ring positions, lengths 3 to 18, overlapping copies. Lazy matching over
// hash chains; the same input always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace files {

// The largest input the encoder takes (2 GiB less the ring; readers refuse
// decoded sizes of 2 GiB and more).
constexpr size_t kMaxEncodedSize = 0x7FFFF000u;

// The "LZSS" header (with the decoded size) followed by the stream. An empty
// input, whose decoded size of 0 no reader accepts, and an input larger than
// kMaxEncodedSize give an empty result.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);

}  // namespace files
