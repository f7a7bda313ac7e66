/*
 * Runs the configuration menu inside the title scene. UpdateConfigScreen moves the cursor, steps
 * the three volumes and switches g_TitleScene.titleMode to key configuration or back to the menu.
 * DrawConfigScreen draws the panel from the same cursor and SystemData volumes and fades it while
 * key configuration is open. EaseToward, VolumeInRange and StepVolume hold the arithmetic for the
 * moving bar and the volumes.
 */
#include "screens/config_screen.h"

#include "assets/font_table.h"
#include "assets/music.h"
#include "assets/sound_table.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"
#include "save/system_data.h"
#include "screens/key_config.h"
#include "screens/title_scene.h"

ConfigScreen g_ConfigScreen;

namespace {

constexpr int32_t kConfigSprite = 12;
constexpr float kPanelZ = 32797.0f;
constexpr float kItemZ = 32777.0f;
constexpr float kTextZ = 32767.0f;

struct ItemHelp {
  const char* text;
  int32_t x;
};
// The list is indexed by the cursor, so its order must follow the CONFIG_ item values; x is each
// text's own left edge.
const ItemHelp kItemHelp[CONFIG_ITEM_COUNT] = {
    {"音楽の音量を←→キーで変更します", 210},
    {"効果音の音量を←→キーで変更します", 200},
    {"声の音量を←→キーで変更します（まだありません）", 190},
    {"キーボード・ゲームパッドの設定をします", 190},
    {"コンフィグを終了してタイトルに戻ります", 190},
};

void Quad(LunaRect src, LunaRect dst, float z, uint32_t color) { DrawSlotQuad(kConfigSprite, dst, z, src, color); }

// Three digits with leading zeros, hundreds first.
void DrawVolumeDigits(int32_t volume, float y, float z, uint32_t color) {
  const int32_t v = VolumeInRange(volume);
  // Volume 75 gives the digits 0, 7, 5; each digit takes a 23-pixel cell starting at x 856 in the
  // sheet, so 7 is read from x 1017.
  const int32_t digits[3] = {v / 100, v / 10 % 10, v % 10};
  const float x[3] = {519, 535, 551};
  for (int i = 0; i < 3; ++i) {
    Quad({856.0f + 23.0f * digits[i], 308, 23, 33}, {x[i], y, 23, 33}, z, color);
  }
}

}  // namespace

void UpdateConfigScreen() {
  ConfigScreen& s = g_ConfigScreen;
  SystemDataRecord& sys = SystemData;
  const ButtonMask pressed = InputMasks.pressed;

  if (pressed & kButtonDown) {
    ++s.cursor;
    PlaySe(SE_TITLE_FOCUS);
  }
  if (pressed & kButtonUp) {
    --s.cursor;
    PlaySe(SE_TITLE_FOCUS);
  }
  bool volumeKeys = true;
  // Down from the last item wraps to the first; up from the first wraps to back.
  if (s.cursor >= CONFIG_ITEM_COUNT) s.cursor = 0;
  if (s.cursor < 0) {
    s.cursor = CONFIG_BACK;
    volumeKeys = false;  // the wrap to the last item ends the volume keys for this frame
  }

  // Left, then right: each key steps the volume and is heard on its own.
  for (const ButtonMask side : {kButtonLeft, kButtonRight}) {
    if (!volumeKeys || !(pressed & side)) continue;
    const bool left = side == kButtonLeft;
    switch (s.cursor) {
      case CONFIG_BGM_VOLUME:
        // Passing left and !left moves the volume one way only; the music player receives it
        // scaled to 0..1.
        sys.bgmVolume = StepVolume(sys.bgmVolume, left, !left);
        if (MusicPlayer != nullptr) MusicPlayer->SetVolume(static_cast<float>(sys.bgmVolume) / 100.0f, 0);
        break;
      case CONFIG_SE_VOLUME: {
        sys.seVolume = StepVolume(sys.seVolume, left, !left);
        // Only the cursor and the test sound change now; the rest on leaving.
        const float volume = static_cast<float>(sys.seVolume);
        LunaSound::SetVolume(SoundEffectTable[SE_ARROW], volume, 0);
        LunaSound::SetVolume(SoundEffectTable[SE_TITLE_FOCUS], volume, 0);
        PlaySe(SE_ARROW);
        break;
      }
      case CONFIG_VOICE_VOLUME:
        sys.voiceVolume = StepVolume(sys.voiceVolume, left, !left);
        break;
      default:
        break;
    }
  }

  if ((pressed & kButtonDecide) && s.cursor == CONFIG_KEY_CONFIG) {
    g_TitleScene.titleMode = TITLE_MODE_KEY_CONFIG;
    g_TitleScene.frameCount = 0;
    KeyConfigManager.ResetCursor();
    // Keys pressed on the earlier screens wait in the key buffer; the key
    // configuration reads it one event a frame and must not act on them.
    LunaInput::FlushBufferedKeys();
  }
  // Cancel leaves from any item; ApplySeVolume then applies the effects volume to the other
  // sounds.
  if (((pressed & kButtonDecide) && s.cursor == CONFIG_BACK) || (pressed & kButtonCancel)) {
    ApplySeVolume();
    g_TitleScene.titleMode = TITLE_MODE_MENU;
    g_TitleScene.frameCount = 0;
    PlaySe(SE_FOCUS_CANCEL);
  }
}

