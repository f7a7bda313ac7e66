/*
 * Drives chapter 0's opening: the trial greeting, then the chapter card, then the battle. A story
 * screen's update sets g_ChapterProgress.sceneDone once its fade-out has run. AdvanceChapterFlow
 * then clears sceneDone, moves the step on and switches CurrentScene. Each Draw function begins
 * its sprites and queues quads and text, and its Render function ends and renders them within one
 * scene.
 */
#include "screens/chapter_flow.h"

#include "assets/font_table.h"
#include "assets/screen_wipe.h"
#include "assets/sprite_table.h"
#include "battle/scene/battle_scene.h"
#include "frame/scene.h"
#include "input/input.h"
#include "kit/luna.h"
#include "screens/title_scene.h"
#include "text/font_sprite.h"

ChapterProgress g_ChapterProgress;
TrialGreetingScene g_TrialGreetingScene;
ChapterTitleScene g_ChapterTitleScene;

namespace {

// Chapter labels and titles; only the first five chapters have them.
const char* const kChapterLabels[] = {"序章", "１章", "２章", "３章", "４章"};
const char* const kChapterTitles[] = {"出会い", "未来を視る微笑み", "小さな双星", "夜空を舞う",
                                      "戦陣　～想いへの一歩～"};

// The tables are ready before the game starts, like every other global record.
struct ChapterTablesSetUp {
  // Calls InitChapterTables during static initialisation; g_ChapterProgress is defined earlier in
  // this file, so it is constructed before this runs.
  ChapterTablesSetUp() { InitChapterTables(); }
} chapterTablesSetUp;

// A story screen reports that it is done once its covering wipe has run
// this long (the wipe is fully closed by then).
constexpr int32_t kStoryFadeOutFrames = 60;
// The frame counter stops here; nothing looks further than the fade-out.
constexpr int32_t kStoryFrameLimit = 100000;

constexpr int32_t kGreetingBgSlot = 5;
constexpr int32_t kGreetingTrialSlot = 6;
constexpr int32_t kGreetingOpeningSlot = 7;
constexpr int32_t kChapterCardSlot = 8;
constexpr int32_t kChapterLetteringSlot = 9;

const int32_t kGreetingSprites[] = {0, 1, kGreetingBgSlot, kGreetingOpeningSlot, kGreetingTrialSlot,
                                    kBandSpriteSlot, kWipeSpriteSlot};
const int32_t kChapterCardSprites[] = {kChapterCardSlot, kChapterLetteringSlot, kBandSpriteSlot,
                                       kWipeSpriteSlot};

// The greeting's lines, 34 pixels apart; the fourth is empty.
const char* const kGreetingLines[] = {
    "体験版、さわっていただいてありがとうございます♪",
    "まだシステムも揃ってはいませんが、とりあえずこんなものを",
    "作ろうとしていくというのがお見せできたらいいなーと思っています。",
    "",
    "これからグリッツやリア達のことをよろしくお願いします♪",
};
constexpr int32_t kGreetingTextX = 270;
constexpr int32_t kGreetingTextY = 425;
constexpr int32_t kGreetingLineStep = 34;

uint32_t White(int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu; }

LFONTSPRITE StoryFont() {
  // Gives a null font when the table is too short; EndAndRender checks for that before ending and
  // rendering the text.
  return FONT_ARASUJI < int32_t(FontTable.size()) ? FontTable[FONT_ARASUJI] : nullptr;
}

// Decide starts the covering wipe; once it has run, the flow may move on.
void UpdateStoryScreen(StoryScreen& screen) {
  if (screen.frame < kStoryFrameLimit) ++screen.frame;
  if ((InputMasks.pressed & kButtonDecide) && !screen.fadingOut) {
    // The frame count restarts at the decide press, so sceneDone is set on the 61st update after
    // it; a second decide during the fade-out is ignored.
    screen.frame = 0;
    screen.fadingOut = 1;
    StartScreenWipe(7);
  } else if (screen.fadingOut == 1 && screen.frame > kStoryFadeOutFrames) {
    g_ChapterProgress.sceneDone = 1;
  }
}

// The fade-in runs once per program run: the alpha is never set back.
void FadeIn(StoryScreen& screen) {
  // At 5 a frame, alpha reaches full opacity after 51 frames (5*51=255).
  screen.alpha += 5;
  if (screen.alpha > 255) screen.alpha = 255;
}

void EndAndRender(const int32_t* slots, size_t count, LFONTSPRITE font) {
  for (size_t i = 0; i < count; ++i) LunaSprite::End(SlotSprite(slots[i]));
  if (font) LunaFontSprite::End(font);
  if (!Luna3D::BeginScene()) return;
  Luna3D::SetBlendMode(1);
  for (size_t i = 0; i < count; ++i) LunaSprite::Render(SlotSprite(slots[i]));
  // The text lies over the wipe.
  if (font) LunaFontSprite::Render(font);
  Luna3D::EndScene();
}

}  // namespace

