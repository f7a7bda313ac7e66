/*
 * Runs the battle's system menu, the game-over and trial-end screens, and the return to the title.
 * UpdateSystemMenu moves a wrapping five-entry cursor. It opens a yes/no box for suspend and end
 * turn, and a cancel goes back to the free cursor phase. DrawSystemMenu draws that same
 * BattleScene state (menuCursor, confirmOpen, confirmCursor). The end screens raise their alphas
 * and slide offsets on every draw, keyed to phaseFrame, while their update functions accept decide
 * or cancel only after a set frame and then call LeaveBattle. ReturnToTitleFromBattle frees the
 * stage, resets the title's slot screen and chapter progress, and switches scenes.
 */
#include "battle/scene/system_menu.h"

#include <cstdio>

#include "assets/font_table.h"
#include "assets/screen_wipe.h"
#include "assets/sound_table.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/scene/phase_banner.h"
#include "battle/items/item.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "frame/scene.h"
#include "input/input.h"
#include "save/suspend_file.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "screens/title_scene.h"

namespace {

// menuCursor runs from 0 to 4; only entries 3 and 4 act on decide.
constexpr int32_t kMenuEntries = 5;
constexpr int32_t kEntrySuspend = 3;
constexpr int32_t kEntryEndTurn = 4;
// confirmCursor holds one of these two answers; left or right flips between them.
constexpr int32_t kAnswerYes = 0;
constexpr int32_t kAnswerNo = 1;

constexpr float kMenuZ = 32777;
constexpr float kEndZ = 32767;
constexpr float kGlowZ = 32768;

// Frames of the end screens.
constexpr int32_t kGameOverKeysFrom = 150;
constexpr int32_t kTrialSkipFrom = 90;
constexpr int32_t kTrialMessageFrame = 500;
constexpr int32_t kTrialKeysFrom = 600;

constexpr int32_t kMenuSlot = 35;
constexpr int32_t kEndSlot = 55;
constexpr int32_t kTitleBackgroundSlot = 0;
constexpr int32_t kMessagePanelSlot = 5;
constexpr int32_t kMessageTitleSlot = 6;

// Adds step and clamps at limit; for example, Raise(250, 10, 255) gives 255, so a fade settles at
// full alpha. Lower is its mirror and clamps from below.
int32_t Raise(int32_t value, int32_t step, int32_t limit) {
  value += step;
  return value > limit ? limit : value;
}
int32_t Lower(int32_t value, int32_t step, int32_t limit) {
  value -= step;
  return value < limit ? limit : value;
}

// True while some deployed player is still ready to act; only then does ending the turn ask for
// confirmation.
bool AnyDeployedPlayerReady() {
  for (const CPlayerCharacter* p : g_BattleField.players) {
    if (p->deployed == 1 && p->acted == kActedReady) return true;
  }
  return false;
}

void OpenConfirmBox(BattleScene& scene) {
  scene.confirmOpen = 1;
  // The box opens on No, so a decide pressed straight away declines.
  scene.confirmCursor = kAnswerNo;
  PlaySe(SE_MAINFOCUSDECIDE);
}

void CloseConfirmBox(BattleScene& scene) {
  PlaySe(SE_FOCUS_CANCEL);
  scene.confirmOpen = 0;
}

// The enemy phase follows. The box stays marked open; the menu's next
// opening clears it.
void EndPlayerTurn(BattleScene& scene) {
  PlaySe(SE_MAINFOCUSDECIDE);
  ResetPlayersForPhase();
  ResetPhaseBanner();
  scene.phase = PHASE_ENEMY_START;
}

// Covers the screen and leaves for the title 60 frames later.
void LeaveBattle(BattleScene& scene) {
  StartScreenWipe(7);
  scene.leaving = 1;
  scene.phase = PHASE_LEAVING;
  scene.phaseFrame = 0;
}

// Both save files are replaced together or not at all. When they cannot be
// written the battle goes on, so the player loses nothing and can try again.
void SuspendGame(BattleScene& scene) {
  if (!WriteSuspendSaves()) {
    std::fprintf(stderr, "The game could not be suspended: the save files were not written.\n");
    CloseConfirmBox(scene);
    return;
  }
  PlaySe(SE_MAINFOCUSDECIDE);
  LeaveBattle(scene);
}

// Reads the pressed mask, so it is true only on the frame a button goes down, not while it is
// held.
bool DecideOrCancel() { return (InputMasks.pressed & (kButtonDecide | kButtonCancel)) != 0; }

}  // namespace

