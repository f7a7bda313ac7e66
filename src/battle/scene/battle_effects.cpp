// The battle effects: spawned by the strikes and the traps, advanced and
// drawn once per drawn frame by the units-and-effects pass.
#include "battle/scene/battle_effects.h"

#include "battle/field/battle_field.h"
#include "battle/scene/battle_camera.h"
#include "battle/units/unit_draw.h"

namespace {

constexpr int32_t kEffectSlot = 37;  // "img/system/main/battle.png"
constexpr float kEffectZ = 32767;
// Map pixels are measured without the map's border of three 60-px cells.
constexpr float kBorder = 180.0f;

// Rise from -4, fall back, and bounce keeping seven tenths of the speed.
void FallWithBounce(EffectRecord& e) {
  e.speedY += 0.2f;
  if (e.speedY >= 4.0f) e.speedY *= -0.7f;
}

void End(EffectRecord& e) {
  e.active = 0;
  e.kind = EFFECT_FREE;
}

// One digit of the strip of ten at the top of the picture.
void DrawDigit(int32_t digit, float x, float y, uint32_t color) {
  DrawSlotQuad(kEffectSlot, {x, y, 19, 28}, kEffectZ,
               {static_cast<float>(725 + 19 * digit), 0, 19, 28}, color);
}

void UpdateDamageNumber(EffectRecord& e) {
  if (e.frame == 1) {
    e.speedY = -4.0f;
    e.alpha = 255;
  }
  int32_t n = static_cast<int32_t>(e.value);
  // The strip holds one row of ten digits and the number has two places:
  // larger damage shows as 99, nothing from past the strip.
  if (n < 0) n = 0;
  if (n > 99) n = 99;
  if (e.frame >= 81) e.alpha -= 10;
  const float sx = e.x + kBorder - g_BattleCamera.cameraX;
  const float sy = e.y + kBorder - g_BattleCamera.cameraY;
  const uint32_t color = WhiteWithAlpha(e.alpha);
  if (n >= 10) DrawDigit(n / 10, sx, sy, color);
  DrawDigit(n % 10, sx + 19.0f, sy, color);
  FallWithBounce(e);
  e.y += e.speedY;
  e.x += e.speedX;
  if (e.frame >= 90) End(e);
}

void UpdateMissLabel(EffectRecord& e) {
  if (e.frame == 1) {
    e.speedY = -4.0f;
    e.alpha = 255;
  } else if (e.frame >= 81) {
    e.alpha -= 10;
  }
  FallWithBounce(e);
  e.y += e.speedY;
  e.x += e.speedX;
  DrawSlotQuad(kEffectSlot,
               {e.x + 172.0f - g_BattleCamera.cameraX, e.y + 165.0f - g_BattleCamera.cameraY, 58, 29},
               kEffectZ, {954, 133, 58, 29}, WhiteWithAlpha(e.alpha));
  if (e.frame >= 90) End(e);
}

void UpdateTrapAlert(EffectRecord& e) {
  if (e.frame <= 6) e.y -= 7.0f;
  DrawSlotQuad(kEffectSlot,
               {e.x + kBorder - g_BattleCamera.cameraX, e.y + kBorder - g_BattleCamera.cameraY, 49, 46},
               kEffectZ, {354, 664, 49, 46}, kWhite);
  if (e.frame >= 60) End(e);
}

}  // namespace

void CreateEffectPool() {
  // The battle field owns the records and frees them when it goes.
  BattleField& field = g_BattleField;
  for (EffectRecord* e : field.effects) delete e;
  field.effects.clear();
  for (int32_t i = 0; i < kEffectPoolSize; ++i) field.effects.push_back(new EffectRecord());
}

void SpawnEffect(BattleField& field, float x, float y, int32_t kind, float value, float speedX) {
  if (field.nextEffect < 0 || field.nextEffect >= kEffectRing) field.nextEffect = 0;
  if (static_cast<size_t>(field.nextEffect) >= field.effects.size()) return;  // no pool yet
  EffectRecord* e = field.effects[static_cast<size_t>(field.nextEffect)];
  if (e != nullptr) {
    e->frame = 0;
    e->alpha = 255;
    e->active = 1;
    e->kind = kind;
    e->x = x;
    e->y = y;
    e->value = value;
    e->speedX = speedX;
  }
  ++field.nextEffect;
  if (field.nextEffect >= kEffectRing) field.nextEffect = 0;
}

void UpdateAndDrawEffect(EffectRecord& effect) {
  ++effect.frame;
  switch (effect.kind) {
    case EFFECT_DAMAGE:
      UpdateDamageNumber(effect);
      break;
    case EFFECT_MISS:
      UpdateMissLabel(effect);
      break;
    case EFFECT_TRAP_ALERT:
      UpdateTrapAlert(effect);
      break;
    default:
      break;
  }
}