void InitChapterTables() {
  ChapterProgress& p = g_ChapterProgress;
  // All thirty entries are cleared before the first five are filled, so chapters 5 to 29 have an
  // empty label and title.
  for (int32_t i = 0; i < kChapterTableSize; ++i) {
    p.chapterLabel[i].clear();
    p.chapterTitle[i].clear();
  }
  for (size_t i = 0; i < sizeof(kChapterLabels) / sizeof(kChapterLabels[0]); ++i) {
    p.chapterLabel[i] = kChapterLabels[i];
    p.chapterTitle[i] = kChapterTitles[i];
  }
  p.hudNumber = 1;
  p.chapter = 0;
  p.step = 0;
  p.sceneDone = 0;
}

void AdvanceChapterFlow() {
  ChapterProgress& p = g_ChapterProgress;
  // Only chapter 0 has a flow; for any other chapter CurrentScene is left as it was set.
  if (p.chapter != 0) return;
  if (p.step == CHAPTER_STEP_GREETING) {
    // Set on every frame of the greeting step, so the greeting stays the scene until it reports
    // done.
    CurrentScene = SCENE_TRIAL_GREETING;
    if (p.sceneDone == 1) {
      p.sceneDone = 0;
      p.step = CHAPTER_STEP_CARD;
      // The card's fadingOut and frame are cleared before it is shown, so it cannot report done at
      // once; its alpha is not reset.
      g_ChapterTitleScene.fadingOut = 0;
      g_ChapterTitleScene.frame = 0;
      StartScreenWipe(0);
      CurrentScene = SCENE_CHAPTER_TITLE;
    }
  } else if (p.step == CHAPTER_STEP_CARD && p.sceneDone == 1) {
    p.sceneDone = 0;
    p.step = CHAPTER_STEP_BATTLE;
    // StartBattle runs only on the frame the card reports done; step 5 matches neither branch, so
    // the flow does nothing during the battle.
    StartBattle();
    CurrentScene = SCENE_BATTLE;
  }
}

void UpdateTrialGreetingScene() {
  UpdateStoryScreen(g_TrialGreetingScene);
  DrawTrialGreetingScene();
}

void UpdateChapterTitleScene() {
  UpdateStoryScreen(g_ChapterTitleScene);
  DrawChapterTitleScene();
}

void ResetTrialGreetingSprites() {
  // These slots are the ones RenderTrialGreetingScene ends and renders, so this list ties the two
  // together.
  for (int32_t slot : kGreetingSprites) LunaSprite::Begin(SlotSprite(slot));
  LunaFontSprite::Begin(StoryFont(), 0);
}

void DrawTrialGreetingScene() {
  TrialGreetingScene& g = g_TrialGreetingScene;
  ResetTrialGreetingSprites();
  DrawTitleBackground(g_TitleScene);
  FadeIn(g);
  const uint32_t colour = White(g.alpha);
  LunaSprite::DrawQuad(SlotSprite(kGreetingBgSlot), LunaRect{35, 59, 1139, 630}, 32797.0f,
                       LunaRect{0, 0, 1139, 630}, colour, 1);
  if (g_ChapterProgress.chapter == 0) {
    LunaSprite::DrawQuad(SlotSprite(kGreetingTrialSlot), LunaRect{146, 59, 1003, 359}, 32787.0f,
                         LunaRect{0, 0, 1003, 359}, colour, 1);
    int32_t y = kGreetingTextY;
    for (const char* line : kGreetingLines) {
      LunaFontSprite::DrawString(StoryFont(), line, kGreetingTextX, y, 32787.0f, colour);
      // Lines step down 34 pixels from y 425, so the fifth line lies at 425+4*34=561; the empty
      // fourth line leaves a gap.
      y += kGreetingLineStep;
    }
  }
  DrawTopBand();
  DrawBottomBand();
  DrawScreenWipe();
  RenderTrialGreetingScene();
}

void RenderTrialGreetingScene() {
  EndAndRender(kGreetingSprites, sizeof(kGreetingSprites) / sizeof(kGreetingSprites[0]),
               StoryFont());
}

void DrawChapterTitleScene() {
  ChapterTitleScene& c = g_ChapterTitleScene;
  for (int32_t slot : kChapterCardSprites) LunaSprite::Begin(SlotSprite(slot));
  FadeIn(c);
  const uint32_t colour = White(c.alpha);
  LunaSprite::DrawQuad(SlotSprite(kChapterCardSlot), LunaRect{0, 0, 1280, 720}, 32767.0f,
                       LunaRect{0, 0, 1280, 720}, colour, 1);
  LunaSprite::DrawQuad(SlotSprite(kChapterLetteringSlot), LunaRect{330, 270, 580, 150}, 32767.0f,
                       LunaRect{0, 0, 580, 150}, colour, 1);
  DrawBottomBand();
  DrawScreenWipe();
  RenderChapterTitleScene();
}

void RenderChapterTitleScene() {
  EndAndRender(kChapterCardSprites, sizeof(kChapterCardSprites) / sizeof(kChapterCardSprites[0]),
               nullptr);
}
