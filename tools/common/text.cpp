/*
 * Wraps a FreeType library and face behind TextPainter's Impl. render rasterises one code point at
 * a pixel size into a coverage bitmap, and measure sums the advances. draw blends the glyphs into
 * a Canvas along a baseline taken from ascent and records the touched rectangle as a DrawnLabel.
 * drawCentred shrinks the size until the text fits before calling draw. The face's pixel size is
 * state shared by every call and changes only when a different size is asked for.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "encoding.h"

namespace qdata {

const char* const kDefaultFontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct TextPainter::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int currentSize = 0;
    // Skips the FreeType call when the size is unchanged. currentSize starts at 0, so the first
    // render always sets it.
    void setSize(int px) {
        if (px != currentSize) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
            currentSize = px;
        }
    }
};

TextPainter::TextPainter(const std::string& fontPath) : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->lib) != 0) throw std::runtime_error("FreeType failed to start");
    // A destructor does not run when a constructor throws, so the library and Impl are released
    // here by hand.
    if (FT_New_Face(impl_->lib, fontPath.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->lib);
        delete impl_;
        throw std::runtime_error("cannot open font " + fontPath);
    }
}

TextPainter::~TextPainter() {
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->lib);
    delete impl_;
}

bool TextPainter::hasGlyph(char32_t cp) const { return FT_Get_Char_Index(impl_->face, FT_ULong(cp)) != 0; }

int TextPainter::ascent(int px) const {
    // The em box's ascender share, so every size puts the baseline at the
    // same proportion of the line.
    const FT_Face f = impl_->face;
    // For an ascender of 880 and a descender of -120 font units, 20 px gives 20 * 880 / 1000 =
    // 17.6, rounded to 18.
    return int(std::lround(double(px) * f->ascender / double(f->ascender - f->descender)));
}

GlyphBitmap TextPainter::render(char32_t cp, int px) {
    impl_->setSize(px);
    GlyphBitmap g;
    // A glyph that fails to load comes back empty with zero advance, so it takes no space.
    if (FT_Load_Char(impl_->face, FT_ULong(cp), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
    FT_GlyphSlot s = impl_->face->glyph;
    g.width = int(s->bitmap.width);
    g.height = int(s->bitmap.rows);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    // The advance is 26.6 fixed point; shifting drops the fraction, so 640 becomes 10 px.
    g.advance = int(s->advance.x >> 6);
    g.coverage.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[size_t(y) * g.width + x] = s->bitmap.buffer[y * s->bitmap.pitch + x];
    return g;
}

int TextPainter::measure(const std::string& utf8, int px) {
    int w = 0;
    for (char32_t cp : decodeUtf8(utf8)) w += render(cp, px).advance;
    return w;
}

void TextPainter::draw(Canvas& cv, int x, int top, int px, const std::string& utf8, uint32_t colour,
                       uint32_t outlineColour, int outline) {
    const int base = top + ascent(px);
    // Each glyph is rendered once with its pen position, so every outline pass reuses the same
    // bitmaps.
    std::vector<std::pair<int, GlyphBitmap>> glyphs;
    int pen = x;
    for (char32_t cp : decodeUtf8(utf8)) {
        GlyphBitmap g = render(cp, px);
        glyphs.emplace_back(pen, g);
        pen += g.advance;
    }
    // The rectangle of the pixels the text touches, clipped to the canvas.
    int x0 = cv.width, y0 = cv.height, x1 = -1, y1 = -1;
    auto paint = [&](int dx, int dy, uint32_t c) {
        for (auto& [gx, g] : glyphs)
            for (int y = 0; y < g.height; ++y)
                for (int xx = 0; xx < g.width; ++xx) {
                    int cov = g.coverage[size_t(y) * g.width + xx];
                    if (!cov) continue;
                    const int px = gx + g.left + xx + dx, py = base - g.top + y + dy;
                    cv.blend(px, py, c, cov);
                    // Only pixels that land on the canvas widen the rectangle, so the label is
                    // clipped to it.
                    if (px < 0 || py < 0 || px >= cv.width || py >= cv.height) continue;
                    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
                }
    };
    // Paints every offset in the (2·outline+1) square except the centre; outline 1 gives 8 passes.
    // The fill comes last, so it lies on top.
    if (outline > 0)
        for (int dy = -outline; dy <= outline; ++dy)
            for (int dx = -outline; dx <= outline; ++dx)
                if (dx || dy) paint(dx, dy, outlineColour);
    paint(0, 0, colour);
    // x1 >= x0 only when some pixel landed on the canvas, so blank or fully off-canvas text adds
    // no label.
    if (x1 >= x0) cv.labels.push_back(DrawnLabel{x0, y0, x1 - x0 + 1, y1 - y0 + 1, utf8});
}

void TextPainter::drawCentred(Canvas& cv, int x, int y, int w, int h, int px, const std::string& utf8,
                              uint32_t colour, uint32_t outlineColour, int outline) {
    int tw = measure(utf8, px);
    while (px > 8 && tw > w - 4) tw = measure(utf8, --px);
    // Uses px as the line height: with w = 100 and tw = 60 the text starts at x + 20, and with h =
    // 40 and px = 20 the top is y + 10.
    draw(cv, x + (w - tw) / 2, y + (h - px) / 2, px, utf8, colour, outlineColour, outline);
}

}  // namespace qdata
