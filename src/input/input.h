// Keyboard and game pad turned into button masks once per frame.
//
// The game knows eleven actions; KeyMap binds each to a DirectInput key code
// and (actions 4 to 10) to a pad button. PollInput builds this frame's raw
// mask and from it and the previous frame's the three words every screen reads:
// pressed (down now, up before), held (down in both) and free (up in both).
#pragma once

#include <cstdint>

#include "kit/luna.h"

using ButtonMask = uint16_t;

enum : ButtonMask {
  kButtonUp = 0x1,
  kButtonDown = 0x2,
  kButtonLeft = 0x4,
  kButtonRight = 0x8,
  kButtonDecide = 0x10,
  kButtonCancel = 0x20,
  kButtonStatus = 0x40,
  kButtonEnemyRange = 0x80,
  kButtonNextUnit = 0x100,
  kButtonHelp = 0x200,  // set by the help and by the minimap binding
};

// Action numbers: they index KeyMap.keys and KeyMap.padButtons.
enum GameAction : int {
  ACTION_UP = 0,
  ACTION_DOWN = 1,
  ACTION_LEFT = 2,
  ACTION_RIGHT = 3,
  ACTION_DECIDE = 4,
  ACTION_CANCEL = 5,
  ACTION_STATUS = 6,
  ACTION_ENEMY_RANGE = 7,
  ACTION_NEXT_UNIT = 8,
  ACTION_MINIMAP = 9,
  ACTION_HELP = 10,
  ACTION_COUNT = 11,
};

// The mask bit of each action.
extern const ButtonMask kActionBits[ACTION_COUNT];

// The bindings. Zero until LoadKeyMap runs.
struct KeyMapRecord {
  uint8_t keys[ACTION_COUNT];        // DirectInput key code of each action
  uint8_t keyboardMode;              // non-zero: keyboard only, the pad is not read
  int8_t padIndex;                   // the pad that is read
  uint8_t padButtons[ACTION_COUNT];  // pad button of actions 4 to 10 (0 to 3 unused)
};

extern KeyMapRecord KeyMap;

struct InputMaskWords {
  ButtonMask pressed;  // down this frame, up the frame before
  ButtonMask held;     // down in both frames
  ButtonMask free;     // up in both frames
};

extern ButtonMask RawButtons;       // this frame's state
extern ButtonMask PreviousButtons;  // the previous frame's state
extern InputMaskWords InputMasks;   // written only by PollInput

// Once per frame, after the kit refreshed its keyboard and pad state.
void PollInput();

// The parts of PollInput, each on given states:
// the pad's bits (directions from stick and hat, actions 4 to 10 from buttons);
ButtonMask ReadPadButtons(const KeyMapRecord& map, const LunaJoyState& pad);
// the keyboard's bits, isKeyDown telling whether a DirectInput key is down;
ButtonMask ReadKeyboardButtons(const KeyMapRecord& map, bool (*isKeyDown)(uint32_t));
// moves RawButtons to PreviousButtons, stores raw and recomputes InputMasks.
void UpdateInputMasks(ButtonMask raw);
