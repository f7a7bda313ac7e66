#include "frame/game_main.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/font_table.h"
#include "assets/music.h"
#include "assets/save_folder.h"
#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "files/pack_file_source.h"
#include "files/pack_file_system.h"
#include "frame/application.h"
#include "frame/scene.h"
#include "input/input.h"
#include "input/key_map.h"
#include "kit/ending.h"
#include "kit/win32.h"
#include "save/system_data.h"

LCAMERA GameCamera = -1;
LSURFACE GameDepthStencil = nullptr;

namespace {

// The two pack files, by slot.
const char* const kPackFiles[] = {"data2.bin", "data.bin"};

// Says once, on standard error, which pack file could not be used and why;
// without it the user would only see every picture and sound go missing. A
// pack that is not there at all is normal for data2.bin (it only adds to
// data.bin), so missing packs are named only when none is there at all.
void ReportUnusablePacks() {
  bool noneThere = true;
  for (uint32_t slot = 0; slot < 2; ++slot) {
    if (PackFileSystem::PackProblem(slot) != "not found") noneThere = false;
  }
  for (uint32_t slot = 0; slot < 2; ++slot) {
    const std::string problem = PackFileSystem::PackProblem(slot);
    if (problem.empty() || (!noneThere && problem == "not found")) continue;
    std::fprintf(stderr, "files: pack file %s in the program folder cannot be used: %s\n",
                 kPackFiles[slot], problem.c_str());
  }
}

// Whether the run's global save is still to be written. Whoever takes it
// (the shut-down, or the lost-display action on whichever thread found the
// loss) is the one writer.
std::atomic<bool> g_GlobalSaveDue{false};
// Set once the assets, the global save among them, have been loaded.
std::atomic<bool> g_GlobalSaveRead{false};

// The display lost (the X server ends, or another client kills the window):
// the run's global save is still written, as when the window is closed. The
// frame runs this only from the moment its window is about to show. Lost
// during the start-up, before the global save has been read, the file is
// read first, so that what it holds is written back and never the start-up
// defaults. The platform layer then ends the process at once.
const char* SaveAfterLostDisplay() {
  if (!g_GlobalSaveDue.exchange(false)) return nullptr;  // the shut-down is writing it
  if (!g_GlobalSaveRead) LoadGlobalSave();
  return WriteGlobalSave() ? "the settings were saved" : "the settings could not be saved";
}

}  // namespace

bool GameInit() {
  Application::SetApplicationName("Quarrendel! R51　こんなの作ってるよver_b");
  Application::SetScreenInfo(kGameScreenWidth, kGameScreenHeight, true);
  Application::SetFrameRate(60);
  Application::EnableMouseCursor();
  PackFileSystem::RegisterPack(0, "data2", kPackFiles[0]);
  PackFileSystem::RegisterPack(1, "data", kPackFiles[1]);
  ReportUnusablePacks();
  UsePackFilesForKit();  // pictures and sounds come through the same lookup
  // The pictures decode on the other cores while the window and the device
  // are made; LoadGameAssets takes them in its order.
  DecodeStartupPicturesAhead();
  Application::SetUseOption(3);  // input and sound
  LunaSound::SetAyameFolder(".");
  CreateSaveFolders();
  SpriteSlotCount = 90;
  ResizeSpriteTable();
  ResizeFontTable();
  GameCamera = -1;
  SpriteSlotCount = kSpriteSlotCount;
  ResizeSpriteTable();
  LunaSound::SetMaxSounds(240);
  CreateSaveFolders();
  g_GlobalSaveRead = false;
  g_GlobalSaveDue = true;
  kit::SetDisplayLostAction(SaveAfterLostDisplay);
  return true;
}

void CountPlayTime() {
  SystemDataRecord& s = SystemData;
  ++s.playFrameCounter;
  if (s.playFrameCounter != 60) return;
  s.playFrameCounter = 0;
  if (s.totalPlaySeconds < kMaxPlaySeconds) ++s.totalPlaySeconds;
  if (CurrentScene != SCENE_TITLE && s.currentSlot >= 0 && s.currentSlot < kSaveSlotCount) {
    int32_t& seconds = s.slotPlaySeconds[s.currentSlot];
    if (seconds < static_cast<int32_t>(kMaxPlaySeconds)) ++seconds;
  }
}

namespace {

void StartMusic() {
  if (!LoadMusicLibrary()) return;  // no library: the game runs silently
  if (!MusicLibrary.XAudio2LibInit()) {
    MessageBoxA(nullptr,
                "DirectXのバージョンが古い可能性があります。\r\nDirectXを更新してください。\r\n"
                "ゲームは続行できますが、BGMは鳴りません。",
                "エラー", MB_ICONERROR | MB_OK);
  }
  MusicLibrary.SetRootPath(0, "data2", "data2.bin");
  MusicLibrary.SetRootPath(1, "data", "data.bin");
}

void RunFrame() {
  Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr);
  PollInput();
  CountPlayTime();
  LunaCamera::Reset(GameCamera);
  LunaCamera::LookAt(GameCamera, LunaVector3{0, 0, -50}, LunaVector3{0, 0, 0}, nullptr);
  LunaCamera::Update(GameCamera);
  Luna3D::SetCamera(GameCamera);
  UpdateScene();
  Luna3D::Present(nullptr);
}

}  // namespace

void GameMain(int argc, char** argv) {
  if (!Application::StartGraphics()) return;  // nothing to release, no global save

  Luna3D::EnableAlphaTest(true);
  Luna3D::EnableFilter(true);
  Luna3D::SetBlendMode(1);
  Luna3D::EnableZBuffer(true);
  GameDepthStencil = LunaSurface::CreateDepthStencil(kGameScreenWidth, kGameScreenHeight, 1);
  Luna3D::SetDepthStencilSurface(GameDepthStencil);
  GameCamera = LunaCamera::Create();
  LunaCamera::SetProjection(GameCamera, 1.0471976f, 1.0f, 1000.0f, 1.7777778f);
  Luna3D::SetRenderState(LUNA_RS_ZENABLE, 1);
  Luna3D::SetRenderState(LUNA_RS_ZWRITEENABLE, 1);
  Luna3D::SetRenderState(LUNA_RS_CULLMODE, 3);
  StartMusic();
  LoadGameAssets();
  g_GlobalSaveRead = true;
  LoadKeyMap();

  bool running = Application::WaitForMessages(false);
  while (running) {
    RunFrame();
    running = Application::WaitForMessages(false);
  }

  if (g_GlobalSaveDue.exchange(false)) {
    WriteGlobalSave();
  } else {
    kit::WaitIfEndingForLostDisplay();  // the lost-display action took the save: it ends the run
  }
  LunaSurface::Release(GameDepthStencil);
  GameDepthStencil = nullptr;
  FreeStageUnits();
  ReleaseSpriteTable();
  ShutdownMusic();
  ReleaseFontTable();
  LunaCamera::Release(GameCamera);
}

bool GameMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam) { return true; }
