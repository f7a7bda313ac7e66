// fontgen: builds one bitmap font of the game from a TrueType font.
//
//   fontgen OUT_DIR NAME SIZE TEXT_COLOUR OUTLINE_COLOUR KANJI_FILE [TTF]
//
// Writes OUT_DIR/NAME.lfd and its sheets OUT_DIR/NAME_<n>.tga. The glyph set
// is every printable single-byte character, every non-kanji character of the
// double-byte rows 0x81-0x84 and the kanji listed in KANJI_FILE (UTF-8; '#'
// starts a comment). Every glyph cell is one pitch wide (half a pitch for
// single-byte codes) and one line tall, with the baseline baked in, so the
// fixed-pitch layout needs no offsets. Glyphs are spread over three sheets
// (symbols and letters, kana, kanji) so each kind of text has its own quad
// budget per frame. OUTLINE_COLOUR "none" draws no outline.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "encoding.h"
#include "image_io.h"
#include "text.h"

using namespace qdata;

namespace {

constexpr int kIndexEntries = 12844;
constexpr int kSheetWidth = 512;
constexpr int kGap = 2;

// Position of a character code in the LFD index table; -1 when it has none.
int codeToIndex(unsigned code) {
    if (code <= 0x00FF) return int(code);
    if (code >= 0x8041 && code <= 0x9FFF) return int(code - 0x8041);
    if (code >= 0xC082 && code <= 0xEEFF) return int(code - 0xC082);
    if (code >= 0xEF00 && code <= 0xFC4E) return int(code - 0xCA23);
    return -1;
}

struct Entry {
    unsigned code;  // code page 932 code (1 or 2 bytes)
    char32_t cp;
    int sheet;
};

bool isKana(char32_t cp) { return cp >= 0x3041 && cp <= 0x30FE; }

std::vector<Entry> glyphSet(const std::string& kanjiFile, TextPainter& painter) {
    std::map<unsigned, Entry> byCode;
    auto add = [&](unsigned code, char32_t cp, int sheet) {
        if (cp && painter.hasGlyph(cp)) byCode.emplace(code, Entry{code, cp, sheet});
    };
    for (unsigned c = 0x21; c <= 0x7E; ++c) add(c, char32_t(c), 0);
    for (unsigned c = 0xA1; c <= 0xDF; ++c) add(c, fromCp932(std::string(1, char(c))), 1);
    for (unsigned lead = 0x81; lead <= 0x84; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            unsigned code = lead << 8 | trail;
            if (code == 0x8140) continue;  // the ideographic space draws nothing: it only advances
            char32_t cp = fromCp932(std::string{char(lead), char(trail)});
            add(code, cp, isKana(cp) ? 1 : 0);
        }
    std::ifstream in(kanjiFile);
    if (!in) throw std::runtime_error("cannot read " + kanjiFile);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        for (char32_t cp : decodeUtf8(line)) {
            if (cp <= 0x20 || cp == 0x3000) continue;
            std::string b = toCp932(cp);
            if (b.size() != 2) throw std::runtime_error("kanji list holds a character without a CP932 code: " + encodeUtf8(cp));
            unsigned code = unsigned(static_cast<unsigned char>(b[0])) << 8 | static_cast<unsigned char>(b[1]);
            if (!painter.hasGlyph(cp)) throw std::runtime_error("the TrueType font lacks " + encodeUtf8(cp));
            byCode.emplace(code, Entry{code, cp, 2});
        }
    }
    std::vector<Entry> out;
    for (auto& [code, e] : byCode) out.push_back(e);
    return out;
}

