/*
 * Thin wrappers over the kit's drawing: one quad from a numbered sprite slot, texts and numbers in
 * a numbered font slot, and a float-to-int conversion for text positions. Font numbers outside
 * FontTable draw nothing.
 */
#include "battle/units/unit_draw.h"

#include <cmath>
#include <cstdio>

#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "text/font_sprite.h"

void DrawSlotQuad(int32_t slot, LunaRect dst, float z, LunaRect src, uint32_t color) {
  LunaSprite::DrawQuad(SlotSprite(slot), dst, z, src, color, 1);
}

void DrawFontText(int32_t font, const char* text, int32_t x, int32_t y, float z,
                  uint32_t color) {
  if (font < 0 || font >= static_cast<int32_t>(FontTable.size())) return;
  LunaFontSprite::DrawString(FontTable[font], text, x, y, z, color);
}

void DrawFontText(int32_t font, const std::string& text, int32_t x, int32_t y, float z,
                  uint32_t color) {
  DrawFontText(font, text.c_str(), x, y, z, color);
}

void DrawFontNumber(int32_t font, int32_t value, int32_t x, int32_t y, float z, uint32_t color) {
  char buffer[16];
  // 16 bytes hold any int32 in %d; the longest, -2147483648, takes 11 characters plus the
  // terminator.
  std::snprintf(buffer, sizeof buffer, "%d", value);
  DrawFontText(font, buffer, x, y, z, color);
}

int32_t TextPos(float value) {
  // Positions far off the screen are clamped so the conversion stays defined.
  if (!(value > -1e9f)) return -1000000000;
  if (value > 1e9f) return 1000000000;
  return static_cast<int32_t>(value);
}
