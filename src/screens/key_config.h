// The key-configuration screen: title mode 5, opened from the configuration
// screen. A three-item menu (start setting, reset, exit), a capture that walks
// the eleven actions and records a key or pad button for each, and a yes/no
// confirmation that restores the default bindings. What a capture or a reset
// decides goes into KeyMap at once and is saved with SaveKeyMap.
#pragma once

#include <cstdint>

#include "input/input.h"
#include "kit/luna.h"

constexpr int32_t kKeyConfigPadCount = 16;     // pads the kit can report
constexpr int32_t kKeyConfigButtonSlots = 47;  // button numbers the capture looks at

// One set of bindings as the screen keeps it.
struct BindingSet {
  int32_t padIndex;                   // the pad the buttons belong to
  int32_t padButtons[ACTION_COUNT];   // pad button per action; -1 for the directions
  int32_t keys[ACTION_COUNT];         // DirectInput key code per action
  uint8_t keyboardMode;               // 1 keyboard set, 0 pad set
};

// Modes of the screen.
enum KeyConfigMode : int32_t {
  KEYCONFIG_MENU = 0,
  KEYCONFIG_CAPTURE = 1,
  KEYCONFIG_RESET_CONFIRM = 2,
};

// Capture step that means every action has been recorded.
constexpr int32_t kKeyConfigStepDone = ACTION_COUNT;

class CKeyConfigManager {
 public:
  CKeyConfigManager();

  virtual void Update();
  virtual void ResetCursor();               // menuCursor := 0
  virtual void Begin();                     // set-up on first use
  virtual void ClearFlags();                // begun, finished := 0
  virtual void Draw();
  virtual bool IsFinished();                // answers finished
  virtual void SelectSet(int32_t set);      // requests a capture of that set (only 0 exists)
  virtual ~CKeyConfigManager() = default;

  // The steps of Update and Draw.
  void UpdateMenu();
  void UpdateCapture();
  void UpdateResetConfirm();
  void CaptureKeyboardKey();
  bool TakeUsableKey(int32_t* taken);
  void CapturePadButton();
  void FindNewPadButtons();
  void DrawMenu();
  void DrawPrompt();
  void DrawResetConfirm();
  void DrawPadSet(const BindingSet& set, int32_t entries);
  void DrawKeyboardSet(const BindingSet& set, int32_t entries);

  float targetY = 0.0f, targetX = 0.0f;  // where the cursor bars are heading
  float shownY = 0.0f, shownX = 0.0f;    // where they are drawn
  int32_t panelAlpha = 0;                // this screen's panel, 120 to 255
  int32_t requestedSet = -1;             // -1: no set requested
  int32_t menuCursor = 0;                // menu item 0 to 2; also the set being edited
  int32_t confirmCursor = 0;             // 0 yes (reset), 1 no
  BindingSet sets[1] = {};               // set 0: the screen's copy of KeyMap
  BindingSet edit = {};                  // the set being captured
  LunaJoyState padState[kKeyConfigPadCount];
  LunaJoyState padStatePrev[kKeyConfigPadCount];
  uint8_t padDir[kKeyConfigPadCount][4] = {};      // up, down, left, right this frame
  uint8_t padDirPrev[kKeyConfigPadCount][4] = {};  // the same last frame
  uint8_t navigation[4] = {};                      // up, down, left, right moves this frame
  int32_t key = 0, prevKey = 0;                    // buffered key code now and last frame
  uint8_t padPresent[kKeyConfigPadCount] = {};     // pads that answered on first use
  uint8_t newButtons[kKeyConfigButtonSlots] = {};  // buttons of the captured pad that went down
  int32_t step = 0;                                // action being captured; 11 done
  int32_t shownMode = 0;                           // mode as this frame's update began
  int32_t mode = 0;                                // KeyConfigMode
  uint8_t begun = 0, finished = 0;
};

extern CKeyConfigManager KeyConfigManager;

// Display name of a DirectInput key code: the DIK_ constant's name without
// its prefix ("ESCAPE", "Z", "PREVTRACK"), or "unknown" for a code that has none.
const char* KeyNameOfCode(int32_t code);
