// Shared set-up of the battle-screen tests that call the screen's functions
// directly: a fresh roster and empty stage, stand-in sound handles whose
// plays the kit recorder sees, and a scratch save folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "assets/save_folder.h"
#include "assets/font_table.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "battle_core/battle_fixture.h"
#include "input/input.h"
#include "kit/recorder.h"
#include "support/draw_record.h"
#include "support/harness.h"

// Sound handles that no voice owns: playing one only leaves a record.
constexpr LSOUND kFakeSoundBase = 5000;

class ScreenTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (int32_t i = 0; i < kSoundEffectCount; ++i) SoundEffectTable[i] = kFakeSoundBase + i;
    InputMasks = InputMaskWords{0, 0, 0};
    const std::string home = harness::MakeTempFolder("battle-screen");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    CreateSaveFolders();
    // Every sprite slot gets a batch without a picture, so the quads queued
    // into it can be recorded; fonts stay empty (their strings are recorded).
    SpriteTable.assign(kSpriteSlotCount, SpriteSlot{});
    for (int32_t slot = 0; slot < kSpriteSlotCount; ++slot) {
      SpriteTable[slot].sprite = LunaSprite::Create(6000, 1, false);
      slotOf_[SpriteTable[slot].sprite] = slot;
    }
    FontTable.assign(kFontSlotCount, nullptr);
  }
  void TearDown() override {
    if (kit::IsRecording()) kit::StopRecording();
    for (LSOUND& s : SoundEffectTable) s = -1;
    for (SpriteSlot& s : SpriteTable) {
      if (s.sprite != nullptr) LunaSprite::Release(s.sprite);
      s = SpriteSlot{};
    }
    slotOf_.clear();
    InputMasks = InputMaskWords{0, 0, 0};
    BattleTest::TearDown();
  }

  // Runs fn with the given pressed buttons and returns the sound effects it
  // played, by table index.
  template <typename Fn>
  std::vector<int32_t> Press(ButtonMask pressed, Fn fn) {
    InputMasks = InputMaskWords{pressed, 0, static_cast<ButtonMask>(~pressed)};
    kit::StartRecording();
    fn();
    std::vector<int32_t> sounds;
    for (const kit::RecordedCall& c : kit::StopRecording()) {
      if (c.op == "LunaSound::Play") sounds.push_back(c.sound - kFakeSoundBase);
    }
    InputMasks = InputMaskWords{0, 0, 0};
    return sounds;
  }

  // Records what fn queues, one line per quad or string.
  template <typename Fn>
  std::vector<std::string> Record(Fn fn) {
    return harness::RecordDrawing(slotOf_, fn);
  }

  std::map<const void*, int32_t> slotOf_;
};
