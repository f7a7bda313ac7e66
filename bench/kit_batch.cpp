// How fast quads are queued into a sprite batch (CPU side, no window), with
// memcpy of the same bytes as a reference for the memory traffic.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kit/luna.h"

namespace {

constexpr uint32_t kQuads = 4096;

void BM_DrawQuad(benchmark::State& state) {
  LSPRITE s = LunaSprite::Create(kQuads * 6, 1, false);
  for (auto _ : state) {
    LunaSprite::Begin(s);
    for (uint32_t i = 0; i < kQuads; ++i) {
      float x = (float)(i & 63) * 20.0f, y = (float)(i >> 6) * 11.0f;
      LunaSprite::DrawQuad(s, {x, y, 32, 32}, 32767, {0, 0, 32, 32}, 0xFFFFFFFF, 1);
    }
    benchmark::DoNotOptimize(LunaSprite::GetVertexCount(s));
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
  state.counters["quads/s"] = benchmark::Counter((double)kQuads, benchmark::Counter::kIsIterationInvariantRate);
  LunaSprite::Release(s);
}
BENCHMARK(BM_DrawQuad);

void BM_DrawQuadRotated(benchmark::State& state) {
  LSPRITE s = LunaSprite::Create(kQuads * 6, 1, false);
  for (auto _ : state) {
    LunaSprite::Begin(s);
    for (uint32_t i = 0; i < kQuads; ++i) {
      LunaSprite::DrawQuadRotated(s, {100, 100, 32, 32}, 32767, {0, 0, 32, 32}, 0xFFFFFFFF,
                                  (int32_t)(i * 97), 1, 0, 0);
    }
    benchmark::DoNotOptimize(LunaSprite::GetVertexCount(s));
  }
  state.counters["quads/s"] = benchmark::Counter((double)kQuads, benchmark::Counter::kIsIterationInvariantRate);
  LunaSprite::Release(s);
}
BENCHMARK(BM_DrawQuadRotated);

// The same number of bytes copied (six 24-byte vertices per quad).
void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> from(kQuads * 6 * 24, 1), to(kQuads * 6 * 24);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["quads/s"] = benchmark::Counter((double)kQuads, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyReference);

}  // namespace

BENCHMARK_MAIN();
