// An RGBA picture in memory with the few shapes the placeholder art needs.
// Pixels are stored as 0xAARRGGBB; drawing blends with straight alpha.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qdata {

// A text drawn into a canvas: the rectangle of the pixels it touched
// (outline included) and the text itself, kept so that a test can check
// where the labels of a picture landed.
struct DrawnLabel {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<DrawnLabel> labels;  // every text drawn in, in drawing order

    Canvas() = default;
    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

    uint32_t get(int x, int y) const { return pixels[size_t(y) * width + x]; }
    void set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
    }
    // Source-over blend of colour c with an extra coverage factor (0..255).
    void blend(int x, int y, uint32_t c, int coverage = 255);

    void fillRect(int x, int y, int w, int h, uint32_t c);          // replaces pixels
    void blendRect(int x, int y, int w, int h, uint32_t c);         // blends
    void frameRect(int x, int y, int w, int h, int thickness, uint32_t c);
    // A panel: filled body, a border and a lighter inner line, all opaque.
    void panel(int x, int y, int w, int h, uint32_t body, uint32_t border, int thickness = 3);
    void verticalGradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom);
    void fillEllipse(double cx, double cy, double rx, double ry, uint32_t c);
    void ring(double cx, double cy, double rOuter, double rInner, uint32_t c);
    void line(double x0, double y0, double x1, double y1, double thickness, uint32_t c);
    void fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, uint32_t c);
    // Copies another canvas in, replacing pixels; its labels come along.
    void paste(const Canvas& src, int x, int y);
    // Lays the rectangle over an opaque colour, so every pixel of it ends
    // fully opaque and looks as it did over that colour.
    void flatten(int x, int y, int w, int h, uint32_t under);
};

uint32_t argb(int a, int r, int g, int b);
uint32_t withAlpha(uint32_t c, int a);
uint32_t mix(uint32_t a, uint32_t b, double t);  // t = 0 gives a
uint32_t parseColour(const char* text);          // "#RRGGBB" or "#AARRGGBB"

}  // namespace qdata
