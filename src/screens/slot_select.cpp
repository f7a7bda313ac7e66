/*
 * Runs the save-slot grid of the title. MoveSlotCursor and UpdateSlotSelect turn the pressed keys
 * into changes of SystemData's cursor and choice fields, and DrawSlotSelect with DrawSlotEntries
 * draws those same fields each frame on sprite slot 14. Every panel, cursor and number position
 * comes from SlotBasePoint, which puts slot n in column n/4 and row n%4, so numbering runs down
 * each column. Choosing a slot sets slotChosen and restarts the title's frame count, and the title
 * scene loads the slot once that count has run long enough.
 */
#include "screens/slot_select.h"

#include "assets/font_table.h"
#include "assets/screen_wipe.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "input/input.h"
#include "kit/luna.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "screens/config_screen.h"
#include "screens/title_scene.h"
#include "text/font_sprite.h"

namespace {

constexpr int32_t kSaveSpriteSlot = 14;
constexpr float kZ = 32767.0f;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr int32_t kSlotsPerColumn = 4;

const float kColumnBaseX[3] = {87, 477, 867};
const float kRowBaseY[4] = {74, 179, 284, 389};
// The cursor bars sit a little above and left of the panel.
constexpr float kCursorOffsetX = -14.0f;
constexpr float kCursorOffsetY = -11.0f;

// Every quad of this screen goes through here: same sheet, same depth, fully opaque.
void Quad(LunaRect dst, LunaRect src) {
  LunaSprite::DrawQuad(SlotSprite(kSaveSpriteSlot), dst, kZ, src, kOpaque, 1);
}

}  // namespace

SlotPoint SlotBasePoint(int32_t slot) {
  // An out-of-range slot, such as a button value, falls back to slot 0's place. Example: slot 5
  // gives column 1 and row 1, so the point is (477, 179).
  if (slot < 0 || slot >= kSaveSlotCount) slot = 0;
  return SlotPoint{kColumnBaseX[slot / kSlotsPerColumn], kRowBaseY[slot % kSlotsPerColumn]};
}

SlotPoint SlotCursorTarget(int32_t cursor) {
  // The two buttons have fixed targets and never reach SlotBasePoint, which would clamp them to
  // slot 0.
  if (cursor == kSlotLeftButton) return SlotPoint{420, 510};
  if (cursor == kSlotRightButton) return SlotPoint{808, 510};
  const SlotPoint base = SlotBasePoint(cursor);
  return SlotPoint{base.x + kCursorOffsetX, base.y + kCursorOffsetY};
}

int32_t SlotPanelRow(int32_t slotUsed) {
  if (slotUsed < 0) return 0;
  // Example: 7 gives row 3 and -2 gives row 0.
  return slotUsed > 3 ? 3 : slotUsed;
}

void MoveSlotCursor() {
  SystemDataRecord& s = SystemData;
  if (s.slotChosen) return;
  const ButtonMask pressed = InputMasks.pressed;
  int32_t& c = s.slotCursor;
  // Only slots 0 to 11 take these moves; a cursor on a button skips this block and is handled
  // below.
  if (c < kSaveSlotCount) {
    if (pressed & kButtonDown) {
      ++c;
      // Down from the bottom of any column reaches the left button.
      if (c == 4 || c == 8 || c == 12) c = kSlotLeftButton;
      PlaySe(SE_TITLE_FOCUS);
    }
    if (pressed & kButtonUp) {
      --c;
      // Up stops at slot 0 but does not stop at a column's top: from slot 4 it goes to slot 3, the
      // bottom of the previous column.
      if (c < 0) c = 0;
      PlaySe(SE_TITLE_FOCUS);
    }
    if (pressed & kButtonRight) {
      c += kSlotsPerColumn;
      // Right wraps to the first column: 9 becomes 13, then 1.
      if (c > 11) c -= 12;
      PlaySe(SE_TITLE_FOCUS);
    }
    if (pressed & kButtonLeft) {
      c -= kSlotsPerColumn;
      // Left wraps to the last column: 2 becomes -2, then 10.
      if (c < 0) c += 12;
      PlaySe(SE_TITLE_FOCUS);
    }
  }
  // The button row: each key acts only while the cursor is still on a button.
  auto onButton = [&] { return c == kSlotLeftButton || c == kSlotRightButton; };
  if (onButton() && (pressed & kButtonUp)) {
    // Each button leads up to the bottom slot of the column above it.
    c = c == kSlotLeftButton ? 3 : 7;
    PlaySe(SE_TITLE_FOCUS);
  }
  if (onButton() && (pressed & kButtonRight)) {
    c = c == kSlotLeftButton ? kSlotRightButton : kSlotLeftButton;
    PlaySe(SE_TITLE_FOCUS);
  }
  if (onButton() && (pressed & kButtonLeft)) {
    c = c == kSlotLeftButton ? kSlotRightButton : kSlotLeftButton;
    PlaySe(SE_TITLE_FOCUS);
  }
}

