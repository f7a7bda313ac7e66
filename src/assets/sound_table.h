// The sound-effect table: 41 kit sound handles, -1 while not loaded.
#pragma once

#include <cstdint>

#include "kit/luna.h"

constexpr int32_t kSoundEffectCount = 41;

enum SoundEffectId : int32_t {
  SE_ARROW = 0, SE_ARROW2, SE_ARROW3, SE_BOMB, SE_CRITICAL, SE_CURCOR1, SE_CURSOR2, SE_CURSOR3,
  SE_CURSOR4, SE_CURSOR5, SE_CURSOR6, SE_CURSOR7, SE_CURSOR8, SE_DAMAGE, SE_DANCE, SE_DARK,
  SE_ENEMYDEAD, SE_EXP, SE_FIELDCURSORMOVE, SE_HAMMER1, SE_HAMMER2, SE_HEAL, SE_KEY,
  SE_MAINFOCUS1, SE_MAINFOCUS2, SE_MAINFOCUSDECIDE, SE_MISS, SE_PAGE, SE_PARAMETERUP,
  SE_PHASESTART_ENEMY, SE_PHASESTART_PLAYER, SE_SHAKI, SE_SWORD1, SE_SWORD2, SE_SWORD3,
  SE_TACHI, SE_THUNDER, SE_TITLE_FOCUS, SE_TITLE_FOCUSDECIDE, SE_TITLE_FOCUSDECIDE2,
  SE_FOCUS_CANCEL,
};

extern LSOUND SoundEffectTable[kSoundEffectCount];
// The file base names in table order ("SE/" + name + ".wav").
extern const char* const kSoundEffectNames[kSoundEffectCount];

// Plays a sound effect of the table on layer 0.
void PlaySe(int32_t id);
// Loads the 41 sound effects in table order.
void LoadSoundEffects();
// Gives every sound effect the SE volume of SystemData.
void ApplySeVolume();
