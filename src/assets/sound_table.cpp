/*
 * Holds 41 kit sound handles in the same order as their file names and the SoundEffectId enum.
 * LoadSoundEffects fills each handle from "SE/<name>.wav", PlaySe plays one by id, and
 * ApplySeVolume gives all of them the stored SE volume. Handles are -1 until LoadSoundEffects has
 * run, so loading comes before playing or setting volume.
 */
#include "assets/sound_table.h"

#include <string>

#include "save/system_data.h"

LSOUND SoundEffectTable[kSoundEffectCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

const char* const kSoundEffectNames[kSoundEffectCount] = {
    "arrow",      "arrow2",          "arrow3",           "bomb",           "critical",
    "curcor1",    "cursor2",         "cursor3",          "cursor4",        "cursor5",
    "cursor6",    "cursor7",         "cursor8",          "damage",         "dance",
    "dark",       "enemydead",       "exp",              "fieldcursormove", "hammer1",
    "hammer2",    "heal",            "key",              "mainfocus1",     "mainfocus2",
    "mainfocusdecide", "miss",       "page",             "parameterup",    "phasestart_enemy",
    "phasestart_player", "shaki",    "sword1",           "sword2",         "sword3",
    "tachi",      "thunder",         "title_focus",      "title_focusdecide",
    "title_focusdecide2", "focus_cancel",
};

// The id indexes the table in enum order, e.g. SE_SHAKI is 31 and plays the handle loaded from
// "SE/shaki.wav".
void PlaySe(int32_t id) { LunaSound::Play(SoundEffectTable[id], 0); }

void LoadSoundEffects() {
  for (int32_t i = 0; i < kSoundEffectCount; ++i) {
    // The path is built from the name at the same index, e.g. index 3 becomes "SE/bomb.wav".
    const std::string path = std::string("SE/") + kSoundEffectNames[i] + ".wav";
    SoundEffectTable[i] = LunaSound::CreateFromFile(path.c_str(), true, true, true, true);
  }
}

void ApplySeVolume() {
  // The stored volume stays as read; the kit keeps what reaches the mixer
  // within 0..100.
  const float volume = static_cast<float>(SystemData.seVolume);
  // The same volume goes to every handle, so it must be applied again whenever the setting
  // changes.
  for (int32_t i = 0; i < kSoundEffectCount; ++i) {
    LunaSound::SetVolume(SoundEffectTable[i], volume, 0);
  }
}
