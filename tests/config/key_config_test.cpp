// The key-configuration screen driven as a player meets it: keyboard events
// through the kit's key buffer, pads through injected pad states, the masks
// through the real input poll; the key map and its file checked after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/save_folder.h"
#include "input/input.h"
#include "input/key_map.h"
#include "kit/input_inject.h"
#include "screens/key_config.h"
#include "screens/title_scene.h"
#include "support/harness.h"

namespace {

// DirectInput codes used below.
enum : int32_t {
  ESC = 1, W = 17, I = 23, U = 22, S = 31, A = 30, D = 32, H = 35, J = 36, K = 37, L = 38,
  Z = 44, X = 45, F5 = 63, UP = 200, LEFT = 203, RIGHT = 205, DOWN = 208,
};

// One thing the player does: pressed in one frame, released in the next.
struct Input {
  enum Kind { KEY, STICK_UP, BUTTON } kind;
  int32_t value;  // key code or button number
  int32_t pad;
};
Input Key(int32_t code) { return {Input::KEY, code, 0}; }
Input Stick(int32_t pad) { return {Input::STICK_UP, 0, pad}; }
Input Button(int32_t pad, int32_t b) { return {Input::BUTTON, b, pad}; }

class KeyConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = harness::MakeTempFolder("keyconfig");
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    CreateSaveFolders();
    unlink(KeyMapFilePath().c_str());
    kit::ClearInjectedKeys();
    LunaInput::FlushBufferedKeys();
    for (uint32_t p = 0; p < 16; ++p) kit::SetInjectedJoystick(p, nullptr);
    KeyMap = DefaultKeyMap();
    g_TitleScene = TitleScene{};
    g_TitleScene.titleMode = TITLE_MODE_KEY_CONFIG;
    g_TitleScene.frameCount = 9;
    RawButtons = PreviousButtons = 0;
    screen_ = CKeyConfigManager();
  }
  void TearDown() override {
    kit::StopInjectingKeys();
    kit::StopInjectingJoysticks();
    LunaInput::FlushBufferedKeys();
  }
  void Connect(uint32_t pad) {
    pads_[pad] = LunaJoyState{};
    kit::SetInjectedJoystick(pad, &pads_[pad]);
  }
  // One frame: the kit's snapshot, the input poll, the screen's update.
  void Frame() {
    LunaInput::UpdateKeyboardMouse();
    PollInput();
    screen_.Update();
  }
  void Do(const Input& in) {
    for (int down = 1; down >= 0; --down) {
      if (in.kind == Input::KEY) {
        kit::SetInjectedKey(in.value, down);
        kit::InjectKeyEvent(in.value, down);
      } else {
        LunaJoyState& s = pads_[in.pad];
        if (in.kind == Input::STICK_UP) s.Py = down ? -65535 : 0;
        else s.Button[in.value] = down;
        kit::SetInjectedJoystick(in.pad, &s);
      }
      Frame();
    }
  }
  void Do(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) Do(in);
  }
  std::string File() const { return harness::ReadWholeFile(KeyMapFilePath()); }

  std::string home_;
  CKeyConfigManager screen_;
  std::map<uint32_t, LunaJoyState> pads_;
};

std::vector<int32_t> Keys(const KeyMapRecord& m) { return std::vector<int32_t>(m.keys, m.keys + ACTION_COUNT); }
std::vector<int32_t> Keys(const BindingSet& s) { return std::vector<int32_t>(s.keys, s.keys + ACTION_COUNT); }
std::vector<int32_t> Buttons(const KeyMapRecord& m) {
  return std::vector<int32_t>(m.padButtons + ACTION_DECIDE, m.padButtons + ACTION_COUNT);
}
std::vector<int32_t> Buttons(const BindingSet& s) {
  return std::vector<int32_t>(s.padButtons + ACTION_DECIDE, s.padButtons + ACTION_COUNT);
}

const std::vector<int32_t> kDefaultKeys = {UP, DOWN, LEFT, RIGHT, Z, X, 46, 47, A, 57, S};
const std::vector<int32_t> kDefaultButtons = {0, 1, 2, 3, 6, 8, 7};

