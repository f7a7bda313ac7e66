/*
 * Draws the game's unit figures and portraits from a Look onto a Canvas, and turns weapon names
 * into Weapon values. drawFigure paints one walking frame into a scratch cell with drawPerson or
 * drawCreature, scaled so that a 62-pixel cell gives scale 1. It then rings the figure with ink
 * through outlined, optionally flattens it to a tint, and writes it into the target. drawPortrait
 * builds a separate 200 x 200 picture (a face or an enlarged creature, with a name strip) and
 * pastes it onto the target.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>

namespace qdata {

// Only exact, case-sensitive matches count, so any other text, including an empty one, yields
// Weapon::None.
Weapon weaponFromName(const std::string& n) {
    if (n == "dagger") return Weapon::Dagger;
    if (n == "sword") return Weapon::Sword;
    if (n == "bow") return Weapon::Bow;
    if (n == "staff") return Weapon::Staff;
    if (n == "book") return Weapon::Book;
    if (n == "spear") return Weapon::Spear;
    if (n == "shield") return Weapon::Shield;
    if (n == "axe") return Weapon::Axe;
    if (n == "fist") return Weapon::Fist;
    if (n == "wand") return Weapon::Wand;
    return Weapon::None;
}

namespace {

// Alpha is in the top byte, as outlined and drawFigure read it with >> 24, so all four colours are
// opaque.
constexpr uint32_t kSkin = 0xFFF2D2B4u;
constexpr uint32_t kInk = 0xFF1A1A22u;
constexpr uint32_t kMetal = 0xFFC8CCD4u;
constexpr uint32_t kWood = 0xFF8A5A2Au;

// Held item in the right hand at (hx, hy), scaled by s.
void drawWeapon(Canvas& c, double hx, double hy, double s, Weapon w, uint32_t accent) {
    // All offsets are multiples of s, with y growing downward, so negative offsets point up from
    // the hand at (hx, hy).
    switch (w) {
    case Weapon::Dagger:
        c.line(hx, hy, hx + 3 * s, hy - 10 * s, 2.5 * s, kMetal);
        c.line(hx - 3 * s, hy - 1 * s, hx + 3 * s, hy + 1 * s, 2 * s, kWood);
        break;
    case Weapon::Sword:
        c.line(hx, hy, hx + 4 * s, hy - 22 * s, 3 * s, kMetal);
        c.line(hx - 4 * s, hy - 2 * s, hx + 4 * s, hy, 2.5 * s, 0xFFD0A030u);
        break;
    case Weapon::Bow:
        // Eight segments of 0.3 radians cover the angles -1.2 to 1.2. They trace half of an
        // ellipse 9s wide and 14s tall, centred 2s right of the hand.
        for (int k = 0; k < 8; ++k) {
            double a0 = -1.2 + k * 0.3, a1 = a0 + 0.3;
            c.line(hx + 2 * s + 9 * s * std::cos(a0), hy + 14 * s * std::sin(a0), hx + 2 * s + 9 * s * std::cos(a1),
                   hy + 14 * s * std::sin(a1), 2.2 * s, kWood);
        }
        // The string is a straight 1-pixel line joining the arc's two ends at -1.2 and 1.2
        // radians.
        c.line(hx + 2 * s + 9 * s * std::cos(-1.2), hy + 14 * s * std::sin(-1.2), hx + 2 * s + 9 * s * std::cos(1.2),
               hy + 14 * s * std::sin(1.2), 1, 0xFFEEEEEEu);
        break;
    case Weapon::Staff:
        c.line(hx, hy + 8 * s, hx, hy - 24 * s, 2.5 * s, kWood);
        c.fillEllipse(hx, hy - 26 * s, 4 * s, 4 * s, accent);
        break;
    case Weapon::Wand:
        c.line(hx, hy, hx + 2 * s, hy - 12 * s, 2 * s, kWood);
        c.fillEllipse(hx + 2 * s, hy - 14 * s, 3.5 * s, 3.5 * s, 0xFFFFE060u);
        break;
    case Weapon::Book:
        c.fillRect(int(hx - 5 * s), int(hy - 6 * s), int(10 * s), int(12 * s), accent);
        c.frameRect(int(hx - 5 * s), int(hy - 6 * s), int(10 * s), int(12 * s), 1, kInk);
        break;
    case Weapon::Spear:
        c.line(hx, hy + 10 * s, hx, hy - 26 * s, 2.2 * s, kWood);
        c.fillTriangle(hx - 3 * s, hy - 24 * s, hx + 3 * s, hy - 24 * s, hx, hy - 33 * s, kMetal);
        break;
    case Weapon::Shield:
        // Only the grip is drawn here; drawPerson paints the shield itself on the left arm.
        c.line(hx, hy, hx + 3 * s, hy - 14 * s, 2.5 * s, kMetal);
        break;
    case Weapon::Axe:
        c.line(hx, hy + 4 * s, hx, hy - 20 * s, 2.5 * s, kWood);
        c.fillEllipse(hx + 5 * s, hy - 17 * s, 6 * s, 5 * s, kMetal);
        break;
    case Weapon::Fist:
    case Weapon::None:
        break;
    }
}

void drawPerson(Canvas& c, double cx, double foot, double s, const Look& l, int frame) {
    // frame & 3 folds any frame into 0..3, so frame 5 uses entry 1.
    static const int legSwing[4] = {0, 3, 0, -3};
    static const int bob[4] = {0, -1, 0, -1};
    // For example, with s = 1 and frame 1, sw = 3: the left boot moves to cx - 7 and the right to
    // cx + 7, while the hips move only half as far.
    const double sw = legSwing[frame & 3] * s, b = bob[frame & 3] * s;
    // Legs and boots.
    c.line(cx - 4 * s - sw * 0.5, foot - 14 * s, cx - 4 * s - sw, foot - 2 * s, 5 * s, 0xFF3A3030u);
    c.line(cx + 4 * s + sw * 0.5, foot - 14 * s, cx + 4 * s + sw, foot - 2 * s, 5 * s, 0xFF3A3030u);
    // Body.
    const double top = foot - 30 * s + b;
    c.fillEllipse(cx, top + 9 * s, 11 * s, 11 * s, l.cloth);
    c.fillRect(int(cx - 10 * s), int(top + 9 * s), int(20 * s), int(8 * s), l.cloth);
    c.line(cx - 10 * s, top + 16 * s, cx + 10 * s, top + 16 * s, 2 * s, mix(l.cloth, kInk, 0.45));  // belt
    // Arms, swinging against the legs.
    c.line(cx - 11 * s, top + 4 * s, cx - 13 * s + sw * 0.6, top + 14 * s, 4 * s, mix(l.cloth, kInk, 0.2));
    // The right hand moves against the legs. Its end point is passed to drawWeapon, so the held
    // item follows the hand.
    c.line(cx + 11 * s, top + 4 * s, cx + 13 * s - sw * 0.6, top + 14 * s, 4 * s, mix(l.cloth, kInk, 0.2));
    if (l.weapon == Weapon::Shield) {
        c.fillEllipse(cx - 14 * s, top + 10 * s, 6 * s, 8 * s, kMetal);
        // A band of 0 means none, so the shield's boss falls back to red.
        c.fillEllipse(cx - 14 * s, top + 10 * s, 3 * s, 4 * s, l.band ? l.band : 0xFFB03030u);
    }
    // Head with hair and eyes.
    const double hy = top - 7 * s;
    // Order matters: the hair covers the skull's top, and the band and eyes go over both.
    c.fillEllipse(cx, hy, 10 * s, 10 * s, kSkin);
    c.fillEllipse(cx, hy - 4 * s, 11 * s, 7.5 * s, l.hair);
    c.fillEllipse(cx - 8 * s, hy + 1 * s, 3.5 * s, 7 * s, l.hair);
    c.fillEllipse(cx + 8 * s, hy + 1 * s, 3.5 * s, 7 * s, l.hair);
    if (l.band) c.line(cx - 10 * s, hy - 4 * s, cx + 10 * s, hy - 4 * s, 3 * s, l.band);
    c.fillEllipse(cx - 3.5 * s, hy + 2 * s, 1.6 * s, 2.2 * s, kInk);
    c.fillEllipse(cx + 3.5 * s, hy + 2 * s, 1.6 * s, 2.2 * s, kInk);
    drawWeapon(c, cx + 13 * s - sw * 0.6, top + 14 * s, s, l.weapon, l.cloth);
}

void drawCreature(Canvas& c, double cx, double foot, double s, const Look& l, int frame) {
    static const int bob[4] = {0, -3, 0, -1};
    const double b = bob[frame & 3] * s;
    // cy is the body's centre, 17s above the feet plus the bob.
    const double cy = foot - 17 * s + b;
    // For creatures, weapon picks body features rather than a held item: None gives wings, Wand a
    // hat, Shield armour, Fist horns, and any other value a single spike.
    if (l.weapon == Weapon::None) {  // wings for the swift kind
        // The wings switch between two positions on odd and even frames.
        const double flap = (frame & 1) ? 4 * s : -2 * s;
        c.fillTriangle(cx - 12 * s, cy - 4 * s, cx - 27 * s, cy - 14 * s + flap, cx - 14 * s, cy + 6 * s, l.cloth);
        c.fillTriangle(cx + 12 * s, cy - 4 * s, cx + 27 * s, cy - 14 * s + flap, cx + 14 * s, cy + 6 * s, l.cloth);
    }
    // Feet, stepping in turn.
    c.fillEllipse(cx - 8 * s, foot - 3 * s - ((frame == 1) ? 2 * s : 0), 5 * s, 3 * s, mix(l.hair, kInk, 0.4));
    c.fillEllipse(cx + 8 * s, foot - 3 * s - ((frame == 3) ? 2 * s : 0), 5 * s, 3 * s, mix(l.hair, kInk, 0.4));
    c.fillEllipse(cx, cy, 19 * s, 16 * s, l.hair);
    c.fillEllipse(cx, cy + 5 * s, 11 * s, 8 * s, mix(l.hair, 0xFFFFFFFFu, 0.35));
    c.fillEllipse(cx - 6 * s, cy - 4 * s, 5 * s, 6 * s, 0xFFFFFFFFu);
    c.fillEllipse(cx + 6 * s, cy - 4 * s, 5 * s, 6 * s, 0xFFFFFFFFu);
    // Both pupils sit 1s right of their eyes' centres.
    c.fillEllipse(cx - 5 * s, cy - 3 * s, 2.5 * s, 3.5 * s, kInk);
    c.fillEllipse(cx + 7 * s, cy - 3 * s, 2.5 * s, 3.5 * s, kInk);
    switch (l.weapon) {
    case Weapon::Wand:  // a pointed hat
        c.fillTriangle(cx - 13 * s, cy - 11 * s, cx + 13 * s, cy - 11 * s, cx + 4 * s, cy - 34 * s, l.cloth);
        break;
    case Weapon::Shield:  // an iron plate and a helmet
        c.fillEllipse(cx, cy - 13 * s, 15 * s, 6 * s, kMetal);
        c.fillRect(int(cx - 9 * s), int(cy + 3 * s), int(18 * s), int(10 * s), kMetal);
        c.frameRect(int(cx - 9 * s), int(cy + 3 * s), int(18 * s), int(10 * s), 1, kInk);
        break;
    case Weapon::Fist:  // horns and big fists
        c.fillTriangle(cx - 14 * s, cy - 10 * s, cx - 8 * s, cy - 13 * s, cx - 16 * s, cy - 26 * s, l.cloth);
        c.fillTriangle(cx + 14 * s, cy - 10 * s, cx + 8 * s, cy - 13 * s, cx + 16 * s, cy - 26 * s, l.cloth);
        c.fillEllipse(cx - 20 * s, cy + 6 * s, 6 * s, 6 * s, mix(l.hair, kInk, 0.25));
        c.fillEllipse(cx + 20 * s, cy + 6 * s, 6 * s, 6 * s, mix(l.hair, kInk, 0.25));
        break;
    default:
        c.fillTriangle(cx - 4 * s, cy - 15 * s, cx + 4 * s, cy - 15 * s, cx, cy - 22 * s, l.cloth);
        break;
    }
    if (l.band) c.fillEllipse(cx, cy + 12 * s, 4 * s, 3 * s, l.band);  // a gem that tells variants apart
}

// Adds a one-pixel dark edge around everything drawn, for legibility on any ground.
Canvas outlined(const Canvas& in) {
    // The first pass gives each pixel ink at the highest alpha in its 3 x 3 neighbourhood,
    // skipping neighbours off the canvas. The second blends the original over it, so the ink shows
    // only around the figure's edge. For example, a transparent pixel beside an opaque one becomes
    // opaque ink.
    Canvas out(in.width, in.height, 0);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int a = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < in.width && yy < in.height) a = std::max(a, int(in.get(xx, yy) >> 24));
                }
            if (a) out.set(x, y, withAlpha(kInk, a));
        }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.blend(x, y, in.get(x, y));
    return out;
}

}  // namespace

void drawFigure(Canvas& cv, int x, int y, int w, int h, const Look& look, int frame, uint32_t tint) {
    Canvas cell(w, h, 0);
    // A 62 x 62 cell gives s = 1; a 60 x 62 cell gives s of about 0.968, since the smaller side
    // rules.
    const double s = std::min(w, h) / 62.0;
    // The feet stand 2 pixels above the cell's bottom, centred across its width.
    if (look.creature) drawCreature(cell, w / 2.0, h - 2, s, look, frame);
    else drawPerson(cell, w / 2.0, h - 2, s, look, frame);
    cell = outlined(cell);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            uint32_t p = cell.get(xx, yy);
            // A nonzero tint keeps the tint's colour and scales alpha. An opaque pixel under tint
            // alpha 0xA0 becomes 255 * 160 / 255 = 160. Transparent pixels stay untouched.
            if (tint && (p >> 24)) p = withAlpha(tint, int((p >> 24) * (tint >> 24) / 255));
            // set writes rather than blends, so the whole cell, transparent pixels included,
            // replaces the target's pixels.
            cv.set(x + xx, y + yy, p);
        }
}

void drawPortrait(Canvas& cv, int x, int y, const Look& l, TextPainter& text) {
    Canvas p(200, 200, 0);
    // The background runs from the cloth colour mixed 70% towards white to the cloth mixed 30%
    // towards near-black.
    p.verticalGradient(0, 0, 200, 200, mix(l.cloth, 0xFFFFFFFFu, 0.7), mix(l.cloth, 0xFF202020u, 0.3));
    if (l.creature) {
        Look big = l;
        // The creature is drawn at scale 3.6 on frame 0, with its feet at y 168, just above the
        // name strip.
        drawCreature(p, 100, 168, 3.6, big, 0);
    } else {
        // A person's bust: shoulders centred on the bottom edge, then neck, face, hair, band, eyes
        // with highlights and mouth, in that covering order.
        p.fillEllipse(100, 200, 80, 55, l.cloth);
        p.fillRect(88, 130, 24, 30, 0xFFE8C4A4u);
        p.fillEllipse(100, 92, 48, 54, kSkin);
        p.fillEllipse(100, 60, 54, 36, l.hair);
        p.fillEllipse(56, 100, 14, 40, l.hair);
        p.fillEllipse(144, 100, 14, 40, l.hair);
        if (l.band) p.line(50, 66, 150, 66, 10, l.band);
        p.fillEllipse(82, 100, 7, 10, kInk);
        p.fillEllipse(118, 100, 7, 10, kInk);
        p.fillEllipse(84, 96, 2.5, 3, 0xFFFFFFFFu);
        p.fillEllipse(120, 96, 2.5, 3, 0xFFFFFFFFu);
        p.line(92, 124, 108, 124, 3, 0xFFA04040u);
    }
    // The translucent strip over the bottom 30 pixels keeps the white name readable on any
    // background.
    p.blendRect(0, 170, 200, 30, 0xB0101018u);
    text.drawCentred(p, 0, 170, 200, 30, 20, l.name, 0xFFFFFFFFu, 0xFF000000u, 1);
    p.frameRect(0, 0, 200, 200, 2, 0xFF202020u);
    // The portrait is pasted only after its frame is drawn.
    cv.paste(p, x, y);
}

}  // namespace qdata
