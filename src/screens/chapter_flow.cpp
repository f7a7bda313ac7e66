#include "screens/chapter_flow.h"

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
  ChapterTablesSetUp() { InitChapterTables(); }
} chapterTablesSetUp;

}  // namespace

void InitChapterTables() {
  ChapterProgress& p = g_ChapterProgress;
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

// The flow and its two screens come with their own code.
void AdvanceChapterFlow() {}
void UpdateTrialGreetingScene() {}
void UpdateChapterTitleScene() {}
void DrawTrialGreetingScene() {}
void DrawChapterTitleScene() {}
void ResetTrialGreetingSprites() {}
void RenderTrialGreetingScene() {}
void RenderChapterTitleScene() {}
