// Bitmap fonts read from LFD files and fixed-pitch Shift-JIS text.
//
// A font is an LFD file (layout below) plus up to 32 sheet pictures. The file
// maps every Shift-JIS code to a glyph; each glyph names its sheet and its
// rectangle there. CFontSprite2D keeps one sprite batch per sheet, so a whole
// frame's text costs one draw call per sheet.
//
// LFD layout, all numbers little-endian:
//   offset 0      4 bytes   "LFD" and a NUL
//          4      u8        font size: pitch of a full-width character and line height
//          5      u8        sheet count S (1..32 in a usable file)
//          6      u16       sheet width   (kept, not used for drawing)
//          8      u16       sheet height  (kept, not used for drawing)
//          10     u16       glyph count G
//          12     12844 u16 index table, position CodeToIndex(code): glyph number or 0xFFFF
//          25700  32 * S    sheet base names, NUL-padded (a 32-byte name has no NUL)
//          25700 + 32 * S   G glyph records of 12 bytes (LfdGlyph)
// Bytes after the last glyph record are ignored.
//
// How this reader treats data the layout forbids (font builders must avoid it):
//   - a file shorter than 25700 + 32 * S + 12 * G bytes, S > 32, or
//     a sheet name that is absolute ('/' or '\' first, or a ':' anywhere) or
//     has a ".." component: the whole file is refused (no font);
//   - an index-table entry at or above G, a glyph whose sheet is not below S,
//     or a glyph with right < left or bottom < top: that character has no
//     glyph (it advances a full pitch and draws nothing).
// Sheet names may use '/' or '\' between folders; the picture is looked up as
// the name followed by the suffix (".tga" for the game's fonts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/luna.h"

constexpr uint32_t kLfdHeaderSize = 12;
constexpr uint32_t kLfdIndexCount = 12844;
constexpr uint32_t kLfdIndexOffset = 12;
constexpr uint32_t kLfdNamesOffset = kLfdIndexOffset + kLfdIndexCount * 2;  // 25700
constexpr uint32_t kLfdSheetNameSize = 32;
constexpr uint32_t kLfdGlyphSize = 12;
constexpr uint32_t kLfdMaxSheets = 32;
constexpr uint16_t kLfdNoGlyph = 0xFFFF;

struct LfdHeader {
  char magic[4];
  uint8_t fontSize;
  uint8_t sheetCount;
  uint16_t sheetWidth;
  uint16_t sheetHeight;
  uint16_t glyphCount;
};

struct LfdGlyph {
  uint8_t sheet;    // which sheet picture and sprite batch
  uint8_t xOffset;  // added to the pen position
  uint8_t advance;  // proportional layout only
  uint8_t extra;    // unused by any layout
  uint16_t left, top, right, bottom;
};

// The tables of one LFD font and its sheet textures.
class CFontSheet {
 public:
  CFontSheet();
  virtual ~CFontSheet();
  CFontSheet(const CFontSheet&) = delete;
  CFontSheet& operator=(const CFontSheet&) = delete;

  // Shift-JIS code (lead byte * 256 + trail byte, or a single byte) to its
  // index-table position; 0xFFFF for codes outside the table.
  static uint16_t CodeToIndex(uint16_t code) {
    if (code <= 0x00FF) return code;
    if (code >= 0x8041 && code <= 0x9FFF) return static_cast<uint16_t>(code - 0x8041);
    if (code >= 0xC082 && code <= 0xEEFF) return static_cast<uint16_t>(code - 0xC082);
    if (code >= 0xEF00 && code <= 0xFC4E) return static_cast<uint16_t>(code - 0xCA23);
    return kLfdNoGlyph;
  }

  // Reads the whole file through the pack files and parses it.
  virtual bool LoadFile(const char* name, const char* suffix, uint32_t format);
  // The sheet pictures LoadFile would load for the file (each sheet name
  // with the suffix), without loading them; none when the file cannot be
  // read or parsed, or the suffix names no picture.
  static std::vector<std::string> SheetPictureNames(const char* name, const char* suffix);
  // Parses a file image. With a suffix starting with '.', every sheet's
  // picture is loaded as a texture (a picture that fails leaves that sheet
  // without a texture); with a null suffix no textures are loaded. On failure
  // nothing is changed.
  virtual bool LoadFromMemory(const uint8_t* data, size_t size, const char* suffix,
                              uint32_t format);

  // The glyph record for a character code, or null when it has none (also
  // for an index-table entry at or above the glyph count, and for a glyph
  // whose record was found unusable when the file was parsed).
  const LfdGlyph* FindGlyph(uint16_t code) const {
    const uint16_t index = CodeToIndex(code);
    if (index == kLfdNoGlyph) return nullptr;
    const uint16_t glyph = indexTable_[index];
    if (glyph >= glyphCount_ || !glyphUsable_[glyph]) return nullptr;
    return &glyphs_[glyph];
  }

  int32_t GetFontSizeValue() const { return fontSize_; }
  int32_t GetSheetCount() const { return sheetCount_; }
  int32_t GetGlyphCount() const { return glyphCount_; }
  int32_t GetSheetWidth() const { return sheetWidth_; }
  int32_t GetSheetHeight() const { return sheetHeight_; }
  LTEXTURE GetSheetTexture(int32_t sheet) const;
  // The picture name sheet i was loaded from (empty when none was loaded).
  const char* GetSheetPictureName(int32_t sheet) const;

  void AddRef() { ++refCount_; }
  // Drops one reference; the object deletes itself at zero. Returns the count left.
  uint32_t Release();

