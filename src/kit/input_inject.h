// Test hooks for input: a test sets the keyboard and pad state of each frame
// directly, bypassing the window system, and reads the key-code table.
#pragma once

#include <cstdint>

#include "kit/luna.h"

namespace kit {

// While on, each LunaInput::UpdateKeyboardMouse takes the injected keys as
// this frame's snapshot instead of the real keyboard.
void SetInjectedKey(uint32_t dikCode, bool down);
void ClearInjectedKeys();  // all keys up, injection stays on
void StopInjectingKeys();  // back to the real keyboard
// Appends an event to the buffered keyboard queue (repeat events are dropped
// as the real ones are).
void InjectKeyEvent(uint32_t dikCode, bool down, bool repeat = false);
// Replaces pad number `pad` (0..15) by the given state; null removes it.
void SetInjectedJoystick(uint32_t pad, const LunaJoyState* state);
void StopInjectingJoysticks();

// A pad made in software that goes through the real SDL joystick path (for
// tests of GetJoystickData without hardware). Returns false when SDL cannot
// make one.
bool AttachVirtualPad(int axes, int buttons, int hats);
void SetVirtualPadAxis(int axis, int16_t value);
void SetVirtualPadHat(int hat, uint8_t sdlHatBits);
void SetVirtualPadButton(int button, bool down);
void DetachVirtualPad();

// The DirectInput code the keyboard table gives an SDL scancode number, and
// the scancode number of a DirectInput code (0 when none).
uint32_t DikForScancode(int sdlScancode);
int ScancodeForDik(uint32_t dikCode);

// Converts raw pad readings to the DirectInput layout: axes -32768..32767
// scaled to +-65535 with the dead zone, the hat bits to degrees.
int32_t ScaleJoystickAxis(int16_t raw);
int32_t HatToDegrees(uint8_t sdlHat);

}  // namespace kit
