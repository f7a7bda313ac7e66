// The bitmap fonts of the data set: every character any text of the game
// contains has a glyph in every font, the kanji list kept with the font
// sources covers the game's texts, and the glyphs fit the fixed-pitch layout.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data_set.h"
#include "kit/image.h"
#include "text/font_sprite.h"

namespace {

namespace fs = std::filesystem;

// The contents of every string literal of a C++ source (comments skipped,
// escapes left as written, so only the literal's own characters count).
std::vector<std::string> StringLiterals(const std::string& src) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = src.size();
  while (i < n) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (src[i] == 'R' && i + 1 < n && src[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_') ||
                src[i - 1] == '8' || src[i - 1] == 'u' || src[i - 1] == 'U' || src[i - 1] == 'L')) {
      const size_t open = src.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
      const size_t end = src.find(close, open + 1);
      if (end == std::string::npos) break;
      out.push_back(src.substr(open + 1, end - open - 1));
      i = end + close.size();
    } else if (src[i] == '"' || src[i] == '\'') {
      const char quote = src[i];
      size_t j = i + 1;
      while (j < n && src[j] != quote && src[j] != '\n') j += src[j] == '\\' ? 2 : 1;
      if (quote == '"') out.push_back(src.substr(i + 1, j - i - 1));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// Every non-ASCII character of the game's string literals, with the first file using it.
// The platform layer (kit) and the music library talk to the system, not to the
// player, so their texts are never drawn with the bitmap fonts.
std::map<std::string, std::string> GameCharacters() {
  std::map<std::string, std::string> chars;
  const fs::path root = fs::path(Q_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    if (!entry.is_regular_file() || rel.rfind("kit/", 0) == 0 || rel.rfind("musiclib/", 0) == 0) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
    for (const std::string& lit : StringLiterals(dataset::ReadSource("src/" + rel)))
      for (const std::string& ch : dataset::Utf8Chars(lit))
        if (static_cast<unsigned char>(ch[0]) >= 0x80) chars.emplace(ch, rel);
  }
  return chars;
}

bool IsKanji(char32_t cp) { return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF); }

std::set<std::string> KanjiList() {
  std::set<std::string> out;
  std::string text = dataset::ReadSource("data-src/fonts/kanji.txt");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] != '#')
      for (const std::string& ch : dataset::Utf8Chars(line)) out.insert(ch);
    start = end + 1;
  }
  return out;
}

TEST(DataLiteralScan, FindsLiteralsOutsideComments) {
  const std::string src =
      "// \"not this\"\nconst char* a = \"one\\\"two\"; /* \"nor this\" */ char c = '\"';\n"
      "auto r = R\"x(raw \"inner\")x\"; const char* b = u8\"three\";";
  EXPECT_EQ(StringLiterals(src), (std::vector<std::string>{"one\\\"two", "raw \"inner\"", "three"}));
}

TEST(DataKanjiList, HoldsEveryKanjiOfTheGamesTexts) {
  const std::set<std::string> list = KanjiList();
  for (const auto& [ch, file] : GameCharacters())
    if (IsKanji(dataset::CodePoint(ch))) {
      EXPECT_TRUE(list.count(ch)) << ch << " (used in src/" << file << ") is missing from data-src/fonts/kanji.txt";
    }
}

class DataFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dataset::OpenDataPack()) GTEST_SKIP() << "data.bin has not been built";
  }
  // The font's tables without its sheet textures.
  static std::unique_ptr<CFontSheet> LoadFont(const char* file, std::vector<uint8_t>* bytes = nullptr) {
    std::vector<uint8_t> data;
    EXPECT_TRUE(dataset::Load(file, data)) << file;
    auto font = std::make_unique<CFontSheet>();
    EXPECT_TRUE(font->LoadFromMemory(data.data(), data.size(), nullptr, 14)) << file;
    if (bytes) *bytes = data;
    return font;
  }
};

TEST_F(DataFonts, EveryFontDrawsEveryCharacterOfTheGamesTexts) {
  const auto chars = GameCharacters();
  ASSERT_FALSE(chars.empty());
  for (const char* file : dataset::kFontFiles) {
    auto font = LoadFont(file);
    for (const auto& [ch, where] : chars) {
      if (ch == "\xE3\x80\x80") continue;  // the ideographic space only advances the pen
      const uint16_t code = dataset::Cp932Code(ch);
      ASSERT_NE(code, 0) << ch << " in src/" << where << " has no code page 932 form";
      EXPECT_NE(font->FindGlyph(code), nullptr) << file << " has no glyph for " << ch << " (src/" << where << ")";
    }
  }
}

