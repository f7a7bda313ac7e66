// The game started on the built data set: every picture, font and sound
// effect of its tables loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "assets/font_table.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "frame/game_main.h"
#include "support/harness.h"

namespace {

TEST(DataStartup, EveryAssetOfTheTablesLoads) {
  if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  // Saves go to a scratch folder, never to the user's.
  harness::UseScratchSaves("data-startup");

  harness::FrameRunOptions options = harness::ShippedGameOptions();
  harness::FrameRun run;
  int loadedPictures = -1, loadedFonts = -1, loadedSounds = -1;
  run.Run(options, [&](harness::FrameControl& f) {
    if (f.index() == 1) {
      loadedPictures = loadedFonts = loadedSounds = 0;
      for (const SpriteSlot& slot : SpriteTable) loadedPictures += slot.texture ? 1 : 0;
      for (int i = 0; i < kGameFontCount; ++i) loadedFonts += FontTable[size_t(i)] ? 1 : 0;
      for (LSOUND s : SoundEffectTable) loadedSounds += s >= 0 ? 1 : 0;
    }
    return f.index() < 2;
  });
  // 47 pictures at start-up and six more for the title; the map waits for a battle.
  EXPECT_EQ(loadedPictures, 53);
  EXPECT_EQ(loadedFonts, kGameFontCount);
  EXPECT_EQ(loadedSounds, kSoundEffectCount);
}

}  // namespace