 protected:
  void ReleaseSheets();

  std::vector<LfdGlyph> glyphs_;
  std::vector<uint8_t> glyphUsable_;  // 1 where the record's sheet and rectangle are valid
  LTEXTURE textures_[kLfdMaxSheets] = {};
  std::vector<char> pictureNames_;  // kLfdMaxSheets names of up to 260 bytes
  uint16_t indexTable_[kLfdIndexCount] = {};
  int32_t sheetWidth_ = 0;
  int32_t sheetHeight_ = 0;
  int32_t sheetCount_ = 0;
  int32_t fontSize_ = 0;
  int32_t glyphCount_ = 0;
  uint32_t refCount_ = 1;
};

// An LFD font with one sprite batch per sheet and the fixed-pitch layout.
class CFontSprite2D : public CFontSheet {
 public:
  CFontSprite2D();
  ~CFontSprite2D() override;

  // Loads the file, then creates one sprite per sheet with the given vertex
  // capacity and attaches the sheet's texture to it.
  bool CreateFromFile(const char* name, const char* suffix, uint32_t vertexCount, bool sort,
                      uint32_t format);
  // Empties every sheet batch and stores the letter spacing.
  void Begin(int32_t spacing);
  void End();     // uploads every sheet batch, sheet 0 first
  void Render();  // draws every sheet batch, sheet 0 first
  // Queues one quad per glyph of a NUL-terminated Shift-JIS string.
  void DrawTextFixedPitch(const char* text, int32_t x, int32_t y, float z, uint32_t color);

  LSPRITE GetSheetSprite(int32_t sheet) const;
  int32_t GetSpacing() const { return spacing_; }

  // One glyph placed by the fixed-pitch layout.
  struct PlacedGlyph {
    int32_t sheet;
    LunaRect dst;
    LunaRect src;
  };
  // Runs the fixed-pitch layout and hands every placed glyph to sink in
  // order; returns the pen position after the string. DrawTextFixedPitch is
  // this with a sink that queues the quad on the glyph's sheet sprite.
  template <typename Sink>
  float LayoutFixedPitch(const char* text, int32_t x, int32_t y, Sink&& sink) const;

 private:
  bool sort_ = false;
  bool halfPitch_ = true;  // a single-byte character advances half the pitch
  int32_t spacing_ = 0;
  LSPRITE sprites_[kLfdMaxSheets] = {};
};

// The kit's front end for fonts; every call does nothing for a null font.
using LFONTSPRITE = CFontSprite2D*;

class LunaFontSprite {
 public:
  // (LFD file, sheet suffix, unused, vertex capacity per sheet, z-sort, texture
  // format) -> font, or null when the file cannot be loaded.
  static LFONTSPRITE Create(const char* file, const char* suffix, bool unused,
                            uint32_t vertexCount, bool sort, uint32_t format);
  static void Release(LFONTSPRITE font);
  static void AddRef(LFONTSPRITE font);
  static void Begin(LFONTSPRITE font, int32_t spacing);
  static void End(LFONTSPRITE font);
  static void Render(LFONTSPRITE font);
  static void DrawString(LFONTSPRITE font, const char* text, int32_t x, int32_t y, float z,
                         uint32_t color);
};

// ---------------------------------------------------------------------------

// The pen position truncated toward zero, kept within a range that fits an
// int32 with a glyph offset added (text that far off the screen is invisible).
inline int32_t TruncatePen(float pen) {
  if (!(pen > -1.0e9f)) return -1000000000;
  if (pen > 1.0e9f) return 1000000000;
  return static_cast<int32_t>(pen);
}

template <typename Sink>
float CFontSprite2D::LayoutFixedPitch(const char* text, int32_t x, int32_t y,
                                      Sink&& sink) const {
  const int32_t pitch = fontSize_ + spacing_;
  const float fullStep = static_cast<float>(pitch);
  const float halfStep = static_cast<float>(pitch) * 0.5f;
  float pen = static_cast<float>(x);
  int32_t line = y;
  if (text == nullptr) return pen;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    uint16_t code = *p++;
    if ((code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFE)) {
      // A lead byte right before the end is a cut character: it has no glyph.
      if (*p == 0) {
        pen += fullStep;
        break;
      }
      code = static_cast<uint16_t>(code << 8 | *p++);
    }
    switch (code) {
      case 10:
      case 13:
        line = static_cast<int32_t>(static_cast<uint32_t>(line) + static_cast<uint32_t>(fontSize_));
        pen = static_cast<float>(x);
        continue;
      case 9:
        pen += 4.0f * fullStep;
        continue;
      case 8:
        pen -= fullStep;
        continue;
      case 32:
        pen += halfStep;
        continue;
      default:
        break;
    }
    const LfdGlyph* g = FindGlyph(code);
    if (g == nullptr) {
      pen += fullStep;
      continue;
    }
    PlacedGlyph placed;
    placed.sheet = g->sheet;
    const float w = static_cast<float>(g->right - g->left);
    const float h = static_cast<float>(g->bottom - g->top);
    placed.dst = LunaRect{static_cast<float>(TruncatePen(pen) + g->xOffset),
                          static_cast<float>(line), w, h};
    placed.src = LunaRect{static_cast<float>(g->left), static_cast<float>(g->top), w, h};
    sink(static_cast<const PlacedGlyph&>(placed));
    pen += (code < 256 && halfPitch_) ? halfStep : fullStep;
  }
  return pen;
}