void UpdateSystemMenu(BattleScene& scene) {
  const ButtonMask pressed = InputMasks.pressed;
  // The help toggle is read whether or not the yes/no box is open.
  if (pressed & kButtonHelp) g_HelpCursor.visible = g_HelpCursor.visible ? 0 : 1;
  PlaceSystemMenuCursor();

  if (scene.confirmOpen == 0) {
    if (pressed & kButtonDown) {
      ++scene.menuCursor;
      PlaySe(SE_CURSOR2);
    }
    if (pressed & kButtonUp) {
      --scene.menuCursor;
      PlaySe(SE_CURSOR2);
    }
    // Wraps both ways: down from 4 gives 5, which becomes 0; up from 0 gives -1, which becomes 4.
    if (scene.menuCursor >= kMenuEntries) scene.menuCursor = 0;
    if (scene.menuCursor < 0) scene.menuCursor = kMenuEntries - 1;

    // A decide that acted wins over a cancel of the same frame: the menu
    // must not close under a turn that has just been ended.
    bool decided = false;
    if (pressed & kButtonDecide) {
      if (scene.menuCursor == kEntrySuspend) {
        OpenConfirmBox(scene);
        decided = true;
      } else if (scene.menuCursor == kEntryEndTurn) {
        if (AnyDeployedPlayerReady()) {
          OpenConfirmBox(scene);
        } else {
          // Every deployed player has acted, so the turn ends at once without a box.
          EndPlayerTurn(scene);
        }
        decided = true;
      }
      // The unit list, the situation and the configuration open nothing.
    }
    if (!decided && (pressed & kButtonCancel)) {
      PlaySe(SE_FOCUS_CANCEL);
      scene.menuCursor = 0;
      scene.phase = PHASE_FREE_CURSOR;
    }
    return;
  }

  // A yes/no box is open; cancel is not read here.
  if (pressed & (kButtonLeft | kButtonRight)) {
    scene.confirmCursor = scene.confirmCursor == kAnswerYes ? kAnswerNo : kAnswerYes;
    PlaySe(SE_CURSOR2);
  }
  if (pressed & kButtonDecide) {
    // Entries 3 and 4 are the only ones that open the box, so No always closes it here.
    if (scene.confirmCursor != kAnswerYes) {
      if (scene.menuCursor == kEntrySuspend || scene.menuCursor == kEntryEndTurn) {
        CloseConfirmBox(scene);
      }
    } else if (scene.menuCursor == kEntrySuspend) {
      // On a failed write this closes the box and the menu stays up.
      SuspendGame(scene);
    } else if (scene.menuCursor == kEntryEndTurn) {
      EndPlayerTurn(scene);
    }
  }
}

void DrawSystemMenu(BattleScene& scene) {
  if (g_HelpCursor.visible == 1) DrawSystemMenuHelp(g_HelpCursor);
  DrawSlotQuad(kMenuSlot, {45, 200, 93, 193}, kMenuZ, {832, 277, 93, 193});
  // Each entry is 35 pixels tall; with menuCursor 2, row is 70, so the highlight is drawn at y 288
  // from texture row 347.
  const float row = static_cast<float>(35 * scene.menuCursor);
  DrawSlotQuad(kMenuSlot, {50, 218 + row, 83, 35}, kMenuZ, {925, 277 + row, 83, 35});
  if (scene.confirmOpen == 1) {
    // The box picture differs by entry: one for suspend and one for end turn.
    const float boxV = scene.menuCursor == kEntrySuspend ? 433 : 786;
    DrawSlotQuad(kMenuSlot, {380, 300, 334, 149}, kMenuZ, {202, boxV, 334, 149});
    if (scene.confirmCursor == kAnswerYes) {
      DrawSlotQuad(kMenuSlot, {420, 392, 118, 32}, kMenuZ, {202, 295, 118, 32});
    } else {
      DrawSlotQuad(kMenuSlot, {555, 392, 118, 32}, kMenuZ, {320, 295, 118, 32});
    }
  }
}

void UpdateGameOverPhase(BattleScene& scene) {
  if (scene.phaseFrame >= kGameOverKeysFrom && DecideOrCancel()) LeaveBattle(scene);
}

void DrawGameOver(BattleScene& scene) {
  // Advances on every draw; from 0, alpha A needs 64 draws to reach 255 (4 per draw). Alpha B
  // starts at frame 50 and gains 3 per draw, so it needs 85.
  scene.endAlphaA = Raise(scene.endAlphaA, 4, 255);
  DrawSlotQuad(kEndSlot, {0, 113, 1280, 472}, kEndZ, {0, 0, 1280, 472},
               WhiteWithAlpha(scene.endAlphaA));
  if (scene.phaseFrame >= 50) scene.endAlphaB = Raise(scene.endAlphaB, 3, 255);
  DrawSlotQuad(kEndSlot, {394, 113, 483, 475}, kEndZ, {1280, 0, 483, 475},
               WhiteWithAlpha(scene.endAlphaB));
  if (scene.phaseFrame >= 110) {
    // endSlideA moves right by 15 until it reaches 359, while endSlideB moves left until 682, so
    // the two pieces slide toward each other and stop.
    scene.endSlideA = Raise(scene.endSlideA, 15, 359);
    DrawSlotQuad(kEndSlot, {static_cast<float>(scene.endSlideA), 274, 270, 111}, kEndZ,
                 {1763, 0, 270, 111});
    scene.endSlideB = Lower(scene.endSlideB, 15, 682);
    DrawSlotQuad(kEndSlot, {static_cast<float>(scene.endSlideB), 271, 270, 111}, kEndZ,
                 {1763, 111, 270, 111});
  }
}

