// The font table: ten font slots, of which 0 to 6 hold the game's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFontSprite2D;

constexpr int32_t kFontSlotCount = 10;
constexpr int32_t kGameFontCount = 7;

enum FontSlotId : int32_t {
  FONT_WHITE = 0,     // font_white.lfd
  FONT_BLOWN = 1,     // font_blown.lfd
  FONT_BLACK20 = 2,   // font_black20.lfd
  FONT_BLACK18 = 3,   // font_black18.lfd
  FONT_WHITE18 = 4,   // font_white18.lfd
  FONT_WHITE22 = 5,   // font_white22.lfd
  FONT_ARASUJI = 6,   // font_arasuji.lfd
};

extern std::vector<CFontSprite2D*> FontTable;

// Sizes the table to ten empty slots.
void ResizeFontTable();
// Loads the seven fonts into slots 0 to 6 (null when a font is missing).
void LoadGameFonts();
// The sheet pictures LoadGameFonts will load, in its order.
std::vector<std::string> GameFontSheetPictures();
// Releases every present font and clears its slot (trace line per slot).
void ReleaseFontTable();
