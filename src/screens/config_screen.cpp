#include "screens/config_screen.h"

ConfigScreen g_ConfigScreen;

// The configuration screen's update and drawing come with the screen itself.
void UpdateConfigScreen() {}
void DrawConfigScreen(ConfigScreen&) {}

float EaseToward(float shown, float target) {
  const float d = target - shown;
  if (d > 70.0f) return shown + 30.0f;
  if (d < -70.0f) return shown - 30.0f;
  if (d > 20.0f) return shown + 4.0f;
  if (d < -20.0f) return shown - 4.0f;
  if (d > 5.0f) return shown + 2.0f;
  if (d < -5.0f) return shown - 2.0f;
  return target;
}

int32_t VolumeInRange(int32_t volume) {
  if (volume < 0) return 0;
  if (volume > 100) return 100;
  return volume;
}

int32_t StepVolume(int32_t volume, bool left, bool right) {
  int32_t v = VolumeInRange(volume);
  if (left && v >= 5) v -= 5;
  if (right && v < 96) v += 5;
  return v;
}
