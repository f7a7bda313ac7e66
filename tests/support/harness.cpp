/*
 * Implements the harness declared in harness.h: pixel reads on captured images, a headless window
 * and 3D device for direct drawing tests, and a frame runner around Application::Run with injected
 * input. FrameRun::Run resets the application, installs the options and a frame hook that counts
 * frames against maxFrames. After the run it restores the working directory and switches capture
 * and injection off. Graphics and FrameControl both turn kit back buffers into Images through
 * FromBackBuffer. The rest covers scratch save folders, resetting the game's global records
 * between runs, JPEG encoding with libjpeg, and whole-file reads, writes and listings.
 */
#include "harness.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "battle/field/battle_field.h"
#include "battle/scene/battle_scene.h"
#include "battle/units/player_character.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "input/input.h"
#include "kit/image.h"
#include "kit/input_inject.h"
#include "kit/window.h"
#include "save/system_data.h"
#include "screens/config_screen.h"
#include "screens/key_config.h"
#include "screens/title_scene.h"

namespace harness {

Pixel Image::At(int x, int y) const {
  Pixel p;
  // A coordinate outside the image returns the all-zero default pixel instead of reading past
  // rgba.
  if (x < 0 || y < 0 || x >= width || y >= height) return p;
  // Four bytes per pixel, rows top down: in a 4-wide image, pixel (2,1) starts at byte (1*4+2)*4 =
  // 24.
  const uint8_t* s = rgba.data() + ((size_t)y * width + x) * 4;
  p.r = s[0];
  p.g = s[1];
  p.b = s[2];
  p.a = s[3];
  return p;
}

bool Image::SavePng(const std::string& path) const {
  if (empty()) return false;
  return kit::WritePng(path, (uint32_t)width, (uint32_t)height, rgba.data());
}

void UseHeadlessDrivers() {
  // The last argument 0 leaves any driver the environment already names in place.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

namespace {
Image FromBackBuffer(const kit::BackBuffer& b) {
  Image img;
  img.width = b.width;
  img.height = b.height;
  img.rgba = b.rgba;
  return img;
}
}  // namespace

Graphics::Graphics(int width, int height) {
  UseHeadlessDrivers();
  // Each step needs the one before it; a failure returns early with ok_ still false, so a test can
  // check ok() and skip.
  if (!Luna3D::Initialize()) return;
  if (!kit::CreateMainWindow("test", width, height, true, std::string())) return;
  if (!Luna3D::CreateDevice()) return;
  Luna3D::EnableAlphaTest(true);
  Luna3D::EnableFilter(true);
  Luna3D::SetBlendMode(1);
  Luna3D::EnableZBuffer(true);
  Luna3D::SetRenderState(LUNA_RS_ZENABLE, 1);
  Luna3D::SetRenderState(LUNA_RS_ZWRITEENABLE, 1);
  // ok_ is set only once every render state is applied, and Clear then leaves the first frame
  // white at far depth.
  ok_ = true;
  Clear();
}

Graphics::~Graphics() {
  kit::DestroyMainWindow();
  Luna3D::Finalize();
}

void Graphics::Clear() { Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr); }

Image Graphics::ReadBack() const { return FromBackBuffer(kit::ReadBackBuffer()); }

void FrameControl::SetKey(uint32_t dikCode, bool down) { kit::SetInjectedKey(dikCode, down); }
void FrameControl::ReleaseAllKeys() { kit::ClearInjectedKeys(); }
void FrameControl::KeyEvent(uint32_t dikCode, bool down) { kit::InjectKeyEvent(dikCode, down); }
void FrameControl::SetPad(uint32_t pad, const LunaJoyState* state) { kit::SetInjectedJoystick(pad, state); }
Image FrameControl::LastFrame() const { return FromBackBuffer(kit::LastPresentedFrame()); }

int FrameRun::Run(const FrameRunOptions& options, std::function<bool(FrameControl&)> perFrame) {
  UseHeadlessDrivers();
  frames_ = 0;
  FrameControl control;
  Application::ResetForTesting();
  Application::SetGameCallbacks(options.init, options.main, options.hook);
  Application::SetProgramFolderForTesting(options.programFolder);
  Application::SetUnpacedForTesting(!options.paced);
  Application::SetSingleInstanceCheck(options.singleInstanceCheck);
  // The real clock stays unless the options give a counter or a sleep.
  if (options.clock.counter || options.clock.sleep) Application::SetClockForTesting(options.clock);
  kit::ClearInjectedKeys();
  kit::SetPresentCapture(true);
  uint64_t maxFrames = options.maxFrames;
  // The hook stores the index before counting, so the first frame sees 0; once frames_ reaches
  // maxFrames it returns false and the window closes as if perFrame had refused. With no perFrame,
  // frames run until that limit.
  Application::SetFrameHook([&]() {
    control.index_ = frames_;
    if (frames_ >= maxFrames) return false;
    ++frames_;
    return perFrame ? perFrame(control) : true;
  });
  // The frame enters the program folder; the test's own directory comes back after.
  char cwd[4096];
  // The frame changes into the program folder, so the test's directory is saved first.
  bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  int result = Application::Run(nullptr, 0, nullptr);
  // A failed chdir is only printed; the run's result is still returned.
  if (haveCwd && chdir(cwd) != 0) std::perror("chdir");
  // Resetting again and stopping capture and injection keeps this run's state out of the next run
  // or test.
  Application::ResetForTesting();
  kit::SetPresentCapture(false);
  kit::StopInjectingKeys();
  kit::StopInjectingJoysticks();
  return result;
}

std::string ShippedGameFolder() { return std::string(Q_BINARY_DIR) + "/game"; }

bool ShippedDataSetBuilt() { return std::filesystem::exists(ShippedGameFolder() + "/data.bin"); }

FrameRunOptions ShippedGameOptions(uint64_t maxFrames) {
  FrameRunOptions options;
  options.programFolder = ShippedGameFolder();
  options.init = GameInit;
  options.main = GameMain;
  options.maxFrames = maxFrames;
  return options;
}

std::string UseScratchSaves(const std::string& stem) {
  const std::string folder = MakeTempFolder(stem);
  // Unlike the driver variables, both are overwritten, so a user's HOME is never used.
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  return folder;
}

void FreshGameRecords() {
  // The roster is made at start-up when there is none.
  for (CPlayerCharacter* player : g_BattleField.players) delete player;
  g_BattleField.players.clear();
  InitSystemData();
  KeyMap = KeyMapRecord{};
  RawButtons = PreviousButtons = 0;
  InputMasks = InputMaskWords{};
  g_TitleScene = TitleScene{};
  g_ConfigScreen = ConfigScreen{};
  KeyConfigManager = CKeyConfigManager();
  g_BattleScene = BattleScene();
  CurrentScene = 0;
  GameInProgress = 0;
}

std::string MakeTempFolder(const std::string& stem) {
  std::string base = std::string(Q_BINARY_DIR) + "/test-tmp";
  // The result is ignored because the folder usually exists already; if it cannot be made, mkdtemp
  // fails and "" is returned.
  mkdir(base.c_str(), 0755);
  std::string pattern = base + "/" + stem + "-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return std::string();
  return std::string(buf.data());
}

std::vector<uint8_t> EncodeJpeg(uint32_t w, uint32_t h,
                                const std::function<void(uint32_t, uint32_t, uint8_t*)>& rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows out; size is final only after jpeg_finish_compress, and out is
  // released with free once copied.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  // One RGB row is reused for every scanline, and rgb receives the current scanline as y.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (uint32_t x = 0; x < w; ++x) rgb(x, c.next_scanline, &row[x * 3]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps CRLF bytes exact; an unreadable file yields an empty stream, so "" is
  // returned.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads make a missing folder or a failed step end the loop instead of
  // throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace harness