void DrawConfigScreen(ConfigScreen& s) {
  const int32_t titleMode = g_TitleScene.titleMode;
  if (titleMode == TITLE_MODE_CONFIG) KeyConfigManager.Draw();  // dimmed, behind

  float depthRaise = 0.0f;
  if (titleMode == TITLE_MODE_KEY_CONFIG) {
    // While key configuration is open, the panel fades by 10 a frame down to alpha 120 and sits 30
    // higher in z; otherwise it climbs back to 255.
    s.panelAlpha -= 10;
    if (s.panelAlpha < 120) s.panelAlpha = 120;
    depthRaise = 30.0f;
  } else {
    s.panelAlpha += 10;
    if (s.panelAlpha > 255) s.panelAlpha = 255;
  }
  const uint32_t c = (static_cast<uint32_t>(s.panelAlpha) << 24) | 0xFFFFFFu;
  const float panelZ = kPanelZ + depthRaise;
  const float itemZ = kItemZ + depthRaise;
  const bool active = titleMode == TITLE_MODE_CONFIG;

  Quad({58, 0, 798, 404}, {61, 72, 798, 404}, panelZ, c);
  if (active) {
    Quad({58, 404, 1280, 52}, {0, s.barY, 1280, 52}, panelZ, c);
    Quad({0, 0, 58, 720}, {200, 0, 58, 720}, panelZ, c);
    Quad({1608, 0, 146, 54}, {36, 74, 146, 54}, itemZ, c);
  }
  for (int32_t k = 0; k <= CONFIG_KEY_CONFIG; ++k) {
    const float srcX = s.cursor == k ? 1028.0f : 856.0f;
    // Each item up to key configuration takes a 38-pixel row at 38*k in the sheet and is placed 76
    // pixels apart on screen; the selected item is read from x 1028 instead of 856.
    Quad({srcX, 38.0f * k, 172, 38}, {189, 135.0f + 76.0f * k, 172, 38}, itemZ, c);
  }
  for (int32_t k = 0; k <= CONFIG_VOICE_VOLUME; ++k) {
    Quad({856, 152, 245, 38}, {452, 135.0f + 76.0f * k, 245, 38}, itemZ, c);
  }
  Quad({856, s.cursor == CONFIG_BACK ? 268.0f : 228.0f, 233, 40}, {160, 498, 233, 40}, itemZ, c);

  // Cursor 2 aims at 131+152=283, and back has its own y of 495; barY moves toward the target one
  // EaseToward step each frame.
  const float target = s.cursor == CONFIG_BACK ? 495.0f : 131.0f + 76.0f * static_cast<float>(s.cursor);
  s.barY = EaseToward(s.barY, target);

  const SystemDataRecord& sys = SystemData;
  DrawVolumeDigits(sys.bgmVolume, 138, itemZ, c);
  DrawVolumeDigits(sys.seVolume, 214, itemZ, c);
  DrawVolumeDigits(sys.voiceVolume, 290, itemZ, c);

  if (active && s.cursor >= 0 && s.cursor < CONFIG_ITEM_COUNT) {
    const ItemHelp& h = kItemHelp[s.cursor];
    DrawFontText(FONT_BLACK20, h.text, h.x, 625, kTextZ, kWhite);
  }
}

// Going from 131 to 207 takes one step of 30 to 161, seven steps of 4 to 189, seven steps of 2 to
// 203, and then a snap to 207.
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

// The volume moves in steps of 5 within 0..100 after clamping: 3 cannot go down, 95 goes up to
// 100, 96 stays, and 120 is first clamped to 100.
int32_t StepVolume(int32_t volume, bool left, bool right) {
  int32_t v = VolumeInRange(volume);
  if (left && v >= 5) v -= 5;
  if (right && v < 96) v += 5;
  return v;
}
