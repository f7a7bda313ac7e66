// Keyboard codes, pad scaling and the buffered key reader.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kit/input_inject.h"
#include "kit/luna.h"

namespace {

// Reads the fixture as whitespace-separated rows of a number and then a name. Empty lines and
// lines starting with '#' are skipped, a row that does not parse is dropped, and a repeated name
// keeps its last code. A missing file gives an empty map, which the callers' size checks catch.
std::map<std::string, uint32_t> DikNames() {
  std::map<std::string, uint32_t> names;
  std::ifstream in(std::string(Q_SOURCE_DIR) + "/tests/fixtures/kit/dik_names.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    uint32_t code;
    std::string name;
    if (row >> code >> name) names[name] = code;
  }
  return names;
}

TEST(KeyTable, SpotChecksAgainstTheDirectInputNames) {
  std::map<std::string, uint32_t> names = DikNames();
  // Requiring 144 names pins the fixture's full size, so a truncated or partly unparsed file fails
  // here before any lookup.
  ASSERT_EQ(names.size(), 144u);
  // SDL scancodes are USB usage numbers.
  struct Case {
    int scancode;
    const char* name;
  };
  const Case cases[] = {
      {41, "ESCAPE"}, {29, "Z"},      {27, "X"},       {40, "RETURN"},  {44, "SPACE"},
      {82, "UP"},     {81, "DOWN"},   {80, "LEFT"},    {79, "RIGHT"},   {225, "LSHIFT"},
      {88, "NUMPADENTER"}, {58, "F1"}, {228, "RCONTROL"}, {230, "RMENU"}, {30, "1"},
      {39, "0"},      {4, "A"},       {69, "F12"},     {98, "NUMPAD0"}, {137, "YEN"},
      {136, "KANA"},  {138, "CONVERT"},
  };
  // Each case checks both directions, so the two tables must be exact inverses for these keys.
  for (const Case& c : cases) {
    ASSERT_TRUE(names.count(c.name)) << c.name;
    EXPECT_EQ(kit::DikForScancode(c.scancode), names[c.name]) << c.name;
    EXPECT_EQ(kit::ScancodeForDik(names[c.name]), c.scancode) << c.name;
  }
}

TEST(KeyTable, EveryCodeTheTableGivesIsADirectInputCode) {
  std::map<std::string, uint32_t> names = DikNames();
  ASSERT_FALSE(names.empty());
  std::map<uint32_t, std::string> byCode;
  for (auto& n : names) byCode[n.second] = n.first;
  int mapped = 0;
  // Every scancode below 512 is tried; a zero code means that scancode has no key, so it is
  // skipped.
  for (int sc = 0; sc < 512; ++sc) {
    uint32_t dik = kit::DikForScancode(sc);
    if (!dik) continue;
    ++mapped;
    EXPECT_TRUE(byCode.count(dik)) << "scancode " << sc << " gives unknown code " << dik;
  }
  // Every key of a full-size Japanese or US keyboard has a code.
  EXPECT_GE(mapped, 110);
  // Letters, digits, function keys and the arrows all reach the table.
  for (const char* name : {"Q", "W", "P", "L", "M", "5", "F10", "F11", "HOME", "END", "PRIOR", "NEXT",
                           "INSERT", "DELETE", "LCONTROL", "LMENU", "BACK", "TAB", "CAPITAL"}) {
    EXPECT_NE(kit::ScancodeForDik(names[name]), 0) << name;
  }
}

TEST(PadScaling, AxesDeadZoneAndHat) {
  struct AxisCase {
    int16_t raw;
    int32_t want;
  };
  // Raw values up to 1637 either way fall in the dead zone and give 0. Past it the value roughly
  // doubles (1638 gives 3276, 16384 gives 32768), and both extremes give ±65535, so -32768 does
  // not reach -65536.
  const AxisCase axes[] = {{0, 0},         {32767, 65535}, {-32768, -65535}, {1637, 0},
                           {-1637, 0},     {1638, 3276},   {16384, 32768},   {-16384, -32768}};
  for (const AxisCase& c : axes) EXPECT_EQ(kit::ScaleJoystickAxis(c.raw), c.want) << c.raw;
  struct HatCase {
    uint8_t hat;
    int32_t degrees;
  };
  // SDL's hat bits: 1 up, 2 right, 4 down, 8 left.
  const HatCase hats[] = {{0, -1}, {1, 0}, {3, 45}, {2, 90}, {6, 135}, {4, 180}, {12, 225},
                          {8, 270}, {9, 315}, {5, -1}, {15, -1}};
  // Single bits and adjacent pairs give eight directions, clockwise from up in 45-degree steps. No
  // bits, or opposite bits such as 5 (up and down) or 15, give -1.
  for (const HatCase& c : hats) EXPECT_EQ(kit::HatToDegrees(c.hat), c.degrees) << (int)c.hat;
}

TEST(InjectedInput, SnapshotPadsAndBufferedKeys) {
  // The injected key reaches IsKeyDown only through the snapshot that UpdateKeyboardMouse takes; a
  // code far out of range, such as 100000, reads as up.
  kit::SetInjectedKey(44, true);
  LunaInput::UpdateKeyboardMouse();
  EXPECT_TRUE(LunaInput::IsKeyDown(44));
  EXPECT_FALSE(LunaInput::IsKeyDown(45));
  EXPECT_FALSE(LunaInput::IsKeyDown(100000));
  kit::ClearInjectedKeys();
  // The snapshot only changes at the next update.
  EXPECT_TRUE(LunaInput::IsKeyDown(44));
  LunaInput::UpdateKeyboardMouse();
  EXPECT_FALSE(LunaInput::IsKeyDown(44));
  kit::StopInjectingKeys();

  LunaJoyState pad;
  pad.Px = -65535;
  pad.Pov[0] = 90;
  pad.Button[3] = 1;
  kit::SetInjectedJoystick(1, &pad);
  LunaJoyState read;
  // The pad sits in slot 1 alone: slot 0 reads false, the count is 1, and index 16 is refused.
  EXPECT_FALSE(LunaInput::GetJoystickData(0, &read));
  ASSERT_TRUE(LunaInput::GetJoystickData(1, &read));
  EXPECT_EQ(read.Px, -65535);
  EXPECT_EQ(read.Pov[0], 90);
  EXPECT_EQ(read.Button[3], 1);
  EXPECT_EQ(LunaInput::GetJoystickCount(), 1u);
  EXPECT_FALSE(LunaInput::GetJoystickData(16, &read));
  kit::StopInjectingJoysticks();

  // Key-down gives its code; key-up gives false with 0; repeats are not presses.
  kit::InjectKeyEvent(44, true);
  kit::InjectKeyEvent(44, true, /*repeat=*/true);
  kit::InjectKeyEvent(44, false);
  kit::InjectKeyEvent(28, true);
  // Starting at 99 shows that each read overwrites the code. A key-up and an empty buffer both
  // return false with 0, so only the order of reads tells them apart, and the repeat adds nothing.
  uint32_t code = 99;
  EXPECT_TRUE(LunaInput::GetBufferedKey(&code));
  EXPECT_EQ(code, 44u);
  EXPECT_FALSE(LunaInput::GetBufferedKey(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(LunaInput::GetBufferedKey(&code));
  EXPECT_EQ(code, 28u);
  EXPECT_FALSE(LunaInput::GetBufferedKey(&code));
  EXPECT_EQ(code, 0u);
}

TEST(RealPad, VirtualPadReadsBackInDirectInputLayout) {
  ASSERT_TRUE(LunaInput::Initialize());
  ASSERT_TRUE(kit::AttachVirtualPad(6, 12, 1));
  EXPECT_EQ(LunaInput::GetJoystickCount(), 1u);
  // -32768 maps to -65535 as in the scaling test, 1000 lies under the 1637 dead-zone edge and
  // reads 0, and right plus down gives 135 degrees; none of this shows until UpdateJoysticks.
  kit::SetVirtualPadAxis(0, -32768);
  kit::SetVirtualPadAxis(1, 1000);  // inside the dead zone
  kit::SetVirtualPadHat(0, 2 | 4);  // right and down
  kit::SetVirtualPadButton(3, true);
  LunaInput::UpdateJoysticks();
  LunaJoyState st;
  ASSERT_TRUE(LunaInput::GetJoystickData(0, &st));
  EXPECT_EQ(st.Px, -65535);
  EXPECT_EQ(st.Py, 0);
  EXPECT_EQ(st.Pov[0], 135);
  EXPECT_EQ(st.Button[3], 1);
  EXPECT_EQ(st.Button[2], 0);
  EXPECT_FALSE(LunaInput::GetJoystickData(1, &st));
  kit::DetachVirtualPad();
  // Detaching empties slot 0 at once, without another update.
  EXPECT_FALSE(LunaInput::GetJoystickData(0, &st));
  LunaInput::Finalize();
}

}  // namespace