// The fixed glyph set: printable single-byte characters, kana, full-width
// letters and digits and the common symbols, whatever the texts use today.
TEST_F(DataFonts, EveryFontHoldsTheFixedGlyphSet) {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x21; c <= 0x7E; ++c) codes.push_back(c);
  for (uint16_t c = 0xA1; c <= 0xDF; ++c) codes.push_back(c);          // half-width katakana
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) codes.push_back(c);      // hiragana
  for (uint16_t c = 0x8340; c <= 0x8396; ++c)                          // katakana
    if (c != 0x837F) codes.push_back(c);
  for (uint16_t c = 0x824F; c <= 0x8258; ++c) codes.push_back(c);      // full-width digits
  for (uint16_t c = 0x8260; c <= 0x8279; ++c) codes.push_back(c);      // full-width capitals
  for (uint16_t c : {0x8141, 0x8142, 0x815B, 0x8160, 0x8169, 0x816A, 0x81A8, 0x81F4, 0x8199}) codes.push_back(c);
  for (const char* file : dataset::kFontFiles) {
    auto font = LoadFont(file);
    for (uint16_t code : codes) EXPECT_NE(font->FindGlyph(code), nullptr) << file << " lacks code " << std::hex << code;
    EXPECT_EQ(font->FindGlyph(0x8140), nullptr) << "the ideographic space needs no quad";
  }
}

// Glyph cells are one pitch wide (half for single-byte codes) and one line tall,
// with the baseline baked in, so the layout's x offsets stay 0 and every glyph
// lies inside its sheet picture.
TEST_F(DataFonts, GlyphsFitTheFixedPitchLayoutAndTheirSheets) {
  const std::map<std::string, int> namedSizes = {{"font_black20.lfd", 20}, {"font_black18.lfd", 18},
                                                 {"font_white18.lfd", 18}, {"font_white22.lfd", 22}};
  for (const char* file : dataset::kFontFiles) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    auto font = LoadFont(file, &bytes);
    const int size = font->GetFontSizeValue();
    if (namedSizes.count(file)) {
      EXPECT_EQ(size, namedSizes.at(file));
    }
    std::vector<kit::Image> sheets;
    for (int s = 0; s < font->GetSheetCount(); ++s) {
      const std::string name = std::string(reinterpret_cast<const char*>(&bytes[kLfdNamesOffset + 32 * s]),
                                           strnlen(reinterpret_cast<const char*>(&bytes[kLfdNamesOffset + 32 * s]), 32)) + ".tga";
      std::vector<uint8_t> tga;
      ASSERT_TRUE(dataset::Load(name, tga)) << name;
      kit::Image image;
      std::string error;
      ASSERT_TRUE(kit::DecodeTga(tga.data(), tga.size(), image, error)) << name << ": " << error;
      sheets.push_back(std::move(image));
    }
    const size_t glyphsAt = kLfdNamesOffset + 32 * size_t(font->GetSheetCount());
    ASSERT_EQ(bytes.size(), glyphsAt + kLfdGlyphSize * size_t(font->GetGlyphCount()));
    // Every code a Shift-JIS text can hold: single bytes, and lead bytes
    // 0x81-0x9F and 0xE0-0xFC with trail bytes 0x40-0xFC (other codes alias these).
    std::vector<int> codes;
    for (int c = 0; c < 0x100; ++c) codes.push_back(c);
    for (int lead = 0x81; lead <= 0xFC; ++lead)
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (lead <= 0x9F || lead >= 0xE0) codes.push_back(lead << 8 | trail);
    for (int code : codes) {
      const LfdGlyph* g = font->FindGlyph(uint16_t(code));
      if (!g) continue;
      ASSERT_LT(g->sheet, sheets.size());
      EXPECT_EQ(g->xOffset, 0);
      EXPECT_EQ(g->bottom - g->top, size) << "code " << std::hex << code;
      EXPECT_EQ(g->right - g->left, code < 0x100 ? size / 2 : size) << "code " << std::hex << code;
      EXPECT_LE(g->right, sheets[g->sheet].width);
      EXPECT_LE(g->bottom, sheets[g->sheet].height);
    }
  }
}

}  // namespace
