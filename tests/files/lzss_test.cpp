// The LZSS decoder, the failure path of whole-file decoding and the encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/lzss_encoder.h"
#include "files/pack_file_system.h"
#include "files_test_util.h"

namespace {

using files_test::Bytes;

// Lays out the container the decoder reads: the four magic bytes, the decoded size as four
// little-endian bytes, then the stream, so a decoded size of 10 gives bytes 0A 00 00 00 at offsets
// 4 to 7.
std::vector<uint8_t> Container(uint32_t decodedSize, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out(8 + stream.size());
  std::memcpy(out.data(), "LZSS", 4);
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(decodedSize >> (8 * i));
  std::copy(stream.begin(), stream.end(), out.begin() + 8);
  return out;
}

// Decodes into a buffer with guard bytes after it; a write past the decoded
// size shows in the guard.
bool DecodeGuarded(const std::vector<uint8_t>& source, std::vector<uint8_t>* out) {
  // A negative size means the header was refused, and the helper returns false before allocating
  // anything.
  int32_t size = Lzss::GetDecodedSize(source.data(), source.size());
  if (size < 0) return false;
  // Decode is given only the decoded size, while the buffer has 32 extra bytes of 0xEE behind it,
  // so any byte written past that size changes a guard byte.
  std::vector<uint8_t> buffer(size_t(size) + 32, 0xEE);
  bool ok = Lzss::Decode(source.data(), source.size(), buffer.data(), size_t(size));
  // The guard bytes are checked whether or not Decode succeeded, so a failing decode is still
  // caught if it overruns.
  for (size_t i = size_t(size); i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], 0xEE) << "wrote past the decoded size at " << i;
  }
  // Only the decoded bytes are handed back; the guard bytes are dropped.
  out->assign(buffer.begin(), buffer.begin() + size);
  return ok;
}

