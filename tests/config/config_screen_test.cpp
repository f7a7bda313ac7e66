// The configuration screen on its own: keys in, volumes, sounds, the title's
// mode and the queued drawing out.
#include <gtest/gtest.h>

#include <vector>

#include "assets/music.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "input/input.h"
#include "kit/input_inject.h"
#include "kit/recorder.h"
#include "save/system_data.h"
#include "screens/config_screen.h"
#include "screens/key_config.h"
#include "screens/title_scene.h"

namespace {

// A music player that only remembers the volumes it was given.
class VolumeRecordingPlayer : public SoundPlayer {
 public:
  bool Play(uint32_t) override { return true; }
  bool Stop(uint32_t) override { return true; }
  bool SetVolume(float volume, uint32_t) override {
    volumes.push_back(volume);
    return true;
  }
  bool FadeVolume(float, float, float, uint32_t) override { return true; }
  bool SetLoopPoints(uint32_t, uint32_t) override { return true; }
  void Release() override {}
  std::vector<float> volumes;
};

constexpr LSOUND kHandleBase = 500;  // sound handles the kit does not know: only recorded

class ConfigScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSystemData();
    g_ConfigScreen = ConfigScreen{};
    g_TitleScene = TitleScene{};
    g_TitleScene.titleMode = TITLE_MODE_CONFIG;
    g_TitleScene.frameCount = 7;
    for (int i = 0; i < kSoundEffectCount; ++i) SoundEffectTable[i] = kHandleBase + i;
    player_.volumes.clear();
    MusicPlayer = &player_;
    // A batch without a picture in the screen's slot: its quads are recorded.
    SpriteSlotCount = kSpriteSlotCount;
    ResizeSpriteTable();
    if (SpriteTable[12].sprite == nullptr) SpriteTable[12].sprite = LunaSprite::Create(600, 1, false);
    UpdateInputMasks(0);
    UpdateInputMasks(0);
  }
  void TearDown() override {
    MusicPlayer = nullptr;
    for (LSOUND& s : SoundEffectTable) s = -1;
    if (kit::IsRecording()) kit::StopRecording();
    if (SpriteTable.size() > 12 && SpriteTable[12].sprite != nullptr && SpriteTable[12].texture == nullptr) {
      LunaSprite::Release(SpriteTable[12].sprite);
      SpriteTable[12].sprite = nullptr;
    }
  }
  // One frame with the given keys newly pressed; returns the kit calls made.
  std::vector<kit::RecordedCall> Press(ButtonMask keys) {
    UpdateInputMasks(0);
    UpdateInputMasks(keys);
    kit::StartRecording();
    UpdateConfigScreen();
    return kit::StopRecording();
  }
  VolumeRecordingPlayer player_;
};

std::vector<LSOUND> Played(const std::vector<kit::RecordedCall>& calls) {
  std::vector<LSOUND> played;
  for (const auto& c : calls)
    if (c.op == "LunaSound::Play") played.push_back(c.sound - kHandleBase);
  return played;
}

