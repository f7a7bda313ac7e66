// PollInput on injected keyboard and pad states, and the pad rules of the
// key-map reader.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/input.h"
#include "input/key_map.h"
#include "kit/input_inject.h"

namespace {

class PollInputTest : public testing::Test {
 protected:
  void SetUp() override {
    kit::ClearInjectedKeys();
    // All 16 pad slots are emptied so no pad injected by an earlier test or case is still
    // connected when this one starts.
    for (uint32_t pad = 0; pad < 16; ++pad) kit::SetInjectedJoystick(pad, nullptr);
    KeyMap = DefaultKeyMap();
    // Two empty polls so every test starts with both frames up.
    Frame({});
    Frame({});
  }
  void TearDown() override {
    kit::StopInjectingKeys();
    kit::StopInjectingJoysticks();
  }
  // One frame: the given keys down (all others up), the kit refreshed, polled.
  void Frame(const std::vector<uint32_t>& keys) {
    kit::ClearInjectedKeys();
    for (uint32_t k : keys) kit::SetInjectedKey(k, true);
    // Keyboard and pads are refreshed before PollInput so the poll reads this frame's injected
    // state and not the one before.
    LunaInput::UpdateKeyboardMouse();
    LunaInput::UpdateJoysticks();
    PollInput();
  }
  // A button of -1 (or any negative) gives a pad with every button released; otherwise only that
  // one button reads as down.
  static LunaJoyState PadWith(int button) {
    LunaJoyState s;
    if (button >= 0) s.Button[button] = 1;
    return s;
  }
};

// Key 44 maps to decide in the default map. The table shows the timing: on the first frame down it
// is in pressed, on the next two it is in held, on the first frame up it is in neither, and only
// from the second frame up does free carry it.
TEST_F(PollInputTest, KeyDownThreeFramesThenUp) {
  const ButtonMask z = kButtonDecide;
  struct Expect {
    ButtonMask pressed, held;
    bool freeHasZ;
  };
  const std::vector<std::pair<bool, Expect>> frames = {
      {true, {z, 0, false}},  {true, {0, z, false}}, {true, {0, z, false}},
      {false, {0, 0, false}}, {false, {0, 0, true}}, {false, {0, 0, true}},
  };
  int n = 1;
  for (const auto& [down, e] : frames) {
    Frame(down ? std::vector<uint32_t>{44} : std::vector<uint32_t>{});
    EXPECT_EQ(InputMasks.pressed, e.pressed) << "frame " << n;
    EXPECT_EQ(InputMasks.held, e.held) << "frame " << n;
    EXPECT_EQ((InputMasks.free & z) != 0, e.freeHasZ) << "frame " << n;
    ++n;
  }
}

TEST_F(PollInputTest, PadAndKeyboardByMode) {
  struct Case {
    const char* name;
    uint8_t keyboardMode;
    int8_t padIndex;
    int padPresent;            // which pad number is connected, -1 none
    std::vector<uint32_t> keys;
    ButtonMask expected;
  };
  // The connected pad holds button 1 (cancel) with the hat at 90 (right).
  const Case cases[] = {
      {"PadAndKeyboardOred", 0, 0, 0, {44}, kButtonCancel | kButtonRight | kButtonDecide},
      {"KeyboardModeIgnoresPad", 1, 0, 0, {44}, kButtonDecide},
      {"KeyboardModeIgnoresPadNoKeys", 1, 0, 0, {}, 0},
      {"ChosenPadMissing", 0, 1, 0, {45}, kButtonCancel},
      {"SecondPadChosen", 0, 1, 1, {}, kButtonCancel | kButtonRight},
      {"NegativePadNeverRead", 0, -1, 0, {57}, kButtonHelp},
  };
  for (const Case& c : cases) {
    // SetUp is run again by hand for each case, because the loop runs inside one test and the
    // fixture resets only once per test.
    SetUp();
    KeyMap.keyboardMode = c.keyboardMode;
    KeyMap.padIndex = c.padIndex;
    if (c.padPresent >= 0) {
      LunaJoyState pad = PadWith(1);
      pad.Pov[0] = 90;
      // The pad is passed by address, so it must still exist when Frame polls it on the next line.
      kit::SetInjectedJoystick(static_cast<uint32_t>(c.padPresent), &pad);
    }
    Frame(c.keys);
    // Right after the empty polls of SetUp, everything down this frame is newly pressed, so
    // RawButtons and pressed must match. Pad button 1 gives cancel, hat 90 gives right, and keys
    // 44, 45 and 57 give decide, cancel and help.
    EXPECT_EQ(RawButtons, c.expected) << c.name;
    EXPECT_EQ(InputMasks.pressed, c.expected) << c.name;
    // Polling must never change the keyboard mode the case chose.
    EXPECT_EQ(KeyMap.keyboardMode, c.keyboardMode) << c.name;
  }
}

// The reader forces keyboard-only when the chosen pad is not among the pads
// counted from 0 (up to the first gap).
TEST_F(PollInputTest, ReaderCountsPads) {
  char pattern[] = "/tmp/poll_input_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/KeyMap.ini";
  struct Case {
    const char* name;
    std::vector<uint32_t> pads;
    const char* file;
    int count;
    uint8_t keyboardMode;
  };
  // From the table, a pad is used only when 0 <= PAD < count; otherwise keyboardMode is forced to
  // 1. The count stops at the first gap ({0, 2} counts 1) and comes out as 3 with pads 0 to 3
  // connected, so PAD=3 is refused there.
  const Case cases[] = {
      {"NoPadKeyboardZero", {}, "[CONTROLLER]\r\nPAD=0\r\nKEYBOARD=0\r\n", 0, 1},
      {"OnePadChosen", {0}, "[CONTROLLER]\r\nPAD=0\r\n", 1, 0},
      {"OnePadKeyboardFlag", {0}, "[CONTROLLER]\r\nPAD=0\r\nKEYBOARD=1\r\n", 1, 1},
      {"TwoPadsPadTwo", {0, 1}, "[CONTROLLER]\r\nPAD=2\r\n", 2, 1},
      {"ThreePadsPadTwo", {0, 1, 2}, "[CONTROLLER]\r\nPAD=2\r\n", 3, 0},
      {"FourPadsPadThree", {0, 1, 2, 3}, "[CONTROLLER]\r\nPAD=3\r\n", 3, 1},
      {"GapStopsCounting", {0, 2}, "[CONTROLLER]\r\nPAD=1\r\n", 1, 1},
      {"NegativePad", {0, 1, 2}, "[CONTROLLER]\r\nPAD=-1\r\n", 3, 1},
  };
  for (const Case& c : cases) {
    for (uint32_t pad = 0; pad < 16; ++pad) kit::SetInjectedJoystick(pad, nullptr);
    // A single state with every button released is used for each injected pad; only presence
    // matters to the count.
    LunaJoyState s;
    for (uint32_t pad : c.pads) kit::SetInjectedJoystick(pad, &s);
    // Writing in binary keeps the \r\n endings exactly as written. The temporary stream is flushed
    // and closed at the end of the statement, before the reader opens the file.
    std::ofstream(path, std::ios::binary) << c.file;
    EXPECT_EQ(CountConnectedPads(), c.count) << c.name;
    LoadKeyMapFrom(path);
    EXPECT_EQ(KeyMap.keyboardMode, c.keyboardMode) << c.name;
  }
  std::remove(path.c_str());
  rmdir(pattern);
}

}  // namespace