// Each flag byte is read low bit first: a set bit is a literal byte and a clear bit is a two-byte
// reference whose length is the low nibble of its second byte plus 3. For example 0x03 gives two
// literals and then a reference, and 0xF3 gives length 6, so "two-byte period" ends at 2 + 6 = 8
// bytes.
TEST(LzssDecode, DecodesKnownStreams) {
  struct Case {
    const char* what;
    uint32_t size;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"eight literals", 8, {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, Bytes("ABCDEFGH")},
      {"literal then overlapping reference to it", 10, {0x01, 'A', 0xF0, 0xF6},
       Bytes("AAAAAAAAAA")},
      {"reference to never-written ring positions", 3, {0x00, 0x00, 0x00},
       std::vector<uint8_t>(3, 0)},
      {"18-byte reference (b1 low nibble 0xF)", 18, {0x00, 0x00, 0x0F},
       std::vector<uint8_t>(18, 0)},
      {"two-byte period", 8, {0x03, 'A', 'B', 0xF0, 0xF3}, Bytes("ABABABAB")},
      // The reference starts two slots before the first write (0xFEE): two
      // never-written zeros, then the bytes it is producing itself.
      {"reference straddling the first write", 6, {0x01, 'Q', 0xEE, 0xF2},
       {'Q', 0, 0, 'Q', 0, 0}},
      {"stops mid-reference at the decoded size", 5, {0x01, 'Z', 0xF0, 0xFF},
       Bytes("ZZZZZ")},
      {"trailing stream bytes after the end are ignored", 2, {0x03, 'a', 'b', 'c', 'd'},
       Bytes("ab")},
  };
  // Each stream gets its own decoded size in the header, because the last two cases depend on
  // stopping at that size rather than at the end of the stream.
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(DecodeGuarded(Container(c.size, c.stream), &out)) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(LzssDecode, ReferenceReachesBackAWholeRing) {
  // 4096 literals, then a reference to the ring position being overwritten
  // next (0xFF0): it reads the bytes of 4096 positions before.
  std::vector<uint8_t> stream, expected;
  // Each flag byte 0xFF announces eight literals, so 4096 literals need 512 flag bytes; the values
  // i*7+1 differ between neighbours, so a reference that starts in the wrong place gives different
  // bytes.
  for (int i = 0; i < 4096; ++i) {
    if (i % 8 == 0) stream.push_back(0xFF);
    stream.push_back(uint8_t(i * 7 + 1));
    expected.push_back(uint8_t(i * 7 + 1));
  }
  // Flag 0x00 makes the next item a reference; only one item follows, so the other seven flag bits
  // are never reached.
  stream.push_back(0x00);
  stream.push_back(0xF0);
  stream.push_back(0xF2);  // position 0xFF0, length 5
  // The reference of length 5 (low nibble 2 plus 3) must repeat the first five literals.
  for (int k = 0; k < 5; ++k) expected.push_back(expected[size_t(k)]);
  std::vector<uint8_t> out;
  EXPECT_TRUE(DecodeGuarded(Container(uint32_t(expected.size()), stream), &out));
  EXPECT_EQ(out, expected);
}

TEST(LzssDecode, RefusesStreamsOutsideTheFormat) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;
  } cases[] = {
      {"ends before the decoded size", Container(16, {0xFF, 'A', 'B', 'C'})},
      {"flag byte missing", Container(4, {})},
      {"reference cut in half", Container(16, {0x00, 0xF0})},
      {"decoded size 0", Container(0, {0xFF, 'A'})},
      {"header only 6 bytes", {'L', 'Z', 'S', 'S', 1, 0}},
      {"another magic", {'L', 'Z', 'S', 'X', 1, 0, 0, 0, 0xFF, 'A'}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64, 0xEE);
    int32_t size = Lzss::GetDecodedSize(c.source.data(), c.source.size());
    // When the header is refused or gives size 0, Decode is told it has no room, so a success
    // could only come from accepting the stream.
    size_t room = size > 0 ? size_t(size) : 0;
    EXPECT_FALSE(Lzss::Decode(c.source.data(), c.source.size(), out.data(), room)) << c.what;
  }
  // The destination must be exactly the decoded size.
  std::vector<uint8_t> source = Container(8, {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
  std::vector<uint8_t> out(8);
  // A destination of 7 bytes for a decoded size of 8 is refused, not filled partway.
  EXPECT_FALSE(Lzss::Decode(source.data(), source.size(), out.data(), 7));
  // Seven bytes are shorter than the 8-byte header, so no size can be read.
  EXPECT_EQ(Lzss::GetDecodedSize(source.data(), 7), -1);
  // A correct-looking size behind any magic other than LZSS still gives -1.
  EXPECT_EQ(Lzss::GetDecodedSize("PACK\x08\0\0\0", 8), -1);
}

// DecodeIfCompressed on new[] buffers.
struct DecodeResult {
  // The return value of DecodeIfCompressed.
  bool ok;
  // The bytes left in the buffer after the call, empty when the buffer came back null.
  std::vector<uint8_t> bytes;
  // True when the call left the buffer pointer null.
  bool bufferNull;
};

// The buffer is made with new[] as pack loads make it, and empty input still gets one byte so
// there is a real pointer to pass and to delete[].
DecodeResult RunDecodeIfCompressed(const std::vector<uint8_t>& input) {
  uint8_t* buffer = new uint8_t[input.size() ? input.size() : 1];
  if (!input.empty()) std::memcpy(buffer, input.data(), input.size());
  uint32_t size = uint32_t(input.size());
  DecodeResult r;
  // DecodeIfCompressed may swap in a new buffer and size; the cases expect a null buffer on every
  // failure.
  r.ok = PackFileSystem::DecodeIfCompressed(&buffer, &size);
  r.bufferNull = buffer == nullptr;
  if (buffer) r.bytes.assign(buffer, buffer + size);
  // A null buffer is accepted only with a size of 0.
  EXPECT_TRUE(buffer != nullptr || size == 0);
  // Whatever buffer comes back, original or replacement, is released with delete[].
  delete[] buffer;
  return r;
}

// Input shorter than four bytes, or not starting with the magic, is passed through as raw; magic
// with a header shorter than 8 bytes, a decoded size of 0 or of 2 GiB and above, or a stream that
// ends before the decoded size all fail.
TEST(DecodeIfCompressed, DecodesOnlyLzssAndFailsCleanly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    bool ok;
    std::vector<uint8_t> expected;  // empty with a null buffer on failure
  } cases[] = {
      {"raw bytes stay", Bytes("PNG data"), true, Bytes("PNG data")},
      {"three bytes are raw", Bytes("LZS"), true, Bytes("LZS")},
      {"empty file is raw", {}, true, {}},
      {"compressed is decoded", Container(3, {0x07, 'x', 'y', 'z'}), true, Bytes("xyz")},
      {"magic with a cut header fails", Bytes("LZSS\x03"), false, {}},
      {"decoded size 0 fails", Container(0, {0xFF, 'A'}), false, {}},
      {"decoded size of 2 GiB fails", Container(0x80000000u, {0xFF, 'A'}), false, {}},
      {"decoded size of 4 GiB - 1 fails", Container(0xFFFFFFFFu, {0xFF, 'A'}), false, {}},
      {"early end fails", Container(9, {0xFF, 'A'}), false, {}},
      {"2 GiB - 1 from a two-byte stream fails", Container(0x7FFFFFFFu, {0xFF, 'A'}), false, {}},
  };
  for (const Case& c : cases) {
    DecodeResult r = RunDecodeIfCompressed(c.input);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    // The buffer must come back null on failure and non-null on success.
    EXPECT_EQ(r.bufferNull, !c.ok) << c.what;
    EXPECT_EQ(r.bytes, c.expected) << c.what;
  }
}

