// The preparation (sortie) screen, scene 3: a seven-entry menu, sortie
// selection, the map mode (formation swap on the battle map) and the item
// screen with the bag. All of its state is the one global PrepScene record.
#pragma once

#include <cstdint>

// Values of PrepScene::mode.
enum PrepMode : int32_t {
  PREP_MENU = -1,
  PREP_SORTIE = 0,
  PREP_MAP = 1,
  PREP_ITEMS = 2,
};

constexpr int32_t kPrepMenuEntries = 7;
constexpr int32_t kBagTabCount = 6;

// One bag tab's list cursor: the position in the tab's list and the
// highlighted row (0 to 7) of the eight rows shown.
struct BagTabCursor {
  int32_t position = 0;
  int32_t row = 0;
};

struct PrepScene {
  int32_t frameCounter = 0;       // +1 every frame, 0 again at 1,000,000; the item screen blinks by it
  int32_t unitCursor = 0;         // item screen: chosen unit, index in the battle field's players
  int32_t itemMenuCursor = 0;     // item screen: entry 0-6 of the item menu
  int32_t partnerCursor = 0;      // item screen: exchange partner, index in players
  int32_t itemMode = 0;           // item screen mode 0-10
  int32_t itemCursor = 0;         // item screen: the unit's inventory slot
  int32_t partnerItemCursor = 0;  // item screen: the partner's inventory slot
  int32_t itemCount = 0;          // filled inventory slots last counted
  float listY = 720.0f;           // bag list: y of the sliding panel
  int32_t listAlpha = 0;          // bag list: fade-in alpha 0-255
  int32_t bagTab = 0;             // bag list: tab 0-5, in the order of the store's tabCounts
  int32_t holdCounter = 0;        // bag list: frames up or down has been held
  int32_t repeatDelay = 10;       // bag list: frames before key repeat starts
  int32_t repeatInterval = 4;     // bag list: frames between repeated steps
  int32_t tabTop[kBagTabCount] = {};  // per tab, one more than the first shown position
  BagTabCursor tabCursors[kBagTabCount] = {};
  float scrollBarY = 0.0f;        // bag list: animated offset of the scroll-bar knob
  int32_t sortieCursor = 0;       // sortie selection: cursor position
  int32_t mode = PREP_MENU;       // PrepMode
  int32_t menuCursor = 0;         // menu entry 0-6
};

extern PrepScene g_PrepScene;

// The start values of the record (run once by the static set-up).
void InitPrepScene();
// Puts the screen back to its menu: mode, menu cursor, the item screen's
// cursors and mode, the bag list's panel, tab, key repeat and tab positions.
// The sortie cursor, the exchange partner, the last item count and the
// scroll bar keep their values.
void ResetPrepScene();

// Runs scene 3 for one frame: input and drawing.
void UpdatePrepScene();
void DrawPrepMenu();
void UpdateSortieSelect();
void DrawSortieSelect();
// Begin and finish the frame's sprite and font batches.
void ResetPrepSprites();
void RenderPrepScene();
