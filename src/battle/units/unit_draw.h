// Small drawing helpers shared by the unit, field and trap drawing: quads
// from numbered sprite slots and texts in numbered font slots.
#pragma once

#include <cstdint>
#include <string>

#include "kit/luna.h"

constexpr uint32_t kWhite = 0xFFFFFFFF;
// White with the given alpha (its low 8 bits).
constexpr uint32_t WhiteWithAlpha(int32_t alpha) {
  return static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu;
}

// One quad from a sprite slot's batch (nothing for an empty slot).
void DrawSlotQuad(int32_t slot, LunaRect dst, float z, LunaRect src, uint32_t color = kWhite);
// A Shift-JIS text in a font slot (nothing for an empty slot).
void DrawFontText(int32_t font, const char* text, int32_t x, int32_t y, float z,
                  uint32_t color = kWhite);
void DrawFontText(int32_t font, const std::string& text, int32_t x, int32_t y, float z,
                  uint32_t color = kWhite);
// A number as "%d".
void DrawFontNumber(int32_t font, int32_t value, int32_t x, int32_t y, float z,
                    uint32_t color = kWhite);
// A float screen position passed as a text position: truncated toward zero.
int32_t TextPos(float value);
