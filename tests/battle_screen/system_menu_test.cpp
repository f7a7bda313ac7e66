// The battle's system menu, one frame at a time: the entry cursor, the two
// yes/no boxes, ending the turn and suspending.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "assets/screen_wipe.h"
#include "save/system_data.h"
#include "battle/scene/system_menu.h"
#include "screen_fixture.h"

namespace {

// Short names keep each case row on one line; U | D and OK | NO press two keys in the same frame.
constexpr ButtonMask U = kButtonUp, D = kButtonDown, L = kButtonLeft, R = kButtonRight;
constexpr ButtonMask OK = kButtonDecide, NO = kButtonCancel;

// The helpers write the shared battle globals directly, so each test or case sets the scene it
// needs before running a frame.
class SystemMenu : public ScreenTest {
 protected:
  // Every deployed unit done, or all but character 1.
  void SetActed(bool oneReady) {
    // Every player in the list is marked done, deployed or not, so afterwards only character 1 can
    // still be ready.
    for (CPlayerCharacter* p : g_BattleField.players) p->acted = kActedDone;
    if (oneReady) Player(1).acted = kActedReady;
  }
  // The suspend box open on yes, 40 frames into the menu, no wipe running.
  void AnswerYesToSuspend() {
    // Clearing the wipe record lets the suspend tests see whether this frame started the closing
    // wipe (type 7).
    ScreenWipe = ScreenWipeRecord{};
    g_BattleScene.phase = PHASE_SYSTEM_MENU;
    // Entry 3 is suspend, as the case table's "decide on suspend asks" row shows.
    g_BattleScene.menuCursor = 3;
    g_BattleScene.confirmOpen = 1;
    // 0 is yes and 1 is no, as the table's left and right rows in the box show.
    g_BattleScene.confirmCursor = 0;
    // A nonzero frame count shows the difference between the two outcomes: a write that succeeds
    // resets it to 0, and one that fails keeps 40.
    g_BattleScene.phaseFrame = 40;
  }
};

// Each case starts from a fresh scene, runs one frame of UpdateSystemMenu with the given keys,
// then checks the cursor, the box, its answer, the phase, the leaving flag and the sounds in the
// order they played.
TEST_F(SystemMenu, KeysByEntryAndBox) {
  // With ONE_READY, character 1 is still ready, so ending the turn opens the yes/no box instead of
  // ending at once.
  enum Units { ALL_DONE, ONE_READY };
  // The rows fix the priority rules: a decide that does something beats cancel, and a decide that
  // does nothing lets cancel close the menu; inside the box only left, right and decide are read;
  // answering no closes the box and keeps the answer at 1; answering yes to end the turn leaves
  // the box marked open.
  const struct Case {
    const char* what;
    int32_t cursor;
    uint8_t boxOpen;
    int32_t answer;
    Units units;
    ButtonMask pressed;
    // After the frame:
    int32_t wantCursor;
    uint8_t wantBoxOpen;
    int32_t wantAnswer;
    int32_t wantPhase;
    // Sounds are listed in the order they played; U | D gives two cursor sounds even though the
    // cursor ends where it began.
    std::vector<int32_t> wantSounds;
  } cases[] = {
      {"down steps", 1, 0, 0, ONE_READY, D, 2, 0, 0, PHASE_SYSTEM_MENU, {SE_CURSOR2}},
      {"down from the last entry wraps to the first", 4, 0, 0, ONE_READY, D, 0, 0, 0, PHASE_SYSTEM_MENU, {SE_CURSOR2}},
      {"up from the first entry wraps to the last", 0, 0, 0, ONE_READY, U, 4, 0, 0, PHASE_SYSTEM_MENU, {SE_CURSOR2}},
      {"up and down together stay, two sounds", 2, 0, 0, ONE_READY, U | D, 2, 0, 0, PHASE_SYSTEM_MENU,
       {SE_CURSOR2, SE_CURSOR2}},
      {"decide on the unit list does nothing", 0, 0, 0, ONE_READY, OK, 0, 0, 0, PHASE_SYSTEM_MENU, {}},
      {"decide on the situation does nothing", 1, 0, 0, ONE_READY, OK, 1, 0, 0, PHASE_SYSTEM_MENU, {}},
      {"decide on the configuration does nothing", 2, 0, 0, ALL_DONE, OK, 2, 0, 0, PHASE_SYSTEM_MENU, {}},
      {"decide on suspend asks, answer no", 3, 0, 0, ALL_DONE, OK, 3, 1, 1, PHASE_SYSTEM_MENU,
       {SE_MAINFOCUSDECIDE}},
      {"down onto suspend and decide in one frame", 2, 0, 0, ALL_DONE, D | OK, 3, 1, 1, PHASE_SYSTEM_MENU,
       {SE_CURSOR2, SE_MAINFOCUSDECIDE}},
      {"end turn with a ready unit asks, answer no", 4, 0, 0, ONE_READY, OK, 4, 1, 1, PHASE_SYSTEM_MENU,
       {SE_MAINFOCUSDECIDE}},
      {"end turn with every unit done ends at once", 4, 0, 0, ALL_DONE, OK, 4, 0, 0, PHASE_ENEMY_START,
       {SE_MAINFOCUSDECIDE}},
      {"cancel closes the menu onto the first entry", 3, 0, 0, ONE_READY, NO, 0, 0, 0, PHASE_FREE_CURSOR,
       {SE_FOCUS_CANCEL}},
      {"decide that ends the turn wins over cancel", 4, 0, 0, ALL_DONE, OK | NO, 4, 0, 0, PHASE_ENEMY_START,
       {SE_MAINFOCUSDECIDE}},
      {"decide that opens a box wins over cancel", 3, 0, 0, ALL_DONE, OK | NO, 3, 1, 1, PHASE_SYSTEM_MENU,
       {SE_MAINFOCUSDECIDE}},
      {"decide that does nothing lets cancel close", 1, 0, 0, ALL_DONE, OK | NO, 0, 0, 0, PHASE_FREE_CURSOR,
       {SE_FOCUS_CANCEL}},
      {"left in the box moves to yes", 4, 1, 1, ONE_READY, L, 4, 1, 0, PHASE_SYSTEM_MENU, {SE_CURSOR2}},
      {"right in the box moves to no", 4, 1, 0, ONE_READY, R, 4, 1, 1, PHASE_SYSTEM_MENU, {SE_CURSOR2}},
      {"up and down do nothing in the box", 3, 1, 1, ONE_READY, U | D, 3, 1, 1, PHASE_SYSTEM_MENU, {}},
      {"cancel is not read in the box", 3, 1, 1, ONE_READY, NO, 3, 1, 1, PHASE_SYSTEM_MENU, {}},
      {"no closes the end-turn box onto its entry", 4, 1, 1, ONE_READY, OK, 4, 0, 1, PHASE_SYSTEM_MENU,
       {SE_FOCUS_CANCEL}},
      {"no closes the suspend box", 3, 1, 1, ONE_READY, OK | NO, 3, 0, 1, PHASE_SYSTEM_MENU, {SE_FOCUS_CANCEL}},
      {"yes ends the turn, the box stays marked", 4, 1, 0, ONE_READY, OK, 4, 1, 0, PHASE_ENEMY_START,
       {SE_MAINFOCUSDECIDE}},
      {"left then decide in one frame answers yes", 4, 1, 1, ONE_READY, L | OK, 4, 1, 0, PHASE_ENEMY_START,
       {SE_CURSOR2, SE_MAINFOCUSDECIDE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The party's acted flags are separate from BattleScene, so they are set on their own before
    // the scene is reset.
    SetActed(c.units == ONE_READY);
    // A fresh scene keeps fields such as phaseFrame and leaving from carrying over from the case
    // before.
    g_BattleScene = BattleScene{};
    g_BattleScene.phase = PHASE_SYSTEM_MENU;
    g_BattleScene.menuCursor = c.cursor;
    g_BattleScene.confirmOpen = c.boxOpen;
    g_BattleScene.confirmCursor = c.answer;
    // The returned sound ids are the ones played during this one update, compared in order against
    // wantSounds.
    const std::vector<int32_t> sounds = Press(c.pressed, [] { UpdateSystemMenu(g_BattleScene); });
    EXPECT_EQ(g_BattleScene.menuCursor, c.wantCursor);
    EXPECT_EQ(g_BattleScene.confirmOpen, c.wantBoxOpen);
    EXPECT_EQ(g_BattleScene.confirmCursor, c.wantAnswer);
    EXPECT_EQ(g_BattleScene.phase, c.wantPhase);
    // No case in this table starts leaving the battle; only a yes to suspend does, as the suspend
    // tests check.
    EXPECT_EQ(g_BattleScene.leaving, 0);
    EXPECT_EQ(sounds, c.wantSounds);
    // Ending the turn resets every player to ready, including units that were done; the id in the
    // message names any that were not reset.
    if (c.wantPhase == PHASE_ENEMY_START) {
      // The party is ready for its next turn.
      for (CPlayerCharacter* p : g_BattleField.players) EXPECT_EQ(p->acted, kActedReady) << p->id;
    }
  }
}

// The help key toggles g_HelpCursor.visible, and the pointer's y is 210 + 35 × entry: help with
// down from entry 2 puts it at 280, not at 315 for entry 3; the next frame, with no move, puts it
// at 315.
TEST_F(SystemMenu, HelpKeySwitchesTheHelpLineAndThePointerFollowsTheEntry) {
  g_BattleScene.phase = PHASE_SYSTEM_MENU;
  g_BattleScene.menuCursor = 2;
  g_HelpCursor.visible = 1;
  Press(kButtonHelp | kButtonDown, [] { UpdateSystemMenu(g_BattleScene); });
  EXPECT_EQ(g_HelpCursor.visible, 0);
  EXPECT_EQ(g_HelpCursor.pointerY, 210 + 35 * 2) << "the pointer is placed before the cursor moves";
  Press(kButtonHelp, [] { UpdateSystemMenu(g_BattleScene); });
  EXPECT_EQ(g_HelpCursor.visible, 1);
  EXPECT_EQ(g_HelpCursor.pointerY, 210 + 35 * 3);
}

// What the menu queues: the help line of the entry (while it is on), the
// panel, the lit entry, and with a box open the entry's question and the lit
// answer.
TEST_F(SystemMenu, DrawnHelpPanelEntryBoxAndAnswer) {
  // The expected draw calls are written as the recorder's text lines; the band and the panel are
  // the same in every case.
  const std::string band = "Q40 (0,215,1280,74)->(0,646,1280,74) z32828 FFFFFFFF";
  const std::string panel = "Q35 (832,277,93,193)->(45,200,93,193) z32777 FFFFFFFF";
  // help(text, y) gives the help text, the band and the pointer quad; the y values 210, 245, 280,
  // 315 and 350 follow 210 + 35 × entry.
  auto help = [&](const std::string& text, int y) {
    return std::vector<std::string>{
        "T'" + text + "' (60,670) z32767 FFFFFFFF", band,
        "Q17 (1966,0,52,34)->(10," + std::to_string(y) + ",52,34) z32767 FFFFFFFF"};
  };
  // Lit entries are 35 pixels apart in both source and screen: for entry 2 the source y is 277 +
  // 70 = 347 and the screen y is 218 + 70 = 288.
  auto entry = [](int i) {
    return "Q35 (925," + std::to_string(277 + 35 * i) + ",83,35)->(50," + std::to_string(218 + 35 * i) +
           ",83,35) z32777 FFFFFFFF";
  };
  // a is taken by value, so appending to it leaves the caller's vectors unchanged.
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Both boxes are drawn at the same screen spot and differ only in their source rectangle; the
  // yes and no quads are the same size and sit side by side.
  const std::string endTurnBox = "Q35 (202,786,334,149)->(380,300,334,149) z32777 FFFFFFFF";
  const std::string suspendBox = "Q35 (202,433,334,149)->(380,300,334,149) z32777 FFFFFFFF";
  const std::string yes = "Q35 (202,295,118,32)->(420,392,118,32) z32777 FFFFFFFF";
  const std::string no = "Q35 (320,295,118,32)->(555,392,118,32) z32777 FFFFFFFF";
  const struct Case {
    int32_t cursor;
    uint8_t boxOpen;
    int32_t answer;
    uint8_t helpOn;
    std::vector<std::string> lines;
  } cases[] = {
      {0, 0, 0, 1, join(help("自軍の状態が確認できます。", 210), {panel, entry(0)})},
      {1, 0, 0, 1, join(help("現在の敵味方の勢力状態が確認できます。", 245), {panel, entry(1)})},
      {2, 0, 0, 1, join(help("ゲームの設定を変更します。", 280), {panel, entry(2)})},
      {3, 1, 1, 1,
       join(help("ゲームを中断してタイトルに戻ります。続きから始めることができます。", 315),
            {panel, entry(3), suspendBox, no})},
      {4, 1, 0, 1, join(help("自軍のターンを終了します。", 350), {panel, entry(4), endTurnBox, yes})},
      {4, 1, 1, 0, {panel, entry(4), endTurnBox, no}},
  };
  // The last case has help off, so only the panel, the entry, the box and the answer are queued.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.cursor << " box " << int{c.boxOpen} << " answer "
                                    << c.answer << " help " << int{c.helpOn});
    g_BattleScene.phase = PHASE_SYSTEM_MENU;
    g_BattleScene.menuCursor = c.cursor;
    g_BattleScene.confirmOpen = c.boxOpen;
    g_BattleScene.confirmCursor = c.answer;
    g_HelpCursor.visible = c.helpOn;
    // The "old" text must be replaced during the frame, since each expected line carries its
    // entry's own text.
    g_HelpCursor.text = "old";
    // One update with no keys pressed refreshes the help text and the pointer before the draw is
    // recorded.
    Press(0, [] { UpdateSystemMenu(g_BattleScene); });
    EXPECT_EQ(Record([] { DrawSystemMenu(g_BattleScene); }), c.lines);
  }
  // Restores the help cursor global so later tests start from its defaults.
  g_HelpCursor = HelpCursor{};
}

// Yes in the suspend box writes the slot's two files, then covers the screen
// and starts leaving the battle.
TEST_F(SystemMenu, SuspendWritesBothFilesAndLeaves) {
  // Slot 4 gives the two-digit file names save04.dat and save04chuukan.dat checked below.
  SystemData.currentSlot = 4;
  AnswerYesToSuspend();
  const std::vector<int32_t> sounds = Press(OK, [] { UpdateSystemMenu(g_BattleScene); });
  EXPECT_EQ(sounds, std::vector<int32_t>{SE_MAINFOCUSDECIDE});
  // Suspending moves to the leaving phase, sets the leaving flag, resets the frame count from 40
  // to 0 and starts wipe type 7 at full alpha (255).
  EXPECT_EQ(g_BattleScene.phase, PHASE_LEAVING);
  EXPECT_EQ(g_BattleScene.leaving, 1);
  EXPECT_EQ(g_BattleScene.phaseFrame, 0);
  EXPECT_EQ(ScreenWipe.type, 7);
  EXPECT_EQ(ScreenWipe.alpha, 255);
  // The folder path ends in a separator, because the file names are appended to it directly.
  const std::string folder = SaveFolderPath();
  EXPECT_FALSE(harness::ReadWholeFile(folder + "save04.dat").empty());
  EXPECT_FALSE(harness::ReadWholeFile(folder + "save04chuukan.dat").empty());
  // Puts the slot back so later tests do not write to slot 4.
  SystemData.currentSlot = 0;
}

// When the save files cannot be written the battle is not left: the box
// closes with the cancel sound and a line on standard error says why.
TEST_F(SystemMenu, SuspendThatCannotWriteKeepsTheBattle) {
  // A plain file where the save folder should be: nothing can be written in it.
  const std::string folder = SaveFolderPath();
  // Removes the save folder and everything in it before the blocking file is written.
  std::filesystem::remove_all(folder);
  // Dropping the last character (the separator) names a plain file at the folder's own path, so no
  // save file can be created inside it.
  std::ofstream(folder.substr(0, folder.size() - 1)) << "not a folder";
  AnswerYesToSuspend();
  // Standard error is captured around the frame only, so err holds just what the failed save
  // wrote.
  testing::internal::CaptureStderr();
  const std::vector<int32_t> sounds = Press(OK, [] { UpdateSystemMenu(g_BattleScene); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sounds, std::vector<int32_t>{SE_FOCUS_CANCEL});
  EXPECT_EQ(g_BattleScene.phase, PHASE_SYSTEM_MENU);
  EXPECT_EQ(g_BattleScene.confirmOpen, 0);
  // The cursor stays on suspend and the frame count stays at 40, unlike the path that succeeds.
  EXPECT_EQ(g_BattleScene.menuCursor, 3);
  EXPECT_EQ(g_BattleScene.leaving, 0);
  EXPECT_EQ(g_BattleScene.phaseFrame, 40);
  EXPECT_NE(ScreenWipe.type, 7) << "no closing wipe";
  // Only checks that the word "not" appears somewhere in the message; the full text is printed if
  // it does not.
  EXPECT_NE(err.find("not"), std::string::npos) << err;
}

}  // namespace
