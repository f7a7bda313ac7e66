// The start-up load of every picture, font and sound effect.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/font_table.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "battle/scene/battle_effects.h"
#include "battle/units/player_character.h"
#include "frame/scene.h"
#include "kit/picture_ahead.h"
#include "save/system_data.h"
#include "screens/title_scene.h"

namespace {

// In load order. Slots 21/22, 41-43/47-49 and 51/53 show the same pictures,
// each with a batch of its own.
const SlotPicture kStartupPictures[] = {
    {57, "img/system/wipe.png", 1200},
    {60, "img/dot/addeffect.png", 2200},
    {61, "img/addeffect.png", 2200},
    {11, "img/system/commonsystem.png", 600},
    {14, "img/system/save.png", 600},
    {6, "img/arasuji/arasuji_trial.png", 200},
    {5, "img/arasuji/arasuji_bg.png", 200},
    {7, "img/arasuji/arasuji_op.png", 200},
    {8, "img/system/chapter/chaptertitle.png", 600},
    {9, "img/system/chapter/chaptertitle_font.png", 600},
    {19, "img/system/chapter/chapter_circle_i.png", 600},
    {20, "img/system/chapter/chapter_circle_o.png", 600},
    {21, "img/system/color.png", 200},
    {22, "img/system/color.png", 200},
    {23, "img/system/phase/phasestart.png", 200},
    {24, "img/system/phase/phasecircle_pi.png", 200},
    {25, "img/system/phase/phasecircle_ei.png", 200},
    {26, "img/system/phase/phasecircle_oi.png", 200},
    {27, "img/system/phase/phasecircle_po.png", 200},
    {28, "img/system/phase/phasecircle_eo.png", 200},
    {29, "img/system/phase/phasecircle_oo.png", 200},
    {54, "img/system/main/gameconfig.png", 200},
    {32, "img/dot/main_dot.png", 5200},
    {33, "img/dot/trap.png", 1200},
    {34, "img/system/main/grid.png", 200},
    {41, "img/character/party.png", 1200},
    {42, "img/character/narazumono.png", 1200},
    {43, "img/character/tukaima.png", 1200},
    {47, "img/character/party.png", 1200},
    {48, "img/character/narazumono.png", 1200},
    {49, "img/character/tukaima.png", 1200},
    {44, "img/character/party_end.png", 1200},
    {45, "img/character/narazumono_end.png", 1200},
    {46, "img/character/tukaima_end.png", 1200},
    {50, "img/character/face_player.png", 600},
    {51, "img/character/face_tukaima.png", 600},
    {52, "img/character/face_narazumono.png", 600},
    {53, "img/character/face_tukaima.png", 600},
    {17, "img/system/main/hensei.png", 1200},
    {35, "img/system/main/mapwindow.png", 1000},
    {36, "img/system/main/main_command.png", 600},
    {37, "img/system/main/battle.png", 2400},
    {38, "img/system/main/main_status.png", 1200},
    {40, "img/system/jougebar.png", 600},
    {56, "img/system/main/item_set.png", 600},
    {39, "img/system/main/weapondot.png", 600},
    {55, "img/system/main/gameover.png", 600},
};
// Guards edits to the table: adding or removing a picture without changing this count fails the
// build.
static_assert(sizeof(kStartupPictures) / sizeof(kStartupPictures[0]) == 47,
              "47 pictures at start-up");

}  // namespace

// Lists the start-up pictures, then the font sheets, then the title images. LoadGameAssets takes
// them in the same order. A path shared by several slots, such as img/system/color.png, appears
// once per slot.
std::vector<std::string> StartupPicturePaths() {
  std::vector<std::string> paths;
  for (const SlotPicture& p : kStartupPictures) paths.push_back(p.path);
  for (const std::string& path : GameFontSheetPictures()) paths.push_back(path);
  for (const std::string& path : TitleImagePaths()) paths.push_back(path);
  return paths;
}

// All paths, from index 0 to the end, go to the decoding workers in one call.
void DecodeStartupPicturesAhead() {
  const std::vector<std::string> paths = StartupPicturePaths();
  // Every start-up picture stays in memory until its first draw anyway, so
  // the workers may hold them all: the decoding then ends while the window and
  // the device are made, instead of waiting for the slots to take each one.
  kit::DecodePicturesAhead(paths, 0, paths.size());
}

// The order matters. StopDecodingAhead runs only after LoadTitleImages, the last group
// StartupPicturePaths lists, so the workers keep going until every listed picture has been taken.
// LoadGlobalSave runs before ApplySeVolume and after the scene is set to the title.
void LoadGameAssets() {
  // Each entry gives a path, the sprite slot it fills and its vertices value. Slots that share a
  // path still each get their own load call, so each has its own batch.
  for (const SlotPicture& p : kStartupPictures) loadSpriteByIndex(p.path, p.slot, p.vertices);
  LoadGameFonts();
  LoadSoundEffects();
  CreateEffectPool();
  CurrentScene = SCENE_TITLE;
  LoadGlobalSave();
  ApplySeVolume();
  LoadTitleImages();
  kit::StopDecodingAhead();
  InitTitleScene();
  CreatePlayerParty();
}
