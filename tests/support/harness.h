// Test harness: runs the kit and the application frame without a display
// (SDL's offscreen driver), feeds keyboard and pad state frame by frame, and
// reads the back buffer back as pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/application.h"
#include "kit/luna.h"

namespace harness {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top down
  bool empty() const { return rgba.empty(); }
  Pixel At(int x, int y) const;
  bool SavePng(const std::string& path) const;
};

// Chooses the offscreen video and dummy audio drivers unless the environment
// already names drivers.
void UseHeadlessDrivers();

// A window of the given size and a running 3D device with the game's render
// states (alpha test, filtering, alpha blending, Z buffer), for drawing tests
// that call the kit directly. The window closes when this goes away.
class Graphics {
 public:
  explicit Graphics(int width = 1280, int height = 720);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  bool ok() const { return ok_; }
  // Clears to white and the far depth, as every frame does.
  void Clear();
  // The back buffer as it is now.
  Image ReadBack() const;

 private:
  bool ok_ = false;
};

// What the per-frame function of a frame run can do.
class FrameControl {
 public:
  uint64_t index() const { return index_; }
  // This frame's keyboard: keys set stay down until released.
  void SetKey(uint32_t dikCode, bool down);
  void ReleaseAllKeys();
  // A key event for the buffered reader.
  void KeyEvent(uint32_t dikCode, bool down);
  // Pad number `pad` with the given state, or unplugged with null.
  void SetPad(uint32_t pad, const LunaJoyState* state);
  // The picture the game presented in its last frame.
  Image LastFrame() const;

 private:
  friend class FrameRun;
  uint64_t index_ = 0;
};

// Runs the application frame with the given callbacks and a program folder,
// without pacing; `perFrame` runs at the start of every frame, before the
// input is read, and returns false to close the window (the game's shut-down
// then runs as after the close box).
struct FrameRunOptions {
  std::string programFolder;  // empty: the current directory
  Application::InitCallback init = nullptr;
  Application::MainCallback main = nullptr;
  Application::HookCallback hook = nullptr;
  bool paced = false;
  bool singleInstanceCheck = false;
  Application::Clock clock;  // the pacing clock and sleep (null: the real ones)
  uint64_t maxFrames = 100000;  // a safety stop
};

class FrameRun {
 public:
  // Returns Application::Run's result; frames() tells how many ran.
  int Run(const FrameRunOptions& options, std::function<bool(FrameControl&)> perFrame);
  uint64_t frames() const { return frames_; }

 private:
  uint64_t frames_ = 0;
};

// The whole game as the build makes it: the program folder with the shipped
// data set (build/game), and the options that start the real game there.
std::string ShippedGameFolder();
bool ShippedDataSetBuilt();
FrameRunOptions ShippedGameOptions(uint64_t maxFrames = 100000);

// Points the save folder (XDG_DATA_HOME and HOME) at a fresh scratch folder,
// so a test never reads or writes the user's saves; returns that folder.
std::string UseScratchSaves(const std::string& stem);

// The game's own records as a newly started process holds them: a test that
// runs the program more than once in one process calls this before each run,
// so that nothing one run left behind (a fallen lead no longer deployed, a
// slot cursor moved, a key map, a title mode) reaches the next.
void FreshGameRecords();

// A fresh empty folder under the build tree's temporary area.
std::string MakeTempFolder(const std::string& stem);

// A JPEG (quality 95) of w x h pixels; rgb(x, y, out) gives each pixel's colour.
std::vector<uint8_t> EncodeJpeg(uint32_t w, uint32_t h,
                                const std::function<void(uint32_t, uint32_t, uint8_t*)>& rgb);

// A whole file's bytes ("" when it cannot be read), and a file written whole.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// The names in a folder (without "." and ".."), sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

}  // namespace harness
