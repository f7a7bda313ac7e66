// The battle camera: soft follow of the map cursor in distance bands, the
// shake after critical hits and the map limits.
#include "battle/scene/battle_camera.h"

#include "battle/field/battle_field.h"
#include "battle/scene/map_cursor.h"
#include "input/input.h"
#include "kit/luna.h"

BattleCamera g_BattleCamera;

namespace {

constexpr float kMaxSpeed = 10.0f;

// One axis of the scroll velocity. d is how far the cursor stands from the
// point of the screen it is kept near; every rule reads v as the rules
// before it left it. The vertical axis jumps straight to full speed when far
// off (snapFar); the horizontal one accelerates.
float SteerVelocity(float v, float d, bool snapFar, bool keysFree) {
  if (d <= -300.0f && v > -kMaxSpeed) v = snapFar ? -kMaxSpeed : v - 5.5f;
  if (d >= 300.0f && v < kMaxSpeed) v = snapFar ? kMaxSpeed : v + 5.5f;
  if (d <= -150.0f && v > -kMaxSpeed) v -= 0.5f;
  if (d >= 150.0f && v < kMaxSpeed) v += 0.5f;
  if (d > -150.0f && d < -70.0f) {
    if (v > -9.0f) v -= 0.4f;
    if (v < -4.0f) v += 0.1f;
  }
  if (d > 70.0f && d <= 150.0f) {
    if (v < 9.0f) v += 0.4f;
    if (v > 4.0f) v -= 0.1f;
  }
  if (d > -70.0f && d < 70.0f) {
    if (v < -2.2f) v += 0.3f;
    if (v > 2.2f) v -= 0.3f;
    if (v < 2.0f) v += 0.2f;
    if (v > -2.0f) v -= 0.2f;
  }
  if (d > -40.0f && d < 40.0f) {
    if (v < 0.0f) v += 0.1f;
    if (v > 0.0f) v -= 0.1f;
    if (v >= -0.2f && v <= 0.2f) v = 0.0f;
  }
  if (keysFree) {
    if (v < 0.0f) v += 0.05f;
    if (v > 0.0f) v -= 0.05f;
  }
  if (v < -kMaxSpeed) v = -kMaxSpeed;
  if (v > kMaxSpeed) v = kMaxSpeed;
  return v;
}

// A 16-bit angle from one draw of the runtime's 15-bit generator.
int32_t ShakeDrawAngle() { return 2 * kit_rand(); }

void Shake(BattleCamera& cam) {
  if (cam.shakeFrames <= 0) return;
  --cam.shakeFrames;
  cam.cameraX += LunaMath::Cos(ShakeDrawAngle()) * cam.shakeAmplitude;
  cam.cameraY += LunaMath::Sin(ShakeDrawAngle()) * cam.shakeAmplitude;
  if (cam.shakeFrames <= 0) return;
  --cam.shakeFrames;
  const float half = 0.5f * cam.shakeAmplitude;
  if (cam.shakeFrames % 2 == 0) {
    cam.shakeAngle = ShakeDrawAngle();
    cam.cameraX += half * LunaMath::Cos(cam.shakeAngle);
    cam.cameraY += half * LunaMath::Sin(cam.shakeAngle);
  } else {
    cam.cameraX -= half * LunaMath::Cos(cam.shakeAngle);
    cam.cameraY -= half * LunaMath::Sin(cam.shakeAngle);
  }
}

// Eases one axis of the cursor's pixel position toward its cell and pushes
// the camera by 10 px when the cursor nears the far or the near edge.
void FollowAxis(float target, float& p, float& c, float farEdge) {
  if (p < target) {
    const float d = target - p;
    if (d >= 60.0f) p += 20.0f;
    else if (d >= 20.0f) p += 10.0f;
    else if (d >= 5.0f) p += 4.0f;
    else p = target;
    if (p - c >= farEdge && d >= 20.0f) c += 10.0f;
  }
  if (p > target) {
    const float d = p - target;
    if (d >= 60.0f) p -= 20.0f;
    else if (d >= 20.0f) p -= 10.0f;
    else if (d >= 5.0f) p -= 4.0f;
    else p = target;
    if (p - c <= 0.0f && c > 0.0f && d >= 20.0f) c -= 10.0f;
  }
}

}  // namespace

void UpdateBattleCamera() {
  BattleCamera& cam = g_BattleCamera;
  const MapCursor& cursor = g_MapCursor;
  const ButtonMask freeKeys = InputMasks.free;
  const float dx = cursor.cursorPixelX - 400.0f - cam.cameraX;
  const float dy = cursor.cursorPixelY - 200.0f - cam.cameraY;
  const auto allFree = [freeKeys](ButtonMask bits) { return (freeKeys & bits) == bits; };
  cam.velocityX = SteerVelocity(cam.velocityX, dx, false, allFree(kButtonLeft | kButtonRight));
  cam.velocityY = SteerVelocity(cam.velocityY, dy, true, allFree(kButtonUp | kButtonDown));
  Shake(cam);
  cam.cameraX += cam.velocityX;
  cam.cameraY += cam.velocityY;
  // The lower limits first, then the upper ones, which win on a map too
  // small to scroll.
  if (cam.cameraX <= 0.0f) cam.cameraX = 0.0f;
  if (cam.cameraY <= 0.0f) cam.cameraY = 0.0f;
  const float maxX = static_cast<float>(60 * MapBounds.maxX - 680);
  const float maxY = static_cast<float>(60 * (MapBounds.maxY - 5));
  if (cam.cameraX >= maxX) cam.cameraX = maxX;
  if (cam.cameraY >= maxY) cam.cameraY = maxY;
}

void UpdateCameraFollow() {
  MapCursor& cursor = g_MapCursor;
  BattleCamera& cam = g_BattleCamera;
  FollowAxis(static_cast<float>(cursor.cursorX * 60), cursor.cursorPixelX, cam.cameraX, 800.0f);
  FollowAxis(static_cast<float>(cursor.cursorY * 60), cursor.cursorPixelY, cam.cameraY, 420.0f);
}
