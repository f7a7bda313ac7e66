/*
 * Each frame PollInput reads the pad (only while KeyMap allows it) and the keyboard, ORs their
 * action bits into one raw mask and hands it to UpdateInputMasks. That function shifts the last
 * raw mask into PreviousButtons and derives pressed, held and free from the pair. The globals here
 * are the only state. ReadPadButtons and ReadKeyboardButtons read only their arguments, so they
 * can be driven with made-up states.
 */
#include "input/input.h"

// Indexed by GameAction. The minimap and help both give kButtonHelp, so the masks cannot tell
// those two bindings apart.
const ButtonMask kActionBits[ACTION_COUNT] = {
    kButtonUp,     kButtonDown,       kButtonLeft,     kButtonRight,
    kButtonDecide, kButtonCancel,     kButtonStatus,   kButtonEnemyRange,
    kButtonNextUnit, kButtonHelp /* minimap */, kButtonHelp,
};

KeyMapRecord KeyMap = {};
ButtonMask RawButtons = 0;
ButtonMask PreviousButtons = 0;
InputMaskWords InputMasks = {};

namespace {

// A third of the full stick deflection; exactly this much sets nothing.
constexpr int32_t kStickThreshold = 21845;

constexpr uint32_t kPadButtonCount = sizeof(LunaJoyState::Button);

bool HatIs(int32_t hat, int32_t a, int32_t b, int32_t c) { return hat == a || hat == b || hat == c; }

}  // namespace

ButtonMask ReadPadButtons(const KeyMapRecord& map, const LunaJoyState& pad) {
  ButtonMask bits = 0;
  const int32_t hat = pad.Pov[0];
  // Hat values are in degrees, so a diagonal such as 45 sets both up and right.
  if (pad.Py < -kStickThreshold || HatIs(hat, 0, 45, 315)) bits |= kButtonUp;
  if (pad.Py > kStickThreshold || HatIs(hat, 135, 180, 225)) bits |= kButtonDown;
  if (pad.Px < -kStickThreshold || HatIs(hat, 225, 270, 315)) bits |= kButtonLeft;
  if (pad.Px > kStickThreshold || HatIs(hat, 45, 90, 135)) bits |= kButtonRight;
  for (int action = ACTION_DECIDE; action < ACTION_COUNT; ++action) {
    const uint32_t button = map.padButtons[action];
    // A button the pad state does not hold is never pressed.
    if (button < kPadButtonCount && pad.Button[button] == 1) bits |= kActionBits[action];
  }
  return bits;
}

ButtonMask ReadKeyboardButtons(const KeyMapRecord& map, bool (*isKeyDown)(uint32_t)) {
  ButtonMask bits = 0;
  for (int action = 0; action < ACTION_COUNT; ++action) {
    if (isKeyDown(map.keys[action])) bits |= kActionBits[action];
  }
  return bits;
}

void UpdateInputMasks(ButtonMask raw) {
  PreviousButtons = RawButtons;
  RawButtons = raw;
  // Example: previous 0x11 and raw 0x12 give pressed 0x02, held 0x10 and free 0xFFEC.
  InputMasks.pressed = static_cast<ButtonMask>(~PreviousButtons & RawButtons);
  InputMasks.held = static_cast<ButtonMask>(PreviousButtons & RawButtons);
  InputMasks.free = static_cast<ButtonMask>(~PreviousButtons & ~RawButtons);
}

void PollInput() {
  ButtonMask raw = 0;
  // A negative pad number (from a hand-edited key map) is never read.
  if (KeyMap.keyboardMode == 0 && KeyMap.padIndex >= 0) {
    LunaJoyState pad;
    if (LunaInput::GetJoystickData(static_cast<uint32_t>(KeyMap.padIndex), &pad)) {
      raw |= ReadPadButtons(KeyMap, pad);
    }
  }
  raw |= ReadKeyboardButtons(KeyMap, &LunaInput::IsKeyDown);
  UpdateInputMasks(raw);
}