void UpdateTrialEndPhase(BattleScene& scene) {
  // Cleared at frame 1 so the closing message fades in from zero when it appears.
  if (scene.phaseFrame == 1) scene.endTextAlpha = 0;
  // A press between frames 90 and 499 jumps to the message at 500. Since 500 is below 600, the
  // same press cannot also leave the battle.
  if (scene.phaseFrame >= kTrialSkipFrom && scene.phaseFrame < kTrialMessageFrame &&
      DecideOrCancel()) {
    scene.phaseFrame = kTrialMessageFrame;
  }
  if (scene.phaseFrame >= kTrialKeysFrom && DecideOrCancel()) LeaveBattle(scene);
}

void DrawTrialEnd(BattleScene& scene) {
  scene.endAlphaA = Raise(scene.endAlphaA, 15, 255);
  DrawSlotQuad(kEndSlot, {0, 113, 1280, 472}, kEndZ, {0, 475, 1280, 472},
               WhiteWithAlpha(scene.endAlphaA));
  if (scene.phaseFrame >= 20) {
    scene.endAlphaB = Raise(scene.endAlphaB, 10, 255);
    const uint32_t c = WhiteWithAlpha(scene.endAlphaB);
    DrawSlotQuad(kEndSlot, {332, 242, 318, 114}, kEndZ, {1280, 475, 318, 114}, c);
    DrawSlotQuad(kEndSlot, {650, 241, 318, 114}, kEndZ, {1598, 475, 318, 114}, c);
  }
  if (scene.phaseFrame >= 40) {
    // A larger copy behind each piece that fades out.
    scene.endBandAlpha = Lower(scene.endBandAlpha, 10, 0);
    const uint32_t c = WhiteWithAlpha(scene.endBandAlpha);
    DrawSlotQuad(kEndSlot, {317, 237, 348, 124}, kGlowZ, {1280, 589, 318, 114}, c);
    DrawSlotQuad(kEndSlot, {635, 236, 348, 124}, kGlowZ, {1598, 589, 318, 114}, c);
  }
  // From frame 500 a full title background covers the earlier pieces, and the message fades in
  // over it.
  if (scene.phaseFrame >= kTrialMessageFrame) {
    DrawSlotQuad(kTitleBackgroundSlot, {0, 50, 1280, 720}, kEndZ, {0, 0, 1280, 720});
    scene.endTextAlpha = Raise(scene.endTextAlpha, 10, 255);
    const uint32_t c = WhiteWithAlpha(scene.endTextAlpha);
    DrawSlotQuad(kMessagePanelSlot, {35, 59, 1139, 630}, kEndZ, {0, 0, 1139, 630}, c);
    DrawSlotQuad(kMessageTitleSlot, {146, 59, 1003, 359}, kEndZ, {0, 359, 1003, 359}, c);
    static const char* const kClosingLines[] = {
        "お疲れ様でした。見ての通りの作りかけですが、",
        "これからパワーアップしていきますので、",
        "また進化したら是非見ていただければと思います♪",
        "",
        "プレイありがとうございました！　　　　　　R51ver　オストレヴァン☆",
    };
    int32_t y = 425;
    for (const char* line : kClosingLines) {
      DrawFontText(FONT_ARASUJI, line, 270, y, kEndZ, c);
      y += 34;
    }
    DrawTopBand();
    DrawBottomBand();
  }
}

void ReturnToTitleFromBattle(BattleScene& scene) {
  // leaving is cleared along with the phase so the next battle does not start in its leaving
  // state.
  scene.phase = 0;
  scene.phaseFrame = 0;
  scene.leaving = 0;
  FreeStageUnits();
  ClearItems();
  // The slot screen opens as the title menu's start entry leaves it.
  SystemDataRecord& s = SystemData;
  // Target and shown positions are set equal so the slot cursor appears in place without sliding.
  s.slotTargetX = s.slotShownX = 74;
  s.slotTargetY = s.slotShownY = 87;
  s.slotChosen = 0;
  s.slotFrameStyle = 1;
  s.spareGlobalValue = 0;
  g_ChapterProgress.chapter = 0;
  g_ChapterProgress.step = 0;
  g_ChapterProgress.sceneDone = 0;
  InitTitleScene();
  // The scene switches only after InitTitleScene has prepared the title.
  CurrentScene = SCENE_TITLE;
  GameInProgress = 0;
}