TEST_F(ConfigScreenTest, VolumeKeysFollowTheStepRules) {
  struct Case {
    const char* what;
    int32_t item;
    int32_t before;
    ButtonMask keys;
    int32_t after;
  };
  const Case cases[] = {
      {"right from 95 reaches 100", CONFIG_BGM_VOLUME, 95, kButtonRight, 100},
      {"right at 100 stays", CONFIG_BGM_VOLUME, 100, kButtonRight, 100},
      {"left at 0 stays", CONFIG_BGM_VOLUME, 0, kButtonLeft, 0},
      {"left from 5", CONFIG_BGM_VOLUME, 5, kButtonLeft, 0},
      {"left keeps a remainder", CONFIG_SE_VOLUME, 33, kButtonLeft, 28},
      {"right below 96 adds", CONFIG_SE_VOLUME, 93, kButtonRight, 98},
      {"right at 96 stays", CONFIG_SE_VOLUME, 96, kButtonRight, 96},
      {"left at 4 stays", CONFIG_VOICE_VOLUME, 4, kButtonLeft, 4},
      {"left and right together", CONFIG_VOICE_VOLUME, 50, kButtonLeft | kButtonRight, 50},
      // Each key is heard on its own: the test sound plays twice.
      {"left and right on the effects", CONFIG_SE_VOLUME, 50, kButtonLeft | kButtonRight, 50},
      {"left and right on the music", CONFIG_BGM_VOLUME, 100, kButtonLeft | kButtonRight, 100},
      // A global save edited by hand: the step starts from the range's edge.
      {"250 stepped down", CONFIG_BGM_VOLUME, 250, kButtonLeft, 95},
      {"250 stepped up", CONFIG_SE_VOLUME, 250, kButtonRight, 100},
      {"negative stepped up", CONFIG_VOICE_VOLUME, -20, kButtonRight, 5},
      {"negative stepped down", CONFIG_BGM_VOLUME, -20, kButtonLeft, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    int32_t* volumes[3] = {&SystemData.bgmVolume, &SystemData.seVolume, &SystemData.voiceVolume};
    *volumes[c.item] = c.before;
    g_ConfigScreen.cursor = c.item;
    const auto calls = Press(c.keys);
    EXPECT_EQ(*volumes[c.item], c.after);
    for (int other = 0; other < 3; ++other) {
      if (other != c.item) {
        EXPECT_EQ(*volumes[other], 30);
      }
    }

    const size_t keys = ((c.keys & kButtonLeft) != 0) + ((c.keys & kButtonRight) != 0);
    // The music player hears of every music key, changed or not, as a fraction.
    if (c.item == CONFIG_BGM_VOLUME) {
      ASSERT_EQ(player_.volumes.size(), keys);
      EXPECT_FLOAT_EQ(player_.volumes.back(), c.after / 100.0f);
    } else {
      EXPECT_TRUE(player_.volumes.empty());
    }
    // The effect volume goes to the cursor and test sounds, and the test
    // sound plays, after each key.
    std::vector<LSOUND> volumeSet;
    float lastVolume = -1.0f;
    for (const auto& call : calls) {
      if (call.op != "LunaSound::SetVolume") continue;
      volumeSet.push_back(call.sound - kHandleBase);
      if (keys == 1) {
        EXPECT_FLOAT_EQ(call.value, static_cast<float>(c.after));
      }
      lastVolume = call.value;
    }
    if (c.item == CONFIG_SE_VOLUME) {
      std::vector<LSOUND> eachKey, played;
      for (size_t k = 0; k < keys; ++k) {
        eachKey.insert(eachKey.end(), {SE_ARROW, SE_TITLE_FOCUS});
        played.push_back(SE_ARROW);
      }
      EXPECT_EQ(volumeSet, eachKey);
      EXPECT_FLOAT_EQ(lastVolume, static_cast<float>(c.after));
      EXPECT_EQ(Played(calls), played);
    } else {
      EXPECT_TRUE(volumeSet.empty());
      EXPECT_TRUE(Played(calls).empty());
    }
    EXPECT_EQ(g_TitleScene.titleMode, TITLE_MODE_CONFIG);
  }
}

TEST_F(ConfigScreenTest, CursorKeysAndLeaving) {
  struct Case {
    const char* what;
    int32_t cursor;
    ButtonMask keys;
    int32_t cursorAfter;
    int32_t bgmAfter;
    int32_t modeAfter;
    std::vector<LSOUND> played;
  };
  const Case cases[] = {
      {"down", 1, kButtonDown, 2, 30, TITLE_MODE_CONFIG, {SE_TITLE_FOCUS}},
      {"up and down together", 2, kButtonDown | kButtonUp, 2, 30, TITLE_MODE_CONFIG,
       {SE_TITLE_FOCUS, SE_TITLE_FOCUS}},
      // Down from the last item wraps and the music key acts at once.
      {"down wraps, right acts", 4, kButtonDown | kButtonRight, 0, 35, TITLE_MODE_CONFIG, {SE_TITLE_FOCUS}},
      // Up from the first item wraps to the last and nothing else happens.
      {"up wraps, right ignored", 0, kButtonUp | kButtonRight, 4, 30, TITLE_MODE_CONFIG, {SE_TITLE_FOCUS}},
      {"decide on the key configuration", 3, kButtonDecide, 3, 30, TITLE_MODE_KEY_CONFIG, {}},
      {"decide on back", 4, kButtonDecide, 4, 30, TITLE_MODE_MENU, {SE_FOCUS_CANCEL}},
      {"decide on a volume does nothing", 0, kButtonDecide, 0, 30, TITLE_MODE_CONFIG, {}},
      {"cancel on any item", 1, kButtonCancel, 1, 30, TITLE_MODE_MENU, {SE_FOCUS_CANCEL}},
      // Cancel wins over the key configuration's decide in the same frame.
      {"cancel with decide on item 3", 3, kButtonCancel | kButtonDecide, 3, 30, TITLE_MODE_MENU,
       {SE_FOCUS_CANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KeyConfigManager.menuCursor = 2;
    g_ConfigScreen.cursor = c.cursor;
    const auto calls = Press(c.keys);
    EXPECT_EQ(g_ConfigScreen.cursor, c.cursorAfter);
    EXPECT_EQ(SystemData.bgmVolume, c.bgmAfter);
    EXPECT_EQ(g_TitleScene.titleMode, c.modeAfter);
    EXPECT_EQ(Played(calls), c.played);
    const bool left = c.modeAfter != TITLE_MODE_CONFIG;
    EXPECT_EQ(g_TitleScene.frameCount, left ? 0 : 7);
    if (c.modeAfter == TITLE_MODE_KEY_CONFIG) {
      EXPECT_EQ(KeyConfigManager.menuCursor, 0);
    }
    // Leaving for the menu gives every sound effect the effect volume.
    int volumeCalls = 0;
    for (const auto& call : calls) volumeCalls += call.op == "LunaSound::SetVolume";
    EXPECT_EQ(volumeCalls, c.modeAfter == TITLE_MODE_MENU ? kSoundEffectCount : 0);
  }
}

// The quads of slot 12 in the order the screen queued them.
std::vector<kit::RecordedCall> Quads(const std::vector<kit::RecordedCall>& calls) {
  std::vector<kit::RecordedCall> quads;
  for (const auto& c : calls)
    if (c.op == "LunaSprite::DrawQuad") quads.push_back(c);
  return quads;
}

TEST_F(ConfigScreenTest, VolumesAreDrawnAsThreeDigitsWithinTheRange) {
  struct Case {
    int32_t bgm, se, voice;
    int digits[9];
  };
  const Case cases[] = {
      {60, 60, 65, {0, 6, 0, 0, 6, 0, 0, 6, 5}},
      {100, 0, 5, {1, 0, 0, 0, 0, 0, 0, 0, 5}},
      {1000, -7, 250, {1, 0, 0, 0, 0, 0, 1, 0, 0}},  // outside the range: drawn as its edge
  };
  for (const Case& c : cases) {
    SystemData.bgmVolume = c.bgm;
    SystemData.seVolume = c.se;
    SystemData.voiceVolume = c.voice;
    kit::StartRecording();
    DrawConfigScreen(g_ConfigScreen);
    const auto calls = kit::StopRecording();
    // Digit quads are the 23 x 33 pieces from row 308.
    std::vector<kit::RecordedCall> digits;
    for (const auto& q : Quads(calls))
      if (q.src.y == 308 && q.src.h == 33) digits.push_back(q);
    ASSERT_EQ(digits.size(), 9u);
    const float xs[3] = {519, 535, 551};
    const float ys[3] = {138, 214, 290};
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(digits[i].src.x, 856 + 23 * c.digits[i]) << i;
      EXPECT_EQ(digits[i].dst.x, xs[i % 3]);
      EXPECT_EQ(digits[i].dst.y, ys[i / 3]);
    }
  }
}

}  // namespace

namespace {

// Keys pressed on the title and here wait in the kit's key buffer; the key
// configuration reads that buffer, so it must open on an empty one.
TEST_F(ConfigScreenTest, TheKeyConfigurationOpensOnAnEmptyKeyBuffer) {
  kit::InjectKeyEvent(205, true);
  kit::InjectKeyEvent(205, false);
  kit::InjectKeyEvent(1, true);
  g_ConfigScreen.cursor = CONFIG_KEY_CONFIG;
  Press(kButtonDecide);
  ASSERT_EQ(g_TitleScene.titleMode, TITLE_MODE_KEY_CONFIG);
  uint32_t code = 99;
  EXPECT_FALSE(LunaInput::GetBufferedKey(&code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
