// Internal to the kit: key code translation and pad bookkeeping.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace kit {

// DirectInput key code of an SDL scancode, 0 when the key has none.
uint32_t DikFromScancode(SDL_Scancode scancode);
// Opens pads that appeared and forgets those that went.
void RefreshJoysticks();

}  // namespace kit
