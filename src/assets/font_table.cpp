/*
 * Keeps the global FontTable of font slots. LoadGameFonts creates the seven game fonts, from fixed
 * file names with .tga sheet pictures, in slots 0 to 6. GameFontSheetPictures lists those same
 * sheets in the same font order so they can be decoded ahead. ReleaseFontTable frees each slot
 * that holds a font.
 */
#include "assets/font_table.h"

#include <cstdio>

#include "files/pack_file_system.h"
#include "text/font_sprite.h"

std::vector<CFontSprite2D*> FontTable;

namespace {
const char* const kFontFiles[kGameFontCount] = {
    "font_white.lfd",   "font_blown.lfd",    "font_black20.lfd", "font_black18.lfd",
    "font_white18.lfd", "font_white22.lfd",  "font_arasuji.lfd",
};
const char* const kFontSheetSuffix = ".tga";
}  // namespace

std::vector<std::string> GameFontSheetPictures() {
  std::vector<std::string> pictures;
  for (const char* file : kFontFiles) {
    for (std::string& picture : CFontSheet::SheetPictureNames(file, kFontSheetSuffix))
      pictures.push_back(std::move(picture));
  }
  return pictures;
}

void ResizeFontTable() { FontTable.resize(kFontSlotCount, nullptr); }

void LoadGameFonts() {
  // Grows the table to all ten slots when it has fewer than seven; entries already present are
  // kept.
  if (FontTable.size() < static_cast<size_t>(kGameFontCount)) FontTable.resize(kFontSlotCount, nullptr);
  for (int32_t i = 0; i < kGameFontCount; ++i) {
    // A font left from an earlier call is released before its slot is replaced.
    if (FontTable[i] != nullptr) LunaFontSprite::Release(FontTable[i]);
    FontTable[i] = LunaFontSprite::Create(kFontFiles[i], kFontSheetSuffix, true, 1024, false, 14);
    std::printf("【loadFontSprite】 FontFileName: %s\n", kFontFiles[i]);
    if (FontTable[i] == nullptr) {
      // When Create fails, this tells a missing file from a damaged one by whether the pack system
      // can load the file at all.
      const bool found = PackFileSystem::Load(kFontFiles[i], nullptr, nullptr);
      std::fprintf(stderr, "font: %s failed to load: %s; its text is not drawn\n", kFontFiles[i],
                   found ? "the file is damaged or one of its sheet pictures is missing"
                         : "the file is not found");
    }
  }
}

void ReleaseFontTable() {
  for (CFontSprite2D*& font : FontTable) {
    if (font != nullptr) {
      LunaFontSprite::Release(font);
      font = nullptr;
    }
    // Prints for every slot, including empty ones.
    std::printf("【releaseFontSprite】\n");
  }
}