void UpdateSlotSelect() {
  SystemDataRecord& s = SystemData;
  MoveSlotCursor();
  const ButtonMask pressed = InputMasks.pressed;
  // Decide only counts on a real slot and only once. The frame count reset here is the one the
  // title's load delay is measured from.
  if ((pressed & kButtonDecide) && !s.slotChosen && s.slotCursor >= 0 &&
      s.slotCursor < kSaveSlotCount) {
    StartScreenWipe(7);
    g_TitleScene.frameCount = 0;
    s.currentSlot = s.slotCursor;
    s.slotChosen = 1;
    s.slotInUse = 1;
    // The slot is marked in use at once, so its panel row changes before the load.
    s.slotUsed[s.slotCursor] = 1;
    PlaySe(SE_TITLE_FOCUSDECIDE);
  }
  if ((pressed & kButtonCancel) && !s.slotChosen) {
    PlaySe(SE_FOCUS_CANCEL);
    g_TitleScene.titleMode = TITLE_MODE_MENU;
  }
}

void DrawSlotSelect() {
  SystemDataRecord& s = SystemData;
  // The target is recomputed every frame from the cursor, and the shown position eases toward it,
  // so the bars glide after each move.
  const SlotPoint target = SlotCursorTarget(s.slotCursor);
  s.slotTargetX = target.x;
  s.slotTargetY = target.y;
  s.slotShownX = EaseToward(s.slotShownX, s.slotTargetX);
  s.slotShownY = EaseToward(s.slotShownY, s.slotTargetY);
  Quad(LunaRect{0, s.slotShownY, 1280, 52}, LunaRect{0, 720, 1280, 52});
  Quad(LunaRect{s.slotShownX, 0, 58, 720}, LunaRect{676, 0, 58, 720});
  DrawSlotEntries();
  // Each button's source row is 426 while the cursor is on it and 368 otherwise.
  Quad(LunaRect{374, 500, 142, 58},
       LunaRect{0, s.slotCursor == kSlotLeftButton ? 426.0f : 368.0f, 142, 58});
  Quad(LunaRect{765, 500, 142, 58},
       LunaRect{142, s.slotCursor == kSlotRightButton ? 426.0f : 368.0f, 142, 58});
}

void DrawSlotEntries() {
  const SystemDataRecord& s = SystemData;
  const ChapterProgress& progress = g_ChapterProgress;
  // The font is null when the table has no FONT_BLACK20 entry.
  LFONTSPRITE font = FONT_BLACK20 < int32_t(FontTable.size()) ? FontTable[FONT_BLACK20] : nullptr;
  for (int32_t n = 0; n < kSaveSlotCount; ++n) {
    const SlotPoint p = SlotBasePoint(n);
    Quad(LunaRect{p.x, p.y, 327, 93},
         LunaRect{0, 93.0f * float(SlotPanelRow(s.slotUsed[n])), 327, 93});
    const int32_t chapter = s.slotChapter[n];
    // Chapter texts appear only for slots in use whose chapter is 0 or 1; any other chapter value
    // shows just the panel.
    if (s.slotUsed[n] >= 1 && (chapter == 0 || chapter == 1)) {
      const int32_t x = int32_t(p.x), y = int32_t(p.y) + 50;
      LunaFontSprite::DrawString(font, progress.chapterLabel[chapter].c_str(), x + 50, y, kZ,
                                 kOpaque);
      LunaFontSprite::DrawString(font, progress.chapterTitle[chapter].c_str(), x + 110, y, kZ,
                                 kOpaque);
    }
  }
  if (s.slotCursor >= 0 && s.slotCursor < kSaveSlotCount) {
    const SlotPoint p = SlotBasePoint(s.slotCursor);
    // Only styles 0 to 4 exist in the picture.
    const int32_t style = s.slotFrameStyle < 0 ? 0 : (s.slotFrameStyle > 4 ? 4 : s.slotFrameStyle);
    Quad(LunaRect{p.x - 11, p.y - 14, 349, 114}, LunaRect{327, 114.0f * float(style), 349, 114});
  }
  for (int32_t n = 0; n < kSaveSlotCount; ++n) {
    const SlotPoint p = SlotBasePoint(n);
    // The number strip holds 0 to 5 on one row and 6 to 11 on the next. Example: slot 8 takes x 72
    // on the row at 533.
    const LunaRect number = n < 6 ? LunaRect{36.0f * float(n), 484, 36, 49}
                                  : LunaRect{36.0f * float(n - 6), 533, 36, 49};
    Quad(LunaRect{p.x + 4, p.y + 40, 36, 49}, number);
  }
}