TEST(LzssEncode, RoundTripsRandomAndRepetitiveContents) {
  // Sizes sit around 18, the longest reference, and 4096, the ring size (4113 is 4096 + 17), with
  // larger ones to cross many ring wraps.
  const size_t sizes[] = {1, 2, 3, 17, 18, 19, 4095, 4096, 4097, 4113, 65539, 1 << 20};
  for (size_t size : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      // Kind 0 is random bytes, kind 1 is repeated words and kind 2 is all zeros.
      std::vector<uint8_t> data = kind == 0   ? files_test::RandomBytes(size, uint32_t(size))
                                  : kind == 1 ? files_test::RepetitiveBytes(size, uint32_t(size))
                                              : std::vector<uint8_t>(size, 0);
      std::vector<uint8_t> packed = files::LzssEncode(data.data(), data.size());
      std::vector<uint8_t> out;
      ASSERT_TRUE(DecodeGuarded(packed, &out)) << size << " kind " << kind;
      ASSERT_EQ(out, data) << size << " kind " << kind;
      // Repeated words and zeros must pack to under a third of their size once there are at least
      // 4096 bytes.
      if (kind > 0 && size >= 4096) {
        EXPECT_LT(packed.size(), data.size() / 3) << "repeats should compress, " << size;
      }
      if (kind == 0) {
        // Random data may grow only by the 8-byte header and one flag byte per 8 literals, so 17
        // bytes may pack to at most 8 + 17 + 3 = 28.
        EXPECT_LE(packed.size(), 8 + size + (size + 7) / 8);
      }
    }
  }
}

TEST(LzssEncode, IsDeterministicAndUsesTheZeroRing) {
  // Two encodings of the same 200000 bytes must match byte for byte.
  std::vector<uint8_t> data = files_test::RepetitiveBytes(200000, 7);
  EXPECT_EQ(files::LzssEncode(data.data(), data.size()),
            files::LzssEncode(data.data(), data.size()));
  // 18 zeros at the start are one reference into the never-written ring:
  // header, flag byte and two bytes.
  std::vector<uint8_t> zeros(18, 0);
  // The 11 bytes are the 8-byte header, one flag byte and one two-byte reference of length 18.
  EXPECT_EQ(files::LzssEncode(zeros.data(), zeros.size()).size(), 8u + 1 + 2);
  // Empty input gives an empty vector, with no header at all.
  EXPECT_TRUE(files::LzssEncode(nullptr, 0).empty());
}

}  // namespace