void put16(std::string& s, size_t at, unsigned v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: fontgen OUT_DIR NAME SIZE TEXT_COLOUR OUTLINE_COLOUR KANJI_FILE [TTF]\n");
        return 2;
    }
    try {
        const std::string outDir = argv[1], name = argv[2];
        const int size = std::atoi(argv[3]);
        const uint32_t colour = parseColour(argv[4]);
        const bool outlined = std::string(argv[5]) != "none";
        const uint32_t outlineColour = outlined ? parseColour(argv[5]) : 0;
        TextPainter painter(argc > 7 ? argv[7] : kDefaultFontPath);
        if (size < 8 || size > 64) throw std::runtime_error("font size out of range");

        std::vector<Entry> glyphs = glyphSet(argv[6], painter);
        const int sheets = 3;
        const int pad = outlined ? 1 : 0;
        const int px = size - 2 * pad;
        const int base = pad + painter.ascent(px);

        // Lay the cells out sheet by sheet.
        struct Placed { int sheet, x, y, w; };
        std::vector<Placed> placed(glyphs.size());
        std::vector<int> penX(sheets, 0), penY(sheets, 0);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            int s = glyphs[i].sheet;
            int w = glyphs[i].code < 0x100 ? size / 2 : size;
            if (penX[s] + w > kSheetWidth) { penX[s] = 0; penY[s] += size + kGap; }
            placed[i] = {s, penX[s], penY[s], w};
            penX[s] += w + kGap;
        }
        std::vector<Canvas> sheet;
        for (int s = 0; s < sheets; ++s) sheet.emplace_back(kSheetWidth, penY[s] + size, 0x00000000u | (colour & 0xFFFFFF));

        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Placed& p = placed[i];
            GlyphBitmap g = painter.render(glyphs[i].cp, px);
            // Centre half-width glyphs whose advance differs from the cell.
            int ox = pad + g.left + (p.w - 2 * pad - g.advance) / 2;
            std::vector<int> cov(size_t(p.w) * size, 0);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    int cx = ox + x, cy = base - g.top + y;
                    if (cx >= 0 && cy >= 0 && cx < p.w && cy < size) cov[size_t(cy) * p.w + cx] = g.coverage[size_t(y) * g.width + x];
                }
            Canvas& cv = sheet[size_t(p.sheet)];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < p.w; ++x) {
                    int c = cov[size_t(y) * p.w + x];
                    int o = 0;
                    if (outlined)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                int xx = x + dx, yy = y + dy;
                                if (xx >= 0 && yy >= 0 && xx < p.w && yy < size) o = std::max(o, cov[size_t(yy) * p.w + xx]);
                            }
                    // Text over its outline: alpha a = c + o(1 - c), colour mixed by c / a.
                    double ca = c / 255.0, oa = o / 255.0;
                    double a = ca + oa * (1 - ca);
                    uint32_t px32 = a > 0 ? withAlpha(mix(outlineColour, colour, ca / a), int(a * 255 + 0.5)) : (colour & 0xFFFFFF);
                    cv.set(p.x + x, p.y + y, px32);
                }
        }

        std::string lfd(25700 + 32 * sheets + 12 * glyphs.size(), '\0');
        lfd.replace(0, 4, std::string("LFD\0", 4));
        lfd[4] = char(size);
        lfd[5] = char(sheets);
        put16(lfd, 6, kSheetWidth);
        int maxH = 0;
        for (auto& c : sheet) maxH = std::max(maxH, c.height);
        put16(lfd, 8, unsigned(maxH));
        put16(lfd, 10, unsigned(glyphs.size()));
        for (int i = 0; i < kIndexEntries; ++i) put16(lfd, 12 + 2 * size_t(i), 0xFFFF);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            int idx = codeToIndex(glyphs[i].code);
            if (idx < 0) throw std::runtime_error("character outside the index table");
            if (lfd[12 + 2 * size_t(idx)] != char(0xFF) || lfd[13 + 2 * size_t(idx)] != char(0xFF))
                throw std::runtime_error("two characters share one index-table entry");
            put16(lfd, 12 + 2 * size_t(idx), unsigned(i));
        }
        for (int s = 0; s < sheets; ++s) {
            std::string sheetName = name + "_" + std::to_string(s);
            if (sheetName.size() > 32) throw std::runtime_error("sheet name longer than 32 bytes");
            lfd.replace(25700 + 32 * size_t(s), sheetName.size(), sheetName);
            writeTga(outDir + "/" + sheetName + ".tga", sheet[size_t(s)]);
        }
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Placed& p = placed[i];
            size_t at = 25700 + 32 * size_t(sheets) + 12 * i;
            lfd[at] = char(p.sheet);
            lfd[at + 1] = 0;
            lfd[at + 2] = char(p.w);
            lfd[at + 3] = 0;
            put16(lfd, at + 4, unsigned(p.x));
            put16(lfd, at + 6, unsigned(p.y));
            put16(lfd, at + 8, unsigned(p.x + p.w));
            put16(lfd, at + 10, unsigned(p.y + size));
        }
        makeParentDirs(outDir + "/" + name + ".lfd");
        std::ofstream(outDir + "/" + name + ".lfd", std::ios::binary).write(lfd.data(), std::streamsize(lfd.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
