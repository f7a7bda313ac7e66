// The battle effects: short-lived signs on the battle map (damage numbers,
// miss labels, trap alerts), held in the battle field's pool and used as a
// ring.
#pragma once

#include <cstdint>

struct BattleField;

// Effect kinds.
enum EffectKind : int32_t {
  EFFECT_FREE = 0,
  EFFECT_DAMAGE = 2,
  EFFECT_MISS = 3,
  EFFECT_TRAP_ALERT = 5,
};

// Records in the pool, and how many of them the ring uses.
constexpr int32_t kEffectPoolSize = 201;
constexpr int32_t kEffectRing = 200;

// One pool entry; every record starts free with every field 0.
struct EffectRecord {
  int32_t kind = 0;     // EffectKind; 0 while free
  uint8_t active = 0;   // 1 while the effect runs
  int32_t frame = 0;    // frames run so far; the first drawn frame is 1
  float speedX = 0.0f;  // pixels per frame
  int32_t alpha = 0;    // 0-255
  float speedY = 0.0f;  // pixels per frame, down positive
  float value = 0.0f;   // the number a damage number shows
  float x = 0.0f;       // map pixels without the three-cell border
  float y = 0.0f;
};

// Fills the battle field's effect list once at start-up.
void CreateEffectPool();
// Starts an effect in the next ring record, replacing whatever runs there.
void SpawnEffect(BattleField& field, float x, float y, int32_t kind, float value, float speedX);
// One frame of one active record: advance, draw, and end when its time is up.
void UpdateAndDrawEffect(EffectRecord& effect);
