// The configuration screen: title mode 2 (and scene 1 on its own). Five
// items: the music, sound-effect and voice volumes (steps of 5 within 0..100),
// the entry to the key configuration and the way back to the title menu.
// Volume changes act at once; they reach the disk with the global save at exit.
#pragma once

#include <cstdint>

struct ConfigScreen {
  int32_t cursor = 0;      // selected item, 0 to 4
  float barY = 0.0f;       // drawn y of the horizontal cursor bar, easing toward the item
  int32_t panelAlpha = 0;  // the panel's alpha, 120 to 255 once it has faded in
};

extern ConfigScreen g_ConfigScreen;

// Items of the screen.
enum ConfigItem : int32_t {
  CONFIG_BGM_VOLUME = 0,
  CONFIG_SE_VOLUME = 1,
  CONFIG_VOICE_VOLUME = 2,
  CONFIG_KEY_CONFIG = 3,
  CONFIG_BACK = 4,
  CONFIG_ITEM_COUNT = 5,
};

void UpdateConfigScreen();
void DrawConfigScreen(ConfigScreen& screen);

// One frame of the cursor easing the slot selection and both configuration
// screens share: more than 70 away moves 30, more than 20 moves 4, more than
// 5 moves 2, and within 5 the shown value snaps to the target.
float EaseToward(float shown, float target);

// A volume as it is used: kept within 0..100 whatever the global save held.
int32_t VolumeInRange(int32_t volume);
// One left (-5) or right (+5) step of a volume: left only from 5 up, right
// only below 96, so the result stays within 0..100; a volume outside that
// range (from a hand-edited global save) is first brought into it.
int32_t StepVolume(int32_t volume, bool left, bool right);
