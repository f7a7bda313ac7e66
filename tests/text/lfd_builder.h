// Builds LFD font images for tests: a header, an index table, sheet names
// and glyph records, each settable on its own so a test can break one thing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/font_sprite.h"

struct LfdBuilder {
  uint8_t fontSize = 20;
  std::vector<std::string> sheets = {"font/sheet0"};
  std::vector<LfdGlyph> glyphs;
  std::vector<uint16_t> index = std::vector<uint16_t>(kLfdIndexCount, kLfdNoGlyph);
  // When set, written instead of the real counts.
  int sheetCountOverride = -1;
  int glyphCountOverride = -1;

  // Gives a character code the next glyph; returns its glyph number.
  uint16_t Add(uint16_t code, uint8_t sheet, uint8_t xOffset, uint16_t left, uint16_t top,
               uint16_t width, uint16_t height) {
    LfdGlyph g{sheet, xOffset, 0, 0, left, top, static_cast<uint16_t>(left + width),
               static_cast<uint16_t>(top + height)};
    glyphs.push_back(g);
    const uint16_t number = static_cast<uint16_t>(glyphs.size() - 1);
    index[CFontSheet::CodeToIndex(code)] = number;
    return number;
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    auto u8 = [&out](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&out](uint32_t v) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (char c : {'L', 'F', 'D', '\0'}) out.push_back(static_cast<uint8_t>(c));
    u8(fontSize);
    u8(sheetCountOverride >= 0 ? sheetCountOverride : static_cast<int>(sheets.size()));
    u16(256);
    u16(256);
    u16(glyphCountOverride >= 0 ? glyphCountOverride : static_cast<int>(glyphs.size()));
    for (uint16_t v : index) u16(v);
    for (const std::string& name : sheets) {
      char field[kLfdSheetNameSize] = {};
      std::memcpy(field, name.data(), std::min<size_t>(name.size(), kLfdSheetNameSize));
      out.insert(out.end(), field, field + kLfdSheetNameSize);
    }
    for (const LfdGlyph& g : glyphs) {
      u8(g.sheet);
      u8(g.xOffset);
      u8(g.advance);
      u8(g.extra);
      u16(g.left);
      u16(g.top);
      u16(g.right);
      u16(g.bottom);
    }
    return out;
  }
};