TEST_F(KeyConfigTest, KeyboardCaptures) {
  struct Case {
    const char* what;
    std::vector<Input> inputs;  // after decide on the menu's first item
    std::vector<int32_t> keys;  // KeyMap afterwards
    int32_t mode;
    int32_t step;
  };
  const Case cases[] = {
      {"eleven keys",
       {Key(W), Key(S), Key(A), Key(D), Key(J), Key(K), Key(L), Key(I), Key(U), Key(H), Key(ESC + 56)},
       {W, S, A, D, J, K, L, I, U, H, 57},
       KEYCONFIG_MENU, 0},
      // Z again for down is ignored, so is F5; the minimap may share decide's key.
      {"repeats and function keys ignored",
       {Key(Z), Key(Z), Key(F5), Key(X), Key(A), Key(D), Key(J), Key(K), Key(L), Key(I), Key(U), Key(J), Key(H)},
       {Z, X, A, D, J, K, L, I, U, J, H},
       KEYCONFIG_MENU, 0},
      // Status's key may not serve the minimap; cancel's may.
      {"minimap may not take status's key",
       {Key(W), Key(S), Key(A), Key(D), Key(J), Key(K), Key(L), Key(I), Key(U), Key(L), Key(K), Key(H)},
       {W, S, A, D, J, K, L, I, U, K, H},
       KEYCONFIG_MENU, 0},
      // Escape drops the capture: nothing is stored.
      {"escape drops", {Key(W), Key(S), Key(ESC)}, kDefaultKeys, KEYCONFIG_MENU, 0},
      {"unfinished", {Key(W), Key(S), Key(A)}, kDefaultKeys, KEYCONFIG_CAPTURE, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Do(Key(Z));  // decide on "start setting"
    ASSERT_EQ(screen_.mode, KEYCONFIG_CAPTURE);
    Do(c.inputs);
    EXPECT_EQ(Keys(KeyMap), c.keys);
    EXPECT_EQ(screen_.mode, c.mode);
    if (c.mode == KEYCONFIG_CAPTURE) {
      EXPECT_EQ(screen_.step, c.step);
    }
    const bool committed = c.keys != kDefaultKeys;
    EXPECT_EQ(KeyMap.keyboardMode, committed ? 1 : 0);
    EXPECT_EQ(Buttons(KeyMap), kDefaultButtons);
    EXPECT_EQ(File().empty(), !committed);
    if (committed) {
      EXPECT_EQ(screen_.sets[0].keyboardMode, 1);
      EXPECT_EQ(Keys(screen_.sets[0]), c.keys);
    }
  }
}

TEST_F(KeyConfigTest, KeyMapFileAfterAKeyboardCapture) {
  Do(Key(Z));
  Do({Key(W), Key(S), Key(A), Key(D), Key(J), Key(K), Key(L), Key(I), Key(U), Key(57), Key(H)});
  EXPECT_EQ(File(),
            "[CONTROLLER]\r\nPAD=0\r\nKEYBOARD=1\r\nPAD_1=0\r\nPAD_2=1\r\nPAD_3=2\r\nPAD_4=3\r\n"
            "PAD_5=6\r\nPAD_6=7\r\nPAD_7=8\r\nKEY_UP=17\r\nKEY_DOWN=31\r\nKEY_RIGHT=32\r\n"
            "KEY_LEFT=30\r\nKEY_1=36\r\nKEY_2=37\r\nKEY_3=38\r\nKEY_4=23\r\nKEY_5=22\r\nKEY_6=35\r\n"
            "KEY_7=57\r\n");
  // The keyboard-only choice is read back even with a pad connected.
  Connect(0);
  KeyMap = KeyMapRecord{};
  LoadKeyMap();
  EXPECT_EQ(KeyMap.keyboardMode, 1);
  EXPECT_EQ(Keys(KeyMap), (std::vector<int32_t>{W, S, A, D, J, K, L, I, U, 57, H}));
}

TEST_F(KeyConfigTest, PadCaptures) {
  struct Case {
    const char* what;
    std::vector<uint32_t> connected;
    std::vector<Input> inputs;  // after decide on the menu's first item
    int32_t padIndex;           // KeyMap afterwards
    std::vector<int32_t> buttons;
    int32_t shownPad;           // what set 0 shows afterwards
    std::vector<int32_t> shownButtons;
  };
  const Case cases[] = {
      // The stick picks the pad and jumps to decide; a button twice counts once.
      {"pad 1",
       {0, 1},
       {Stick(1), Button(1, 5), Button(1, 5), Button(1, 6), Button(1, 7), Button(1, 8), Button(1, 9),
        Button(1, 10), Button(1, 11)},
       1, {5, 6, 7, 8, 9, 10, 11}, 1, {5, 6, 7, 8, 9, 10, 11}},
      // Buttons the key map cannot hold stay as they were, and the screen says so.
      {"high buttons",
       {0},
       {Stick(0), Button(0, 16), Button(0, 17), Button(0, 31), Button(0, 2), Button(0, 3), Button(0, 4),
        Button(0, 20)},
       0, {16, 1, 2, 2, 3, 4, 7}, 0, {16, 1, 2, 2, 3, 4, 7}},
      // Pad 4 lends its buttons but the key map keeps its pad.
      {"pad 4",
       {0, 1, 2, 3, 4},
       {Stick(4), Button(4, 0), Button(4, 1), Button(4, 2), Button(4, 3), Button(4, 4), Button(4, 5),
        Button(4, 6)},
       0, {0, 1, 2, 3, 4, 5, 6}, 0, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KeyMap.keyboardMode = 1;
    for (uint32_t p : c.connected) Connect(p);
    Do(Key(Z));
    Do(c.inputs);
    EXPECT_EQ(screen_.mode, KEYCONFIG_MENU);
    EXPECT_EQ(KeyMap.padIndex, c.padIndex);
    EXPECT_EQ(Buttons(KeyMap), c.buttons);
    EXPECT_EQ(KeyMap.keyboardMode, 0);
    EXPECT_EQ(Keys(KeyMap), kDefaultKeys);
    EXPECT_EQ(screen_.sets[0].keyboardMode, 0);
    EXPECT_EQ(screen_.sets[0].padIndex, c.shownPad);
    EXPECT_EQ(Buttons(screen_.sets[0]), c.shownButtons);
    // The file holds the pad entries and no keyboard-only line.
    const std::string file = File();
    EXPECT_NE(file.find("\r\nPAD=" + std::to_string(c.padIndex) + "\r\nPAD_1=" + std::to_string(c.buttons[0])),
              std::string::npos);
    EXPECT_EQ(file.find("KEYBOARD"), std::string::npos);
  }
}

TEST_F(KeyConfigTest, ResetConfirmation) {
  struct Case {
    const char* what;
    uint8_t keyboardMode;
    std::vector<Input> inputs;  // from the menu
    int32_t mode;
    bool reset;
  };
  const Case cases[] = {
      {"escape then decide", 0, {Key(ESC), Key(Z)}, KEYCONFIG_MENU, true},
      {"the menu's reset item", 0, {Key(RIGHT), Key(Z), Key(Z)}, KEYCONFIG_MENU, true},
      {"no", 0, {Key(ESC), Key(RIGHT), Key(Z)}, KEYCONFIG_MENU, false},
      {"no, then back to yes", 0, {Key(ESC), Key(RIGHT), Key(LEFT), Key(Z)}, KEYCONFIG_MENU, true},
      // In pad mode any key but the arrows answers.
      {"X answers in pad mode", 0, {Key(ESC), Key(X)}, KEYCONFIG_MENU, true},
      {"arrows do not answer", 0, {Key(ESC), Key(UP), Key(DOWN)}, KEYCONFIG_RESET_CONFIRM, false},
      // In keyboard mode the bound keys other than decide do not.
      {"bound X does not answer", 1, {Key(ESC), Key(X)}, KEYCONFIG_RESET_CONFIRM, false},
      {"pad button 0 answers", 1, {Key(ESC), Button(0, 0)}, KEYCONFIG_MENU, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Connect(0);
    KeyMap.keyboardMode = c.keyboardMode;
    KeyMap.keys[ACTION_NEXT_UNIT] = D;
    KeyMap.padButtons[ACTION_HELP] = 12;
    Do(c.inputs);
    EXPECT_EQ(screen_.mode, c.mode);
    if (c.reset) {
      EXPECT_EQ(Keys(KeyMap), kDefaultKeys);
      EXPECT_EQ(Buttons(KeyMap), kDefaultButtons);
      EXPECT_EQ(KeyMap.keyboardMode, 0);
      EXPECT_EQ(KeyMap.padIndex, 0);
      EXPECT_EQ(Keys(screen_.sets[0]), kDefaultKeys);
      EXPECT_EQ(File().substr(0, 20), "[CONTROLLER]\r\nPAD=0\r");
    } else {
      EXPECT_EQ(KeyMap.keys[ACTION_NEXT_UNIT], D);
      EXPECT_EQ(KeyMap.padButtons[ACTION_HELP], 12);
      EXPECT_EQ(File(), "");
    }
  }
}

TEST_F(KeyConfigTest, MenuMovesAndLeaving) {
  struct Case {
    const char* what;
    uint8_t keyboardMode;
    std::vector<Input> inputs;
    int32_t menuCursor;
    int32_t titleMode;
    int32_t mode;
  };
  const Case cases[] = {
      {"right arrow", 0, {Key(RIGHT)}, 1, TITLE_MODE_KEY_CONFIG, KEYCONFIG_MENU},
      {"left wraps", 0, {Key(LEFT)}, 2, TITLE_MODE_KEY_CONFIG, KEYCONFIG_MENU},
      {"up and down do nothing", 0, {Key(UP), Key(DOWN)}, 0, TITLE_MODE_KEY_CONFIG, KEYCONFIG_MENU},
      {"a pad's stick does nothing either", 0, {Stick(0)}, 0, TITLE_MODE_KEY_CONFIG, KEYCONFIG_MENU},
      {"exit", 0, {Key(LEFT), Key(Z)}, 2, TITLE_MODE_CONFIG, KEYCONFIG_MENU},
      // The raw arrows move even when keyboard mode binds other keys to the directions.
      {"arrows beside D", 1, {Key(RIGHT), Key(D)}, 2, TITLE_MODE_KEY_CONFIG, KEYCONFIG_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Connect(0);
    KeyMap.keyboardMode = c.keyboardMode;
    if (c.keyboardMode) KeyMap.keys[ACTION_RIGHT] = D;
    Do(c.inputs);
    EXPECT_EQ(screen_.menuCursor, c.menuCursor);
    EXPECT_EQ(g_TitleScene.titleMode, c.titleMode);
    EXPECT_EQ(g_TitleScene.frameCount, c.titleMode == TITLE_MODE_CONFIG ? 0 : 9);
    EXPECT_EQ(screen_.mode, c.mode);
    EXPECT_EQ(File(), "");  // leaving without a capture writes nothing
  }
}

TEST_F(KeyConfigTest, AnArrowBoundInKeyboardModeActsOnlyAsItsAction) {
  KeyMap.keyboardMode = 1;
  KeyMap.keys[ACTION_RIGHT] = D;
  KeyMap.keys[ACTION_DECIDE] = RIGHT;  // the right arrow decides
  Do(Key(RIGHT));
  EXPECT_EQ(screen_.menuCursor, 0);
  EXPECT_EQ(screen_.mode, KEYCONFIG_CAPTURE);
}

TEST(KeyNames, EveryDirectInputCodeHasItsName) {
  std::ifstream in(std::string(Q_SOURCE_DIR) + "/tests/fixtures/kit/dik_names.tsv");
  ASSERT_TRUE(in);
  std::map<int32_t, std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int32_t code;
    std::string name;
    ASSERT_TRUE(row >> code >> name) << line;
    names[code] = name;
  }
  ASSERT_EQ(names.size(), 144u);
  for (int32_t code = -2; code <= 300; ++code) {
    auto it = names.find(code);
    EXPECT_STREQ(KeyNameOfCode(code), it == names.end() ? "unknown" : it->second.c_str()) << code;
  }
}

}  // namespace
