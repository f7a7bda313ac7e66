/*
 * Runs the key configuration panel that opens from the configuration screen. Update is called once
 * per frame: its first call runs Begin, which copies KeyMap into sets[0] and probes the pads. It
 * then merges pad direction edges, the buffered arrow keys and the bound direction buttons into
 * navigation, and hands control to the menu, capture or reset-confirm handler for mode. A capture
 * first takes one direction input to choose keyboard or pad, then takes one binding per step; when
 * the steps run out it writes KeyMap and saves it. Draw works from shownMode and eases the cursor
 * bars toward targetX and targetY. ClearFlags sets begun back to 0 so the next Update starts over.
 */
#include "screens/key_config.h"

#include <cstdio>
#include <cstring>

#include "assets/font_table.h"
#include "battle/units/unit_draw.h"
#include "input/key_map.h"
#include "screens/config_screen.h"
#include "screens/title_scene.h"

// The one manager the title scene updates and draws.
CKeyConfigManager KeyConfigManager;

namespace {

// DirectInput codes the screen treats on its own.
constexpr int32_t kKeyEscape = 1;
// Raw arrow codes, checked against the buffered key so the menus move even when an arrow is not
// bound.
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;

// Indices into navigation, padDir and padDirPrev.
enum Direction { DIR_UP = 0, DIR_DOWN = 1, DIR_LEFT = 2, DIR_RIGHT = 3 };

// The pad button numbers KeyMap can hold, and the pads it can name.
constexpr int32_t kKeyMapButtonLimit = 17;
constexpr int32_t kKeyMapPadLimit = 3;

// Button bytes the kit's pad state holds; the capture never looks past them.
constexpr int32_t kPadStateButtons = static_cast<int32_t>(sizeof(LunaJoyState::Button));
constexpr int32_t kCapturedButtonSlots =
    kPadStateButtons < kKeyConfigButtonSlots ? kPadStateButtons : kKeyConfigButtonSlots;

constexpr int32_t kConfigSprite = 12;
constexpr float kPanelZ = 32797.0f;
constexpr float kWindowZ = 32777.0f;
constexpr float kTextZ = 32767.0f;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// Takes the source rectangle first, which is the reverse of DrawSlotQuad's order.
void Quad(LunaRect src, LunaRect dst, float z, uint32_t color) { DrawSlotQuad(kConfigSprite, dst, z, src, color); }

// The help line under the panels.
void HelpLine(int32_t font, const char* text) { DrawFontText(font, text, 210, 625, kTextZ, kOpaque); }

// Indexed by menuCursor (0 capture, 1 reset, 2 leave).
const char* const kMenuHelp[3] = {
    "決定キーで設定をはじめます。（初期はZキーです）",
    "設定を初期化します。",
    "キーコンフィグ終了です。楽しく遊んでください♪",
};

// The prompt of each capture step.
const char* const kCapturePrompts[kKeyConfigStepDone] = {
    "十字キーをどれか一つ押してください。（キーボードは1つずつ）",
    "十字キーをどれか一つ押してください。（キーボードは1つずつ）",
    "十字キーをどれか一つ押してください。（キーボードは1つずつ）",
    "十字キーをどれか一つ押してください。（キーボードは1つずつ）",
    "決定に使うボタンを押してください。",
    "キャンセルに使うボタンを押してください。",
    "キャラクターにフォーカスが合った状態でステータスを表示します",
    "敵の攻撃範囲を一括表示/非表示します",
    "未行動の他のキャラクターにフォーカスを移します。敵キャラの場合は他の敵キャラに。",
    "ミニマップを表示します。全体把握に使ってください。",
    "項目のヘルプメッセージを表示します。ステータス画面などで。",
};

const char* const kDirectionNames[4] = {"↑", "↓", "←", "→"};

// Menu items along the top of the panel: source x, width, destination x and
// where the vertical cursor bar goes for it.
struct MenuItemLook {
  float srcX, width, dstX, cursorX;
};
// The item's unselected look is at source y 0 and its selected look at y 29; cursorX is the
// targetX that UpdateMenu sets for it.
constexpr MenuItemLook kMenuItems[3] = {
    {1200, 98, 646, 660},
    {1344, 123, 790, 824},
    {1508, 97, 954, 960},
};

// The four directions of a pad, up winning over down and right over left.
void PadDirections(const LunaJoyState& pad, uint8_t dir[4]) {
  // Pad bits go through KeyMap's button mapping, so the result depends on the set in force. A pad
  // that reports up and down together counts as up only.
  const ButtonMask bits = ReadPadButtons(KeyMap, pad);
  dir[DIR_UP] = (bits & kButtonUp) != 0;
  dir[DIR_DOWN] = !dir[DIR_UP] && (bits & kButtonDown) != 0;
  dir[DIR_RIGHT] = (bits & kButtonRight) != 0;
  dir[DIR_LEFT] = !dir[DIR_RIGHT] && (bits & kButtonLeft) != 0;
}

// In kKeyNames these codes are F1 to F10, F11 and F12; capture never takes them as bindings.
bool FunctionKey(int32_t code) { return (code >= 59 && code <= 68) || code == 87 || code == 88; }

// Set 0 as the screen shows KeyMap: directions have no pad button.
BindingSet SetFromKeyMap() {
  // keyboardMode is reduced to 0 or 1. Direction rows get -1 because a pad's directions come from
  // its stick and hat, not from a numbered button.
  BindingSet set = {};
  set.keyboardMode = KeyMap.keyboardMode != 0 ? 1 : 0;
  set.padIndex = KeyMap.padIndex;
  for (int32_t a = 0; a < ACTION_COUNT; ++a) {
    set.keys[a] = KeyMap.keys[a];
    set.padButtons[a] = a < ACTION_DECIDE ? -1 : KeyMap.padButtons[a];
  }
  return set;
}

struct KeyName {
  int32_t code;
  const char* name;
};

// Every DirectInput keyboard constant, by code.
constexpr KeyName kKeyNames[] = {
    {1, "ESCAPE"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"},
    {10, "9"}, {11, "0"}, {12, "MINUS"}, {13, "EQUALS"}, {14, "BACK"}, {15, "TAB"}, {16, "Q"},
    {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"},
    {25, "P"}, {26, "LBRACKET"}, {27, "RBRACKET"}, {28, "RETURN"}, {29, "LCONTROL"}, {30, "A"},
    {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, "SEMICOLON"}, {40, "APOSTROPHE"}, {41, "GRAVE"}, {42, "LSHIFT"}, {43, "BACKSLASH"},
    {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, "COMMA"},
    {52, "PERIOD"}, {53, "SLASH"}, {54, "RSHIFT"}, {55, "MULTIPLY"}, {56, "LMENU"}, {57, "SPACE"},
    {58, "CAPITAL"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"},
    {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "NUMLOCK"}, {70, "SCROLL"},
    {71, "NUMPAD7"}, {72, "NUMPAD8"}, {73, "NUMPAD9"}, {74, "SUBTRACT"}, {75, "NUMPAD4"},
    {76, "NUMPAD5"}, {77, "NUMPAD6"}, {78, "ADD"}, {79, "NUMPAD1"}, {80, "NUMPAD2"},
    {81, "NUMPAD3"}, {82, "NUMPAD0"}, {83, "DECIMAL"}, {86, "OEM_102"}, {87, "F11"}, {88, "F12"},
    {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "KANA"}, {115, "ABNT_C1"}, {121, "CONVERT"},
    {123, "NOCONVERT"}, {125, "YEN"}, {126, "ABNT_C2"}, {141, "NUMPADEQUALS"}, {144, "PREVTRACK"},
    {145, "AT"}, {146, "COLON"}, {147, "UNDERLINE"}, {148, "KANJI"}, {149, "STOP"}, {150, "AX"},
    {151, "UNLABELED"}, {153, "NEXTTRACK"}, {156, "NUMPADENTER"}, {157, "RCONTROL"}, {160, "MUTE"},
    {161, "CALCULATOR"}, {162, "PLAYPAUSE"}, {164, "MEDIASTOP"}, {174, "VOLUMEDOWN"},
    {176, "VOLUMEUP"}, {178, "WEBHOME"}, {179, "NUMPADCOMMA"}, {181, "DIVIDE"}, {183, "SYSRQ"},
    {184, "RMENU"}, {197, "PAUSE"}, {199, "HOME"}, {200, "UP"}, {201, "PRIOR"}, {203, "LEFT"},
    {205, "RIGHT"}, {207, "END"}, {208, "DOWN"}, {209, "NEXT"}, {210, "INSERT"}, {211, "DELETE"},
    {219, "LWIN"}, {220, "RWIN"}, {221, "APPS"}, {222, "POWER"}, {223, "SLEEP"}, {227, "WAKE"},
    {229, "WEBSEARCH"}, {230, "WEBFAVORITES"}, {231, "WEBREFRESH"}, {232, "WEBSTOP"},
    {233, "WEBFORWARD"}, {234, "WEBBACK"}, {235, "MYCOMPUTER"}, {236, "MAIL"}, {237, "MEDIASELECT"},
};

}  // namespace

// Linear search of kKeyNames; a code with no entry, including 0, gives "unknown".
const char* KeyNameOfCode(int32_t code) {
  for (const KeyName& k : kKeyNames) {
    if (k.code == code) return k.name;
  }
  return "unknown";
}

CKeyConfigManager::CKeyConfigManager() {}

void CKeyConfigManager::ResetCursor() { menuCursor = 0; }

// With begun at 0 the next Update calls Begin again, so the screen reopens on the menu with
// sets[0] reread from KeyMap.
void CKeyConfigManager::ClearFlags() {
  begun = 0;
  finished = 0;
}

bool CKeyConfigManager::IsFinished() { return finished != 0; }

// Only set 0 exists; any other number is ignored.
void CKeyConfigManager::SelectSet(int32_t set) { requestedSet = set == 0 ? 0 : -1; }

// Resets every cursor and both modes, so each opening starts on the menu.
void CKeyConfigManager::Begin() {
  menuCursor = 0;
  confirmCursor = 0;
  shownMode = KEYCONFIG_MENU;
  mode = KEYCONFIG_MENU;
  step = 0;
  finished = 0;
  sets[0] = SetFromKeyMap();
  // Pads are looked for once: one connected later is not seen here.
  for (int32_t p = 0; p < kKeyConfigPadCount; ++p) {
    padStatePrev[p] = LunaJoyState{};
    // A pad counts as present only if it answers here. The read also seeds padStatePrev, so a
    // button already held on the first frame is not taken as a new press.
    padPresent[p] = LunaInput::GetJoystickData(static_cast<uint32_t>(p), &padStatePrev[p]) ? 1 : 0;
    std::memset(padDir[p], 0, sizeof padDir[p]);
    std::memset(padDirPrev[p], 0, sizeof padDirPrev[p]);
  }
  std::memset(newButtons, 0, sizeof newButtons);
}

// Frame order matters: the navigation arrays are rebuilt first, then the handler runs, then the
// previous-frame copies are stored, so every handler compares this frame with the last.
void CKeyConfigManager::Update() {
  if (begun == 0) {
    Begin();
    begun = 1;
  }
  // A set requested through SelectSet skips the menu and starts a capture of that set at once,
  // with a fresh working copy in edit.
  if (requestedSet == 0) {
    menuCursor = requestedSet;
    mode = KEYCONFIG_CAPTURE;
    step = 0;
    edit = sets[requestedSet];
    requestedSet = -1;
  }
  // shownMode is brought up to date before the handler can change mode, so Draw shows the mode
  // that ran this frame. A mode change made last frame restarts step at 0.
  if (mode != shownMode) {
    shownMode = mode;
    step = 0;
  }

  // Moves from the pads: a direction that is set now and was not last frame.
  std::memset(navigation, 0, sizeof navigation);
  for (int32_t p = 0; p < kKeyConfigPadCount; ++p) {
    if (!padPresent[p]) continue;
    // A pad unplugged since reads as released.
    if (!LunaInput::GetJoystickData(static_cast<uint32_t>(p), &padState[p])) padState[p] = LunaJoyState{};
    PadDirections(padState[p], padDir[p]);
    for (int d = 0; d < 4; ++d) {
      // Only the frame on which a direction becomes set counts, so holding the stick moves a
      // cursor once.
      if (padDir[p][d] && !padDirPrev[p][d]) navigation[d] = 1;
    }
  }

  // One buffered key event per frame; the raw arrows move the menus unless
  // the arrow is itself a bound key of the keyboard set in force.
  uint32_t code = 0;
  LunaInput::GetBufferedKey(&code);
  key = static_cast<int32_t>(code);
  // The same code on two frames in a row counts once.
  if (key != prevKey) {
    const uint32_t k = static_cast<uint32_t>(key);
    if (key == kKeyUp) {
      if (!IsKeyboardKeyAssigned(k)) navigation[DIR_UP] = 1;
    } else if (key == kKeyDown) {
      if (!IsKeyboardKeyAssigned(k)) navigation[DIR_DOWN] = 1;
    } else if (key == kKeyRight) {
      if (!IsKeyboardKeyAssigned(k)) navigation[DIR_RIGHT] = 1;
    } else if (key == kKeyLeft) {
      if (!IsKeyboardKeyAssigned(k)) navigation[DIR_LEFT] = 1;
    }
  }

  // And from the bound keys: the first direction pressed.
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonUp) {
    navigation[DIR_UP] = 1;
  } else if (pressed & kButtonDown) {
    navigation[DIR_DOWN] = 1;
  } else if (pressed & kButtonRight) {
    navigation[DIR_RIGHT] = 1;
  } else if (pressed & kButtonLeft) {
    navigation[DIR_LEFT] = 1;
  }

  // Modes other than these three do nothing.
  switch (mode) {
    case KEYCONFIG_MENU: UpdateMenu(); break;
    case KEYCONFIG_CAPTURE: UpdateCapture(); break;
    case KEYCONFIG_RESET_CONFIRM: UpdateResetConfirm(); break;
    default: break;
  }

  // Absent pads are skipped, so their previous state stays as Begin left it.
  for (int32_t p = 0; p < kKeyConfigPadCount; ++p) {
    if (!padPresent[p]) continue;
    padStatePrev[p] = padState[p];
    std::memcpy(padDirPrev[p], padDir[p], sizeof padDir[p]);
  }
  prevKey = key;
}

void CKeyConfigManager::UpdateMenu() {
  // Escape opens the reset question directly, starting on answer 0.
  if (key == kKeyEscape) {
    mode = KEYCONFIG_RESET_CONFIRM;
    confirmCursor = 0;
    return;
  }
  // The three menu items wrap: right from 2 goes to 0 and left from 0 goes to 2.
  if (navigation[DIR_RIGHT]) ++menuCursor;
  if (navigation[DIR_LEFT]) --menuCursor;
  if (menuCursor < 0) menuCursor = 2;
  if (menuCursor > 2) menuCursor = 0;
  // The horizontal bar sits on the menu row; the vertical bar goes to the chosen item.
  targetY = 140.0f;
  targetX = kMenuItems[menuCursor].cursorX;

  if (!(InputMasks.pressed & kButtonDecide)) return;
  // Item 0 starts a capture of set 0, item 1 asks about a reset, and item 2 returns the title
  // scene to the configuration screen and restarts its frame count.
  switch (menuCursor) {
    case 0:
      step = 0;
      mode = KEYCONFIG_CAPTURE;
      edit = sets[0];
      break;
    case 1:
      confirmCursor = 0;
      mode = KEYCONFIG_RESET_CONFIRM;
      break;
    default:
      g_TitleScene.titleMode = TITLE_MODE_CONFIG;
      g_TitleScene.frameCount = 0;
      break;
  }
}

// Refuses no key, Escape, function keys and a key still repeated from last frame; only a new,
// usable press is taken.
bool CKeyConfigManager::TakeUsableKey(int32_t* taken) {
  if (key == 0 || key == kKeyEscape || FunctionKey(key) || key == prevKey) return false;
  *taken = key;
  return true;
}

// A refused or duplicate key leaves step where it was, so the same prompt waits for another key.
void CKeyConfigManager::CaptureKeyboardKey() {
  int32_t k = 0;
  if (!TakeUsableKey(&k)) return;
  // Decide and cancel may share a key with the later actions; nothing else may.
  for (int32_t a = 0; a < step; ++a) {
    if (step >= ACTION_STATUS && (a == ACTION_DECIDE || a == ACTION_CANCEL)) continue;
    if (edit.keys[a] == k) return;
  }
  edit.keys[step] = k;
  ++step;
}

// A button is new when it reads 1 now and did not read 1 last frame. Only the pad chosen at step 0
// is read; slots past kCapturedButtonSlots stay 0 from the memset.
void CKeyConfigManager::FindNewPadButtons() {
  std::memset(newButtons, 0, sizeof newButtons);
  const int32_t p = edit.padIndex;
  if (p < 0 || p >= kKeyConfigPadCount || !padPresent[p]) return;
  for (int32_t b = 0; b < kCapturedButtonSlots; ++b) {
    newButtons[b] = padState[p].Button[b] == 1 && padStatePrev[p].Button[b] != 1;
  }
}

// If several buttons go down on one frame, the lowest-numbered one is taken. Buttons already given
// to an earlier action from decide onward are refused, and step does not advance.
void CKeyConfigManager::CapturePadButton() {
  FindNewPadButtons();
  int32_t button = -1;
  for (int32_t b = 0; b < kKeyConfigButtonSlots; ++b) {
    if (newButtons[b]) {
      button = b;
      break;
    }
  }
  if (button < 0) return;
  for (int32_t a = ACTION_DECIDE; a < step; ++a) {
    if (edit.padButtons[a] == button) return;
  }
  edit.padButtons[step] = button;
  ++step;
}

void CKeyConfigManager::UpdateCapture() {
  // Rows are 29 pixels apart, so the bar follows the current step; for example, step 4 gives y 195
  // + 116 = 311.
  targetX = 750.0f;
  targetY = 195.0f + 29.0f * static_cast<float>(step);
  if (key == kKeyEscape) {
    mode = KEYCONFIG_MENU;  // the capture is dropped
    return;
  }

  // The first input decides the kind of set. A usable key wins over a pad moved on the same frame,
  // and the lowest-numbered moving pad is the one taken.
  if (step == 0) {
    int32_t movingPad = -1;
    for (int32_t p = 0; p < kKeyConfigPadCount && movingPad < 0; ++p) {
      if (!padPresent[p]) continue;
      for (int d = 0; d < 4; ++d) {
        if (padDir[p][d] && !padDirPrev[p][d]) movingPad = p;
      }
    }
    // Escape has already returned above, so this matches TakeUsableKey.
    const bool usableKey = key != 0 && !FunctionKey(key) && key != prevKey;
    if (usableKey) {
      edit.keyboardMode = 1;
      edit.keys[0] = key;
      step = 1;
    } else if (movingPad >= 0) {
      // A pad's directions are its stick and hat: go straight to decide.
      edit.padIndex = movingPad;
      edit.keyboardMode = 0;
      step = ACTION_DECIDE;
    }
  } else if (edit.keyboardMode) {
    CaptureKeyboardKey();
  } else {
    CapturePadButton();
  }
  // The capture stays open until every step has a binding.
  if (step < kKeyConfigStepDone) return;

  mode = KEYCONFIG_MENU;
  sets[0] = edit;
  if (edit.keyboardMode) {
    for (int32_t a = 0; a < ACTION_COUNT; ++a) KeyMap.keys[a] = static_cast<uint8_t>(edit.keys[a]);
  } else {
    // KeyMap names only the first pads and the lower buttons; the rest stays.
    if (edit.padIndex >= 0 && edit.padIndex < kKeyMapPadLimit) {
      KeyMap.padIndex = static_cast<int8_t>(edit.padIndex);
    }
    for (int32_t a = ACTION_DECIDE; a < ACTION_COUNT; ++a) {
      const int32_t b = edit.padButtons[a];
      if (b >= 0 && b < kKeyMapButtonLimit) KeyMap.padButtons[a] = static_cast<uint8_t>(b);
    }
  }
  // Saved at once; the new set is in force from the next frame's input.
  KeyMap.keyboardMode = edit.keyboardMode;
  SaveKeyMap();
  // Show what is now in force, not what was pressed.
  sets[0] = SetFromKeyMap();
}

void CKeyConfigManager::UpdateResetConfirm() {
  // The answer cursor is clamped, not wrapped; 0 resets and 1 keeps the current set.
  if (navigation[DIR_LEFT]) --confirmCursor;
  if (navigation[DIR_RIGHT]) ++confirmCursor;
  if (confirmCursor < 0) confirmCursor = 0;
  if (confirmCursor > 1) confirmCursor = 1;

  // Any of three inputs answers: decide, a new press of pad button 0, or a key that is neither an
  // arrow nor bound.
  bool answered = (InputMasks.pressed & kButtonDecide) != 0;
  for (int32_t p = 0; p < kKeyConfigPadCount && !answered; ++p) {
    if (padPresent[p] && padState[p].Button[0] == 1 && padStatePrev[p].Button[0] != 1) answered = true;
  }
  if (key != 0 && key != kKeyUp && key != kKeyDown && key != kKeyLeft && key != kKeyRight &&
      !IsKeyboardKeyAssigned(static_cast<uint32_t>(key))) {
    answered = true;
  }
  if (!answered) return;

  if (confirmCursor == 0) {
    // The default map is saved right away, so it replaces the stored bindings.
    KeyMap = DefaultKeyMap();
    sets[0] = SetFromKeyMap();
    SaveKeyMap();
  }
  mode = KEYCONFIG_MENU;
}

// ---------------------------------------------------------------- drawing

void CKeyConfigManager::Draw() {
  // While the configuration screen is active the panel fades down 10 per frame to 120; otherwise
  // it rises to 255. From 120 it takes 14 frames to become opaque.
  const int32_t titleMode = g_TitleScene.titleMode;
  if (titleMode == TITLE_MODE_KEY_CONFIG) DrawConfigScreen(g_ConfigScreen);  // dimmed, behind
  if (titleMode == TITLE_MODE_CONFIG) {
    panelAlpha -= 10;
    if (panelAlpha < 120) panelAlpha = 120;
  } else {
    panelAlpha += 10;
    if (panelAlpha > 255) panelAlpha = 255;
  }

  const uint32_t c = WhiteWithAlpha(panelAlpha);
  const bool active = titleMode == TITLE_MODE_KEY_CONFIG;
  Quad({58, 0, 798, 404}, {446, 136, 798, 404}, kPanelZ, c);
  // The cursor bars and the header are drawn only while key configuration has control.
  if (active) {
    Quad({58, 404, 1280, 52}, {0, shownY, 1280, 52}, kPanelZ, c);
    Quad({0, 0, 58, 720}, {shownX, 0, 58, 720}, kPanelZ, c);
    Quad({1608, 54, 228, 54}, {1031, 94, 228, 54}, kPanelZ, c);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const MenuItemLook& m = kMenuItems[i];
    Quad({m.srcX, menuCursor == i ? 29.0f : 0.0f, m.width, 29}, {m.dstX, 151, m.width, 29}, kPanelZ, c);
  }
  // One label row per action, 29 pixels apart, matching the cursor target of UpdateCapture.
  for (int32_t k = 0; k < ACTION_COUNT; ++k) {
    Quad({1200, 58.0f + 29.0f * k, 204, 29}, {676, 202.0f + 29.0f * k, 204, 29}, kPanelZ, c);
  }

  // Easing comes after the bars are drawn, so each frame shows last frame's eased position.
  shownX = EaseToward(shownX, targetX);
  shownY = EaseToward(shownY, targetY);

  switch (shownMode) {
    case KEYCONFIG_MENU: DrawMenu(); break;
    case KEYCONFIG_CAPTURE: DrawPrompt(); break;
    case KEYCONFIG_RESET_CONFIRM: DrawResetConfirm(); break;
    default: break;
  }
}

void CKeyConfigManager::DrawMenu() {
  // The help line is shown only while this screen has control, and only for a valid cursor.
  if (g_TitleScene.titleMode == TITLE_MODE_KEY_CONFIG && menuCursor >= 0 && menuCursor < 3) {
    HelpLine(FONT_BLACK18, kMenuHelp[menuCursor]);
  }
  const BindingSet& set = sets[0];
  if (set.keyboardMode) DrawKeyboardSet(set, ACTION_COUNT);
  else DrawPadSet(set, ACTION_COUNT);
}

void CKeyConfigManager::DrawPrompt() {
  const bool active = g_TitleScene.titleMode == TITLE_MODE_KEY_CONFIG;
  // Step 11 is drawn for one frame after the last action was taken; it has no prompt.
  if (active && step >= 0 && step < kKeyConfigStepDone) HelpLine(FONT_BLACK20, kCapturePrompts[step]);
  if (step > 0) {
    // Only the actions already captured are listed, so the list grows as step advances.
    const int32_t entries = step < ACTION_COUNT ? step : ACTION_COUNT;
    if (edit.keyboardMode) DrawKeyboardSet(edit, entries);
    else DrawPadSet(edit, entries);
  }
  if (active) {
    const float y = 29.0f * static_cast<float>(step);
    // Lights the label row of the action waiting for input.
    Quad({1404, 58 + y, 204, 29}, {676, 202 + y, 204, 29}, kPanelZ, WhiteWithAlpha(panelAlpha));
  }
}

void CKeyConfigManager::DrawResetConfirm() {
  const BindingSet& set = sets[0];
  if (set.keyboardMode) DrawKeyboardSet(set, ACTION_COUNT);
  else DrawPadSet(set, ACTION_COUNT);
  // The question window ignores panelAlpha and is always drawn opaque; the lit answer sits left
  // for 0 and right for 1.
  Quad({1608, 108, 430, 205}, {380, 166, 430, 205}, kWindowZ, kOpaque);
  if (confirmCursor == 0) Quad({1101, 152, 92, 33}, {456, 298, 92, 33}, kWindowZ, kOpaque);
  else Quad({1101, 185, 92, 33}, {641, 298, 92, 33}, kWindowZ, kOpaque);
}

void CKeyConfigManager::DrawPadSet(const BindingSet& set, int32_t entries) {
  const uint32_t c = WhiteWithAlpha(panelAlpha);
  char text[32];
  // text is reused: it shows the pad number first, then each button row rewrites it before that
  // row is drawn.
  std::snprintf(text, sizeof text, "パッド %d", static_cast<int>(set.padIndex));
  DrawFontText(FONT_WHITE22, text, 1000, 204, kTextZ, c);
  for (int32_t i = 0; i < entries && i < ACTION_COUNT; ++i) {
    const char* entry = text;
    // Direction rows show arrows, since set 0 keeps -1 there.
    if (i < ACTION_DECIDE) {
      entry = kDirectionNames[i];
    } else {
      std::snprintf(text, sizeof text, "%d", static_cast<int>(set.padButtons[i]));
    }
    DrawFontText(FONT_WHITE, entry, 900, 204 + 30 * i, kTextZ, c);
  }
}

void CKeyConfigManager::DrawKeyboardSet(const BindingSet& set, int32_t entries) {
  const uint32_t c = WhiteWithAlpha(panelAlpha);
  DrawFontText(FONT_WHITE22, "キーボード", 1000, 204, kTextZ, c);
  for (int32_t i = 0; i < entries && i < ACTION_COUNT; ++i) {
    // Each key is drawn by its name from kKeyNames.
    DrawFontText(FONT_WHITE, KeyNameOfCode(set.keys[i]), 900, 204 + 30 * i,
                               kTextZ, c);
  }
}
