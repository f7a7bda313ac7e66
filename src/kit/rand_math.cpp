// LunaRand (MT19937), the sine table and the runtime's 15-bit generator.
#include <cmath>

#include "kit/luna.h"

namespace {

// The 32-bit generator with 624 words of state: Next tempers one word per call and rebuilds all
// 624 words once they are used up.
class Mt19937 {
 public:
  explicit Mt19937(uint32_t seed) { Seed(seed); }
  // The loop leaves index_ at kN, so the first Next after any reseed twists before it reads.
  void Seed(uint32_t seed) {
    mt_[0] = seed;
    for (index_ = 1; index_ < kN; ++index_) {
      mt_[index_] = 1812433253u * (mt_[index_ - 1] ^ (mt_[index_ - 1] >> 30)) + (uint32_t)index_;
    }
  }
  uint32_t Next() {
    if (index_ >= kN) Twist();
    uint32_t y = mt_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  static constexpr int kN = 624, kM = 397;
  void Twist() {
    for (int i = 0; i < kN; ++i) {
      uint32_t y = (mt_[i] & 0x80000000u) | (mt_[(i + 1) % kN] & 0x7fffffffu);
      uint32_t v = mt_[(i + kM) % kN] ^ (y >> 1);
      if (y & 1) v ^= 0x9908b0dfu;
      mt_[i] = v;
    }
    index_ = 0;
  }
  uint32_t mt_[kN];
  int index_ = kN;
};

Mt19937& Generator() {
  // Every LunaRand call shares this one generator, built on first use with seed 5489 until Seed is
  // called.
  static Mt19937 g(5489u);
  return g;
}

// 65536 entries make one full turn, so one angle unit is 1/65536 of a circle.
struct SineTable {
  float v[65536];
  SineTable() {
    for (int i = 0; i < 65536; ++i) v[i] = (float)std::sin(2.0 * M_PI * i / 65536.0);
  }
};

const SineTable& Sines() {
  static const SineTable t;
  return t;
}

uint32_t g_lcgState = 1;

}  // namespace

void LunaRand::Seed(uint32_t seed) { Generator().Seed(seed); }

uint32_t LunaRand::GetRaw() { return Generator().Next(); }

int32_t LunaRand::GetInt(int32_t min, int32_t max) {
  // For min -2 and max 2 the span is 5, and the result is -2 plus the halved draw mod 5. For the
  // whole int32 range the span 2^32 wraps to 0.
  uint32_t span = (uint32_t)((int64_t)max - (int64_t)min + 1);
  // The draw is taken even when the span is 0, so every call advances the generator by one.
  uint32_t half = Generator().Next() / 2;
  if (span == 0) return min;  // an empty or inverted range gives its lower end
  return (int32_t)((int64_t)min + (int64_t)(half % span));
}

float LunaMath::Sin(int32_t angle) { return Sines().v[(uint32_t)angle & 0xFFFF]; }

// A quarter turn is 16384 units, so cosine reads the sine table 16384 entries further on, wrapping
// past 65535.
float LunaMath::Cos(int32_t angle) { return Sines().v[((uint32_t)angle + 16384u) & 0xFFFF]; }

// Returns bits 16 to 30 of the new state, 0 to 32767; the state starts at 1 until kit_srand sets
// it.
int kit_rand() {
  g_lcgState = g_lcgState * 214013u + 2531011u;
  return (int)((g_lcgState >> 16) & 0x7FFF);
}

void kit_srand(uint32_t seed) { g_lcgState = seed; }
