// Shared set-up of the title tests that drive the screens' functions
// directly: sprite batches without pictures (so queued quads can be told
// apart by slot), sound handles that only record, a scratch save folder and a
// recording of kit calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "input/input.h"
#include "kit/recorder.h"
#include "kit/window.h"
#include "support/harness.h"

namespace titletest {

// Handles that reach no mixer voice: playing them only records the call.
constexpr LSOUND kFakeSoundBase = 5000;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", harness::MakeTempFolder("title-saves").c_str(), 1);
    if (SpriteTable.size() < size_t(kSpriteSlotCount)) {
      SpriteSlotCount = kSpriteSlotCount;
      ResizeSpriteTable();
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int32_t slot = 0; slot < 64; ++slot) {
      if (!SpriteTable[size_t(slot)].sprite) loadSpriteByIndex("img/absent.png", slot, 6000);
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    for (int32_t i = 0; i < kSoundEffectCount; ++i) {
      savedSounds_[i] = SoundEffectTable[i];
      SoundEffectTable[i] = kFakeSoundBase + i;
    }
    DrainMessages();
    InputMasks = InputMaskWords{};
    kit::StartRecording();
  }
  void TearDown() override {
    if (kit::IsRecording()) kit::StopRecording();
    for (int32_t i = 0; i < kSoundEffectCount; ++i) SoundEffectTable[i] = savedSounds_[i];
    InputMasks = InputMaskWords{};
    // The empty batches made for the test go with it.
    for (SpriteSlot& slot : SpriteTable) {
      if (slot.sprite != nullptr && slot.texture == nullptr) {
        LunaSprite::Release(slot.sprite);
        slot.sprite = nullptr;
      }
    }
  }

  // The sound effects played since the last call, as table ids.
  std::vector<int32_t> TakeSounds() {
    std::vector<int32_t> sounds;
    for (const kit::RecordedCall& c : Take()) {
      if (c.op == "LunaSound::Play") sounds.push_back(c.sound - kFakeSoundBase);
    }
    return sounds;
  }
  // Every kit call since the last call.
  std::vector<kit::RecordedCall> Take() {
    std::vector<kit::RecordedCall> calls = kit::StopRecording();
    kit::StartRecording();
    return calls;
  }
  // The quads queued into one sprite slot among the calls.
  static std::vector<kit::RecordedCall> QuadsOf(const std::vector<kit::RecordedCall>& calls,
                                                int32_t slot) {
    std::vector<kit::RecordedCall> quads;
    for (const kit::RecordedCall& c : calls) {
      if ((c.op == "LunaSprite::DrawQuad" || c.op == "LunaSprite::DrawQuadRotated") &&
          c.object == SpriteTable[size_t(slot)].sprite) {
        quads.push_back(c);
      }
    }
    return quads;
  }
  // True when the program was asked to end since the last call.
  static bool ExitRequested() {
    bool exit = false;
    kit::WindowMessage m;
    while (kit::PeekWindowMessage(&m)) exit = exit || m.message == kit::KIT_WM_CLOSE;
    return exit;
  }
  static void DrainMessages() { (void)ExitRequested(); }
  static void Press(ButtonMask keys) { InputMasks.pressed = keys; }

 private:
  LSOUND savedSounds_[kSoundEffectCount] = {};
};

inline void ExpectRect(const LunaRect& r, float x, float y, float w, float h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, h);
}

}  // namespace titletest
