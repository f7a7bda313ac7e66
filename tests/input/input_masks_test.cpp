// Button masks from frame to frame, pad and keyboard bits, and key queries.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/input.h"
#include "input/key_map.h"

namespace {

// One frame of the sequence: the raw mask fed to UpdateInputMasks and the three masks expected
// afterwards. From the cases, pressed is raw bits absent last frame, held is raw bits also present
// last frame, and free is bits set in neither frame. For example, raw Up|Z after raw Up gives
// pressed Z, held Up, free all but Up and Z.
struct MaskFrame {
  ButtonMask raw;
  ButtonMask pressed, held, free;
};

// A key (or a pair) going down and up across frames, each frame checked.
TEST(InputMasks, FollowRawStatesFrameByFrame) {
  struct Case {
    const char* name;
    std::vector<MaskFrame> frames;
  };
  // all covers the 16 bits the free mask is compared over, so a free expectation is written as
  // that complement of the raw bits.
  const ButtonMask Z = kButtonDecide;
  const ButtonMask all = 0xFFFF;
  const Case cases[] = {
      {"DownThreeFramesThenUp",
       {{Z, Z, 0, all & ~Z},
        {Z, 0, Z, all & ~Z},
        {Z, 0, Z, all & ~Z},
        {0, 0, 0, all & ~Z},
        {0, 0, 0, all},
        {0, 0, 0, all}}},
      {"TwoKeysOverlapping",
       {{kButtonUp, kButtonUp, 0, all & ~kButtonUp},
        {kButtonUp | Z, Z, kButtonUp, all & ~(kButtonUp | Z)},
        {Z, 0, Z, all & ~(kButtonUp | Z)},
        {0, 0, 0, all & ~Z}}},
      {"TapEveryOtherFrame", {{Z, Z, 0, all & ~Z}, {0, 0, 0, all & ~Z}, {Z, Z, 0, all & ~Z}}},
  };
  // Each case walks its frames from the first, counting from 1 in the failure message.
  for (const Case& c : cases) {
    // Two zero frames come first so that both the previous raw mask and the current one are zero,
    // whatever the last case left behind.
    UpdateInputMasks(0);
    UpdateInputMasks(0);
    int frame = 1;
    for (const MaskFrame& f : c.frames) {
      UpdateInputMasks(f.raw);
      EXPECT_EQ(InputMasks.pressed, f.pressed) << c.name << " frame " << frame;
      EXPECT_EQ(InputMasks.held, f.held) << c.name << " frame " << frame;
      EXPECT_EQ(InputMasks.free, f.free) << c.name << " frame " << frame;
      // RawButtons must mirror exactly the raw mask passed in this frame.
      EXPECT_EQ(RawButtons, f.raw);
      ++frame;
    }
  }
}

// The Centred case expects a default state with the hat at -1 to give no buttons, so every other
// case changes only what it names.
LunaJoyState Centred() {
  LunaJoyState s;
  return s;
}

// From the cases, hat angles count only at exact multiples of 45 from 0 to 315, with diagonals
// setting two bits. The stick needs more than 21845, a third of 65535, with negative y meaning up.
// Stick and hat bits are ORed, so up from the stick and down from the hat both appear. With the
// default map, pad buttons 0, 1, 2, 3 and 6 give decide, cancel, status, enemy range and next
// unit. Buttons 7 and 8 both give kButtonHelp, and button 5 is unbound.
TEST(PadButtons, SticksHatAndButtons) {
  struct Case {
    const char* name;
    int32_t x, y, hat;
    std::vector<int> down;   // buttons whose byte is 1
    uint8_t otherByte;       // written to button 5 (no action's default)
    ButtonMask expected;
  };
  const Case cases[] = {
      {"Centred", 0, 0, -1, {}, 0, 0},
      {"Hat45UpRight", 0, 0, 45, {}, 0, kButtonUp | kButtonRight},
      {"Hat30Nothing", 0, 0, 30, {}, 0, 0},
      {"Hat0Up", 0, 0, 0, {}, 0, kButtonUp},
      {"Hat90Right", 0, 0, 90, {}, 0, kButtonRight},
      {"Hat135DownRight", 0, 0, 135, {}, 0, kButtonDown | kButtonRight},
      {"Hat180Down", 0, 0, 180, {}, 0, kButtonDown},
      {"Hat225DownLeft", 0, 0, 225, {}, 0, kButtonDown | kButtonLeft},
      {"Hat270Left", 0, 0, 270, {}, 0, kButtonLeft},
      {"Hat315UpLeft", 0, 0, 315, {}, 0, kButtonUp | kButtonLeft},
      {"Hat360Nothing", 0, 0, 360, {}, 0, 0},
      {"StickAtThirdNothing", 21845, -21845, -1, {}, 0, 0},
      {"StickPastThirdUpRight", 21846, -21846, -1, {}, 0, kButtonUp | kButtonRight},
      {"StickDownLeft", -65535, 65535, -1, {}, 0, kButtonDown | kButtonLeft},
      {"StickUpHatDownBoth", 0, -30000, 180, {}, 0, kButtonUp | kButtonDown},
      {"DefaultButtons", 0, 0, -1, {0, 1, 2, 3, 6}, 0,
       kButtonDecide | kButtonCancel | kButtonStatus | kButtonEnemyRange | kButtonNextUnit},
      {"MinimapAndHelpShareBit", 0, 0, -1, {8}, 0, kButtonHelp},
      {"HelpButton", 0, 0, -1, {7}, 0, kButtonHelp},
      {"UnboundButtonNothing", 0, 0, -1, {5}, 0, 0},
      {"ByteTwoIsNotPressed", 0, 0, -1, {}, 2, 0},
  };
  const KeyMapRecord map = DefaultKeyMap();
  for (const Case& c : cases) {
    LunaJoyState pad = Centred();
    pad.Px = c.x;
    pad.Py = c.y;
    pad.Pov[0] = c.hat;
    for (int b : c.down) pad.Button[b] = 1;
    // When the case sets otherByte, decide is moved to button 5 and that byte is written there.
    // The ByteTwoIsNotPressed case expects nothing for the value 2, so only a byte of 1 counts as
    // down.
    if (c.otherByte != 0) {
      KeyMapRecord remapped = map;
      remapped.padButtons[ACTION_DECIDE] = 5;
      pad.Button[5] = c.otherByte;
      EXPECT_EQ(ReadPadButtons(remapped, pad), c.expected) << c.name;
      continue;
    }
    EXPECT_EQ(ReadPadButtons(map, pad), c.expected) << c.name;
  }
}

// Button numbers past the pad state's buttons read as never pressed.
TEST(PadButtons, NumbersOutsideThePadAreNeverPressed) {
  KeyMapRecord map = DefaultKeyMap();
  LunaJoyState pad = Centred();
  // Every byte is set to 1, so any number inside the pad would read as pressed.
  for (uint8_t& b : pad.Button) b = 1;
  for (int button : {32, 33, 100, 255}) {
    map.padButtons[ACTION_DECIDE] = static_cast<uint8_t>(button);
    EXPECT_EQ(ReadPadButtons(map, pad) & kButtonDecide, 0) << button;
  }
  // 31 still reads as pressed while 32 does not, which places the cut-off between them.
  map.padButtons[ACTION_DECIDE] = 31;
  EXPECT_NE(ReadPadButtons(map, pad) & kButtonDecide, 0);
}

// ReadKeyboardButtons takes a plain function pointer, so the set of held codes has to live in a
// global. It is cleared after the test so no later test sees stale keys.
std::set<uint32_t> g_down;
bool FakeKeyDown(uint32_t code) { return g_down.count(code) != 0; }

TEST(KeyboardButtons, DefaultKeys) {
  struct Case {
    const char* name;
    std::set<uint32_t> down;
    ButtonMask expected;
  };
  // The codes are the default map's: arrows 200, 208, 203 and 205, then KEY_1 to KEY_7 as 44, 45,
  // 46, 47, 30, 31 and 57. Both 31 and 57 land on kButtonHelp.
  const Case cases[] = {
      {"None", {}, 0},
      {"Arrows", {200, 208, 203, 205}, kButtonUp | kButtonDown | kButtonLeft | kButtonRight},
      {"ZXC", {44, 45, 46}, kButtonDecide | kButtonCancel | kButtonStatus},
      {"VIsEnemyRange", {47}, kButtonEnemyRange},
      {"AIsNextUnit", {30}, kButtonNextUnit},
      {"SpaceIsHelpBit", {57}, kButtonHelp},
      {"SIsHelpBit", {31}, kButtonHelp},
      {"UnboundKey", {16}, 0},
  };
  const KeyMapRecord map = DefaultKeyMap();
  for (const Case& c : cases) {
    g_down = c.down;
    EXPECT_EQ(ReadKeyboardButtons(map, &FakeKeyDown), c.expected) << c.name;
  }
  g_down.clear();
}

// A mode of 0 makes every code unassigned, even a bound one like 44. Any non-zero mode, 2
// included, checks the code against the default keys, where 16 is unbound.
TEST(IsKeyboardKeyAssigned, OnlyInKeyboardMode) {
  struct Case {
    uint8_t keyboardMode;
    uint32_t code;
    bool expected;
  };
  const Case cases[] = {
      {1, 44, true}, {1, 200, true}, {1, 57, true}, {1, 31, true},
      {1, 16, false}, {0, 44, false}, {0, 16, false}, {2, 205, true},
  };
  for (const Case& c : cases) {
    KeyMap = DefaultKeyMap();
    KeyMap.keyboardMode = c.keyboardMode;
    EXPECT_EQ(IsKeyboardKeyAssigned(c.code), c.expected)
        << int(c.keyboardMode) << " " << c.code;
  }
}

}  // namespace
