// Unit figures for the character sheets and portraits for the face sheets.
#pragma once
#include <string>

#include "canvas.h"
#include "text.h"

namespace qdata {

enum class Weapon { None, Dagger, Sword, Bow, Staff, Book, Spear, Shield, Axe, Fist, Wand };
Weapon weaponFromName(const std::string& name);

struct Look {
    bool creature = false;  // a familiar instead of a person
    uint32_t hair = 0;      // hair (people) or body (creatures)
    uint32_t cloth = 0;     // clothes (people) or markings (creatures)
    uint32_t band = 0;      // a head band for the outlaws, 0 for none
    Weapon weapon = Weapon::None;
    std::string name;
};

// One walking frame (0-3) of a unit in a cell of w x h pixels at (x, y),
// on a transparent background. `tint` != 0 draws the whole figure as a
// flat silhouette of that colour (used for the "has acted" overlay).
void drawFigure(Canvas& cv, int x, int y, int w, int h, const Look& look, int frame, uint32_t tint = 0);
// A 200 x 200 portrait with the unit's name along the bottom.
void drawPortrait(Canvas& cv, int x, int y, const Look& look, TextPainter& text);

}  // namespace qdata
