// LZSS decoding against zlib's inflate on the same 4 MiB of game-like data
// (half picture-like RGBA rows, half text-like lines), each compressed by its
// own tool. Throughput counts decoded bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "files/lzss_encoder.h"
#include "files/pack_file_system.h"

namespace {

// 2 MiB of 32-bit pixels: flat panels, gradients and a little noise, as in
// the game's interface pictures; then 2 MiB of text lines.
std::vector<uint8_t> MakeInput() {
  // A fixed seed makes the input the same on every run, so the speed and ratio figures can be
  // compared.
  std::mt19937 rng(12345);
  std::vector<uint8_t> out;
  // Reserving the whole 4 MiB up front keeps push_back from reallocating while the input is built.
  out.reserve(4 << 20);
  const int width = 512;
  // Each row is 512 pixels of 4 bytes, or 2048 bytes, so the loop stops after exactly 1024 rows.
  for (int y = 0; out.size() < (2u << 20); ++y) {
    for (int x = 0; x < width; ++x) {
      // Blocks 64 pixels wide and 48 rows tall cycle through four kinds, shifted by one in each
      // band of rows; x = 130, y = 50 gives (2 + 1) % 4 = 3, a textured block.
      int panel = (x / 64 + y / 48) % 4;
      uint8_t r, g, b, a;
      if (panel == 0) {
        r = 0; g = 0; b = 0; a = 0;  // transparent
      } else if (panel == 1) {
        r = 40; g = 60; b = 120; a = 255;  // flat colour
      } else if (panel == 2) {
        r = uint8_t(x); g = uint8_t(y); b = uint8_t(x + y); a = 255;  // gradient
      } else {
        // Adds noise from 0 to 7 to each channel of the textured colour.
        uint8_t n = uint8_t(rng() & 7);
        r = uint8_t(200 + n); g = uint8_t(180 + n); b = uint8_t(150 + n); a = 255;  // textured
      }
      // Bytes go out in B, G, R, A order.
      out.push_back(b); out.push_back(g); out.push_back(r); out.push_back(a);
    }
  }
  // The 14 entries must match the rng() % 14 below.
  static const char* const words[] = {"unit", "trap", "item", "stage", "move", "attack",
                                      "0", "12", "255", "=", ",", "level", "name", "HP"};
  while (out.size() < (4u << 20)) {
    std::string line;
    int count = 3 + int(rng() % 8);
    for (int i = 0; i < count; ++i) {
      line += words[rng() % 14];
      line += ' ';
    }
    line += "\r\n";
    // Truncates the last line so the input is exactly 4 MiB.
    for (char c : line) {
      if (out.size() < (4u << 20)) out.push_back(uint8_t(c));
    }
  }
  return out;
}

// Built once on the first call and shared by all three benchmarks, so each compresses the same
// bytes.
const std::vector<uint8_t>& Input() {
  static const std::vector<uint8_t> input = MakeInput();
  return input;
}

void BM_LzssDecode(benchmark::State& state) {
  const std::vector<uint8_t>& input = Input();
  // Encoding happens outside the timed loop, so only decoding is measured.
  std::vector<uint8_t> packed = files::LzssEncode(input.data(), input.size());
  std::vector<uint8_t> out(input.size());
  for (auto _ : state) {
    bool ok = Lzss::Decode(packed.data(), packed.size(), out.data(), out.size());
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  // Checked once after the loop, against the last pass's output.
  if (out != input) state.SkipWithError("LZSS round trip differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  // Packed size over input size, so lower means smaller output.
  state.counters["ratio"] = double(packed.size()) / double(input.size());
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const std::vector<uint8_t>& input = Input();
  // compressBound is the worst-case size; compress2 lowers packedSize to the bytes it actually
  // wrote.
  std::vector<uint8_t> packed(compressBound(uLong(input.size())));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, input.data(), uLong(input.size()), Z_BEST_COMPRESSION);
  std::vector<uint8_t> out(input.size());
  for (auto _ : state) {
    // uncompress overwrites outSize with the length it produced, so it is reset before every pass.
    uLongf outSize = uLongf(out.size());
    int rc = uncompress(out.data(), &outSize, packed.data(), packedSize);
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
  if (out != input) state.SkipWithError("zlib round trip differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  state.counters["ratio"] = double(packedSize) / double(input.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_LzssEncode(benchmark::State& state) {
  const std::vector<uint8_t>& input = Input();
  for (auto _ : state) {
    // Each pass also pays for allocating the output vector.
    std::vector<uint8_t> packed = files::LzssEncode(input.data(), input.size());
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
