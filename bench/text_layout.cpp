// Glyphs queued per second through the font front end's DrawString: the
// fixed-pitch layout plus one quad appended to a sheet batch per glyph.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_file_system.h"
#include "text/font_sprite.h"

namespace {

// A 20-pixel font with every single-byte letter and the hiragana on two
// sheets, written beside the benchmark and loaded by name.
std::string WriteFont() {
  // Builds the font file: the header and glyph index fill the first kLfdNamesOffset bytes, then
  // the two sheet-name fields and one 12-byte record per glyph are appended. put16 stores the low
  // 16 bits of a value, little-endian.
  std::vector<uint8_t> out(kLfdNamesOffset, 0);
  auto put16 = [&out](size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  // The four copied bytes include the string's terminating zero. Byte 4 holds the 20-pixel size
  // and byte 5 the 2 that matches the two sheet names appended below.
  std::memcpy(out.data(), "LFD", 4);
  out[4] = 20;
  out[5] = 2;
  // Every index slot starts as kLfdNoGlyph, so a code outside the two ranges below has no glyph.
  for (uint32_t i = 0; i < kLfdIndexCount; ++i) put16(kLfdIndexOffset + i * 2, kLfdNoGlyph);
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x21; c < 0x7F; ++c) codes.push_back(c);
  // 94 single-byte codes plus 83 two-byte codes make 177 glyphs. Glyph g's number goes in the slot
  // CodeToIndex gives for its code, and the total goes at byte 10.
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) codes.push_back(c);
  for (size_t g = 0; g < codes.size(); ++g) {
    put16(kLfdIndexOffset + CFontSheet::CodeToIndex(codes[g]) * 2u, static_cast<uint32_t>(g));
  }
  put16(10, static_cast<uint32_t>(codes.size()));
  for (const char* name : {"bench_sheet0", "bench_sheet1"}) {
    char field[kLfdSheetNameSize] = {};
    std::memcpy(field, name, std::strlen(name));  // both names are shorter than the field
    out.insert(out.end(), field, field + sizeof field);
  }
  for (size_t g = 0; g < codes.size(); ++g) {
    // Glyphs alternate sheets by g % 2 and sit in a 12-wide grid of 20-pixel cells. Glyph 13, for
    // example, is on sheet 1 with left 20, top 20, right 40 and bottom 40, each as two
    // little-endian bytes.
    const uint16_t left = static_cast<uint16_t>((g % 12) * 20), top = static_cast<uint16_t>((g / 12) * 20);
    const uint8_t rec[12] = {static_cast<uint8_t>(g % 2), 1, 10, 0,
                             static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                             static_cast<uint8_t>(top), static_cast<uint8_t>(top >> 8),
                             static_cast<uint8_t>(left + 20), static_cast<uint8_t>((left + 20) >> 8),
                             static_cast<uint8_t>(top + 20), static_cast<uint8_t>((top + 20) >> 8)};
    out.insert(out.end(), rec, rec + 12);
  }
  // The sheet pictures: 256 x 256 white, 32-bit TGA.
  for (const char* name : {"bench_sheet0.tga", "bench_sheet1.tga"}) {
    std::vector<uint8_t> tga(18 + 256 * 256 * 4, 0xFF);
    // An uncompressed true-colour header: width and height are 256 in bytes 12 to 15, with 32 bits
    // per pixel and descriptor 0x28 for a top-left origin with 8 alpha bits. The 0xFF fill makes
    // every pixel opaque white.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x28};
    std::memcpy(tga.data(), header, sizeof header);
    FILE* t = std::fopen(name, "wb");
    if (t != nullptr) {
      std::fwrite(tga.data(), 1, tga.size(), t);
      std::fclose(t);
    }
  }
  const std::string path = "bench_text_layout.lfd";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
  return path;
}

// A line of mixed text as the screens draw it: Shift-JIS hiragana and ASCII.
const char kLine[] =
    "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD Level 12 HP 34/40 \x82\xA0\x82\xA2\x82\xA4";

void BM_DrawString(benchmark::State& state) {
  // Static, so the font and its sheets are written only on this function's first call.
  static const std::string path = WriteFont();
  LFONTSPRITE font = LunaFontSprite::Create(path.c_str(), ".tga", true, 1024 * 64, false, 14);
  if (font == nullptr) {
    state.SkipWithError("font did not load");
    return;
  }
  // Counts the sheets whose texture reports a width of 256, so 2 means both pictures loaded.
  state.counters["sheet_textures"] =
      (LunaTexture::GetWidth(font->GetSheetTexture(0)) == 256) + (LunaTexture::GetWidth(font->GetSheetTexture(1)) == 256);
  size_t glyphsPerLine = 0;
  // Counted once outside the timed loop. Items processed are then iterations × 200 lines × this
  // count.
  font->LayoutFixedPitch(kLine, 0, 0, [&](const CFontSprite2D::PlacedGlyph&) { ++glyphsPerLine; });
  const int linesPerFrame = 200;
  for (auto _ : state) {
    // Each iteration is one frame: the batch is begun, then 200 lines are queued at y = 20 to 219.
    LunaFontSprite::Begin(font, 0);
    for (int i = 0; i < linesPerFrame; ++i) {
      LunaFontSprite::DrawString(font, kLine, 40, 20 + i, 32767, 0xFFFFFFFF);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * linesPerFrame *
                          static_cast<int64_t>(glyphsPerLine));
  state.counters["glyphs_per_line"] = static_cast<double>(glyphsPerLine);
  LunaFontSprite::Release(font);
}
BENCHMARK(BM_DrawString);

// The layout alone, without the batch.
void BM_LayoutOnly(benchmark::State& state) {
  static const std::string path = WriteFont();
  LFONTSPRITE font = LunaFontSprite::Create(path.c_str(), nullptr, true, 1024, false, 14);
  if (font == nullptr) {
    state.SkipWithError("font did not load");
    return;
  }
  int64_t glyphs = 0;
  float sink = 0;
  for (auto _ : state) {
    // The return value and each glyph's dst.x are folded into sink, which DoNotOptimize consumes,
    // so the layout cannot be dropped. glyphs totals all iterations, so it is reported as items
    // processed directly.
    sink += font->LayoutFixedPitch(kLine, 40, 20, [&](const CFontSprite2D::PlacedGlyph& g) {
      ++glyphs;
      sink += g.dst.x;
    });
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(glyphs);
  LunaFontSprite::Release(font);
}
BENCHMARK(BM_LayoutOnly);

}  // namespace

BENCHMARK_MAIN();
