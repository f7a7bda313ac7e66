// Random numbers and the sine table against outside references.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kit/luna.h"

namespace {

TEST(LunaRandTest, Mt19937MatchesTheReferenceOutputs) {
  // 5489 is the standard mt19937 default seed, and 3499211612 and 4123659995 are its first and
  // 10000th outputs: one draw, 9998 in the loop, then one more.
  LunaRand::Seed(5489);
  EXPECT_EQ(LunaRand::GetRaw(), 3499211612u);
  for (int i = 2; i < 10000; ++i) LunaRand::GetRaw();
  EXPECT_EQ(LunaRand::GetRaw(), 4123659995u);
  // Any other seed follows the standard library's engine.
  LunaRand::Seed(0x12345678u);
  std::mt19937 reference(0x12345678u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(LunaRand::GetRaw(), reference()) << i;
}

TEST(LunaRandTest, GetIntHalvesTheOutputAndTakesTheRemainder) {
  struct Case {
    int32_t min, max;
  };
  const Case cases[] = {{0, 100}, {-5, 5}, {7, 7}, {0, 1}, {-2147483647 - 1, 2147483647}};
  for (const Case& c : cases) {
    LunaRand::Seed(42);
    std::mt19937 reference(42);
    for (int i = 0; i < 200; ++i) {
      // The expected value halves each raw draw, then adds its remainder by the span to min. The
      // span is worked in 64 bits, so {7, 7} gives span 1 and always 7, while the full int32 range
      // gives 2^32, which wraps to 0 in uint32 and expects min.
      uint32_t half = reference() / 2;
      uint32_t span = (uint32_t)((int64_t)c.max - c.min + 1);
      int32_t want = span == 0 ? c.min : (int32_t)((int64_t)c.min + half % span);
      ASSERT_EQ(LunaRand::GetInt(c.min, c.max), want) << c.min << ".." << c.max << " draw " << i;
    }
  }
}

TEST(LcgTest, FifteenBitGeneratorFromStateOne) {
  kit_srand(1);
  // Every value stays below 32768, as a 15-bit generator gives.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(kit_rand(), e);
}

TEST(LunaMathTest, SineTableQuartersAndWrap) {
  struct Case {
    int32_t angle;
    float sin, cos;
  };
  // A full turn is 65536: 16384 is a quarter, 8192 an eighth with both values at √2/2, and
  // negative or multi-turn angles wrap.
  const Case cases[] = {
      {0, 0.0f, 1.0f},        {16384, 1.0f, 0.0f}, {32768, 0.0f, -1.0f}, {49152, -1.0f, 0.0f},
      {65536, 0.0f, 1.0f},    {-16384, -1.0f, 0.0f}, {8192, 0.70710678f, 0.70710678f},
      {65536 * 3 + 16384, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LunaMath::Sin(c.angle), c.sin, 1e-6) << c.angle;
    EXPECT_NEAR(LunaMath::Cos(c.angle), c.cos, 1e-6) << c.angle;
  }
  // Cos(a) is the table entry a quarter turn on.
  for (int32_t a = 0; a < 65536; a += 997) EXPECT_EQ(LunaMath::Cos(a), LunaMath::Sin(a + 16384));
}

}  // namespace
