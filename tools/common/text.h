// Japanese text drawn with FreeType from a TrueType font, for labels on the
// placeholder pictures and for the glyphs of the bitmap fonts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace qdata {

// The font every tool uses unless told otherwise (Debian fonts-ipafont-gothic).
extern const char* const kDefaultFontPath;

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0;     // pen to the first column
    int top = 0;      // baseline to the first row (up is positive)
    int advance = 0;  // pixels
    std::vector<uint8_t> coverage;  // width * height, 0..255
};

class TextPainter {
public:
    explicit TextPainter(const std::string& fontPath = kDefaultFontPath);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool hasGlyph(char32_t cp) const;
    GlyphBitmap render(char32_t cp, int pixelSize);
    // The baseline below the top of a line of the given pixel size.
    int ascent(int pixelSize) const;
    int measure(const std::string& utf8, int pixelSize);
    // Draws with the top of the line at `top`; an outline of `outline` pixels
    // is drawn first in `outlineColour` when outline > 0. The rectangle of
    // the pixels it touched is added to the canvas's labels.
    void draw(Canvas& cv, int x, int top, int pixelSize, const std::string& utf8, uint32_t colour,
              uint32_t outlineColour = 0, int outline = 0);
    // Centred in the rectangle; the size shrinks until the text fits its width.
    void drawCentred(Canvas& cv, int x, int y, int w, int h, int pixelSize, const std::string& utf8,
                     uint32_t colour, uint32_t outlineColour = 0, int outline = 0);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace qdata
