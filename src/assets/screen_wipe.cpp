/*
 * Runs one global full-screen wipe. StartScreenWipe resets the record, and each DrawScreenWipe
 * call advances it one frame, derives alpha from the frame count and queues white-tinted quads
 * into slot 57's batch at a fixed z. Types 0 and 1 fade a full-screen quad out. Type 7 fades a
 * cover picture in, with a second full-screen quad following ten frames behind.
 */
#include "assets/screen_wipe.h"

#include "assets/sprite_table.h"
#include "kit/luna.h"

ScreenWipeRecord ScreenWipe;

namespace {

constexpr float kWipeZ = 32767.0f;
constexpr LunaRect kFullScreen{0, 0, 1280, 720};
// Past this the picture no longer changes; the count stops so it cannot overflow.
constexpr int32_t kWipeFrameLimit = 100000;

// Takes 64-bit products of the frame count and clamps them into 0..255.
int32_t Clamp255(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v)); }
// Alpha goes in the top byte and white in the colour bytes, e.g. alpha 128 gives 0x80FFFFFF.
uint32_t White(int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu; }

}  // namespace

void StartScreenWipe(int32_t type) {
  ScreenWipe.frame = 0;
  ScreenWipe.x = 0;
  ScreenWipe.y = 0;
  ScreenWipe.alpha = 255;
  ScreenWipe.type = type;
}

void DrawScreenWipe() {
  ScreenWipeRecord& w = ScreenWipe;
  LSPRITE sprite = SlotSprite(kWipeSpriteSlot);
  if (w.type == 7 && w.frame == 0) {
    w.x = 0;
    w.y = 0;
  }
  if (w.frame < kWipeFrameLimit) ++w.frame;
  const int64_t f = w.frame;
  switch (w.type) {
    case 0:
    case 1: {
      // Frame 1 gives 245; from frame 26 on (255 - 260) the quad is fully clear.
      w.alpha = Clamp255(255 - 10 * f);
      const LunaRect src = w.type == 0 ? LunaRect{0, 0, 50, 50} : LunaRect{400, 300, 50, 50};
      LunaSprite::DrawQuad(sprite, kFullScreen, kWipeZ, src, White(w.alpha), 1);
      break;
    }
    case 7: {
      // Reaches 255 at frame 26 (260, clamped). The second quad's 11*(f-10) stays 0 through frame
      // 10 and is opaque from frame 34 (264).
      w.alpha = Clamp255(10 * f);
      LunaSprite::DrawQuad(sprite, LunaRect{w.x, w.y, 1280, 720}, kWipeZ,
                           LunaRect{0, 600, 400, 300}, White(w.alpha), 1);
      LunaSprite::DrawQuad(sprite, kFullScreen, kWipeZ, LunaRect{400, 300, 50, 50},
                           White(Clamp255(11 * (f - 10))), 1);
      break;
    }
    default:
      break;  // no other type is ever started
  }
}
