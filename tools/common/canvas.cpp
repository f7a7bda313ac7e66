/*
 * Drawing into a Canvas of packed ARGB words. The colour helpers build, mix and parse colours.
 * fillRect and frameRect overwrite pixels, while blend composites a colour over what is there.
 * Ellipses, rings, lines and triangles share coverShape, which tests sixteen sample points per
 * pixel and passes the hit fraction to blend as coverage, so their edges get partial alpha. paste
 * copies another canvas and its labels at an offset, and flatten puts a region over an opaque
 * colour.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qdata {

// Each channel is clamped to 0..255 before packing, so argb(300, -5, 0, 0) gives 0xFF000000.
uint32_t argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Only the top byte is replaced; the colour channels are kept.
uint32_t withAlpha(uint32_t c, int a) { return (c & 0xFFFFFFu) | (uint32_t(std::clamp(a, 0, 255)) << 24); }

// Each of the four channels is interpolated on its own and rounded to nearest. t is not clamped,
// and argb clamps any result that overshoots. For example, mix(0xFF000000, 0xFFFFFFFF, 0.5) gives
// 0xFF808080, because 127.5 rounds to 128.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) {
        double va = (a >> s) & 0xFF, vb = (b >> s) & 0xFF;
        return int(std::lround(va + (vb - va) * t));
    };
    return argb(ch(24), ch(16), ch(8), ch(0));
}

// An optional '#' is skipped. Six digits or fewer are made opaque, so "#112233" gives 0xFF112233,
// while "80112233" keeps its own alpha byte.
uint32_t parseColour(const char* text) {
    if (*text == '#') ++text;
    uint32_t v = uint32_t(std::strtoul(text, nullptr, 16));
    return std::strlen(text) <= 6 ? (v | 0xFF000000u) : v;
}

// Source-over compositing with straight alpha, where coverage scales the colour's alpha and 255
// means full.
void Canvas::blend(int x, int y, uint32_t c, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    int sa = int((c >> 24) * coverage + 127) / 255;
    if (sa <= 0) return;
    uint32_t& d = pixels[size_t(y) * width + x];
    // A fully opaque source replaces the pixel outright, with no division.
    if (sa >= 255) { d = c | 0xFF000000u; return; }
    int da = int(d >> 24);
    // The output alpha is sa + da·(255−sa)/255; for example, sa 128 over da 255 gives 128 + 127 =
    // 255.
    int oa = sa + da * (255 - sa) / 255;
    auto ch = [&](int s) {
        int sc = (c >> s) & 0xFF, dc = (d >> s) & 0xFF;
        // Each channel is weighted by its alpha and divided by the output alpha to stay straight;
        // an output alpha of zero gives black.
        int num = sc * sa + dc * da * (255 - sa) / 255;
        return oa ? num / oa : 0;
    };
    d = argb(oa, ch(16), ch(8), ch(0));
}

// The colour is stored as given, alpha included; nothing is blended.
void Canvas::fillRect(int x, int y, int w, int h, uint32_t c) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy)
        std::fill(pixels.begin() + size_t(yy) * width + x0, pixels.begin() + size_t(yy) * width + x1, c);
}

void Canvas::blendRect(int x, int y, int w, int h, uint32_t c) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, height); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, width); ++xx) blend(xx, yy, c);
}

// Four overwriting strips of thickness t run along the edges. The corners are written twice, which
// changes nothing.
void Canvas::frameRect(int x, int y, int w, int h, int t, uint32_t c) {
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    fillRect(x, y, t, h, c);
    fillRect(x + w - t, y, t, h, c);
}

void Canvas::panel(int x, int y, int w, int h, uint32_t body, uint32_t border, int t) {
    fillRect(x, y, w, h, body);
    frameRect(x, y, w, h, t, border);
    // The inner highlight, 35% of the way from the body colour to white, is drawn only when more
    // than two pixels of body remain inside the border each way.
    if (w > 2 * t + 2 && h > 2 * t + 2) frameRect(x + t, y + t, w - 2 * t, h - 2 * t, 1, mix(body, 0xFFFFFFFFu, 0.35));
}

void Canvas::verticalGradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
    // One overwritten row per step. The last row gets exactly bottom, and a single row gets top.
    for (int i = 0; i < h; ++i) fillRect(x, y + i, w, 1, mix(top, bottom, h > 1 ? double(i) / (h - 1) : 0));
}

// Shapes are drawn with 4x4 supersampled coverage so edges stay smooth.
template <typename Inside>
static void coverShape(Canvas& cv, int x0, int y0, int x1, int y1, uint32_t c, Inside inside) {
    x0 = std::max(x0, 0); y0 = std::max(y0, 0);
    // The bounds here are inclusive, unlike fillRect's exclusive end.
    x1 = std::min(x1, cv.width - 1); y1 = std::min(y1, cv.height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
            // Hits out of 16 become coverage 0..255; for example, 8 hits give 127.
            if (hits) cv.blend(x, y, c, hits * 255 / 16);
        }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, uint32_t c) {
    coverShape(*this, int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 1, int(cy + ry) + 1, c,
               [&](double px, double py) {
                   double dx = (px - cx) / rx, dy = (py - cy) / ry;
                   // A sample is inside when its distance, normalised by the radii, is at most 1.
                   return dx * dx + dy * dy <= 1.0;
               });
}

void Canvas::ring(double cx, double cy, double ro, double ri, uint32_t c) {
    coverShape(*this, int(cx - ro) - 1, int(cy - ro) - 1, int(cx + ro) + 1, int(cy + ro) + 1, c,
               [&](double px, double py) {
                   double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
                   // Both the inner and the outer edge count as inside.
                   return d2 <= ro * ro && d2 >= ri * ri;
               });
}

void Canvas::line(double x0, double y0, double x1, double y1, double t, uint32_t c) {
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double r = t / 2;
    coverShape(*this, int(std::min(x0, x1) - r) - 1, int(std::min(y0, y1) - r) - 1,
               int(std::max(x0, x1) + r) + 1, int(std::max(y0, y1) + r) + 1, c,
               [&](double px, double py) {
                   // The sample is projected onto the segment and clamped to its ends, which gives
                   // round caps. A zero-length segment becomes a dot of radius t/2.
                   double u = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                   u = std::clamp(u, 0.0, 1.0);
                   double qx = x0 + u * dx - px, qy = y0 + u * dy - py;
                   return qx * qx + qy * qy <= r * r;
               });
}

void Canvas::fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, uint32_t c) {
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    coverShape(*this, int(std::min({x0, x1, x2})) - 1, int(std::min({y0, y1, y2})) - 1,
               int(std::max({x0, x1, x2})) + 1, int(std::max({y0, y1, y2})) + 1, c,
               [&](double px, double py) {
                   double a = side(x0, y0, x1, y1, px, py), b = side(x1, y1, x2, y2, px, py),
                          d = side(x2, y2, x0, y0, px, py);
                   // Either winding is accepted, as long as all three edge tests agree in sign.
                   return (a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0);
               });
}

void Canvas::paste(const Canvas& src, int x, int y) {
    // Pixels go through set without blending, so the source alpha replaces the destination.
    for (int yy = 0; yy < src.height; ++yy)
        for (int xx = 0; xx < src.width; ++xx) set(x + xx, y + yy, src.get(xx, yy));
    for (DrawnLabel l : src.labels) {
        l.x += x;
        l.y += y;
        labels.push_back(l);
    }
}

void Canvas::flatten(int x, int y, int w, int h, uint32_t under) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, height); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, width); ++xx) {
            // The old pixel is blended over the opaque colour, so every result pixel ends fully
            // opaque.
            const uint32_t top = get(xx, yy);
            set(xx, yy, under | 0xFF000000u);
            blend(xx, yy, top);
        }
}

}  // namespace qdata
