// The whole game on the built data set, run through the real frame loop with
// keys fed frame by frame: the battle-screen tests enter a battle, play it
// and read back the frames the game presented.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "battle/field/battle_state.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "kit/image.h"
#include "save/slot_file.h"
#include "screens/chapter_flow.h"
#include "support/harness.h"

namespace session {

// Key codes of the default key map.
constexpr uint32_t kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203, kKeyRight = 205;
constexpr uint32_t kKeyDecide = 44, kKeyCancel = 45, kKeyStatus = 46, kKeyHelp = 31;

// What a frame's script can do: press keys for this frame only (a key
// pressed on two frames in a row counts as held on the second).
class Frame {
 public:
  explicit Frame(harness::FrameControl& control, uint64_t index) : control_(control), index_(index) {}
  uint64_t index() const { return index_; }
  void Press(uint32_t key) { keys_.push_back(key); }
  // The picture the game presented in the previous frame.
  harness::Image LastFrame() const { return control_.LastFrame(); }
  const std::vector<uint32_t>& keys() const { return keys_; }

 private:
  harness::FrameControl& control_;
  uint64_t index_;
  std::vector<uint32_t> keys_;
};

// Runs the game with its saves in a scratch folder. `script` runs at the
// start of every frame, before the input is read, and returns false to close
// the window. Returns the number of frames run.
inline uint64_t Run(const std::function<bool(Frame&)>& script, uint64_t maxFrames = 20000) {
  harness::UseScratchSaves("battle-session");
  harness::FreshGameRecords();
  harness::FrameRunOptions options = harness::ShippedGameOptions(maxFrames);
  harness::FrameRun run;
  run.Run(options, [&](harness::FrameControl& control) {
    Frame frame(control, control.index());
    const bool goOn = script(frame);
    control.ReleaseAllKeys();
    for (uint32_t key : frame.keys()) control.SetKey(key, true);
    return goOn;
  });
  return run.frames();
}

// Puts the game straight into a battle on the first stage, as the chapter
// flow does once the chapter card has closed.
inline void EnterBattle() {
  CurrentScene = SCENE_BATTLE;
  StartBattle();
}

// A new game in the current slot (party, starting items), already at its
// battle, as the road from the title leaves it.
inline void EnterNewGameBattle() {
  StartNewGameInSlot();
  g_ChapterProgress.step = CHAPTER_STEP_BATTLE;
  EnterBattle();
}

// A picture of the built data set, decoded.
inline kit::Image Picture(const std::string& name) {
  kit::Image image;
  const std::string bytes = harness::ReadWholeFile(std::string(Q_BINARY_DIR) + "/data-tree/" + name);
  std::string error;
  if (bytes.empty() ||
      !kit::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) {
    ADD_FAILURE() << "cannot read " << name << " " << error;
  }
  return image;
}

// Share of the (nearly) opaque texels of the source rectangle, sampled every
// `step` pixels away from its edges, that reach the screen at the
// destination with their colour, within a tolerance for filtering and for
// what shows through texels of alpha 200 and more.
inline double ShareShown(const harness::Image& shot, const kit::Image& picture, int sx, int sy,
                         int w, int h, int dx, int dy, int step = 7, int tolerance = 40) {
  int opaque = 0, shown = 0;
  for (int y = 2; y < h - 2; y += step) {
    for (int x = 2; x < w - 2; x += step) {
      const uint32_t px = static_cast<uint32_t>(sx + x), py = static_cast<uint32_t>(sy + y);
      if (px >= picture.width || py >= picture.height) continue;
      const uint8_t* t = picture.rgba.data() + (static_cast<size_t>(py) * picture.width + px) * 4;
      if (t[3] < 200) continue;
      ++opaque;
      const harness::Pixel p = shot.At(dx + x, dy + y);
      if (std::abs(p.r - t[0]) <= tolerance && std::abs(p.g - t[1]) <= tolerance &&
          std::abs(p.b - t[2]) <= tolerance) {
        ++shown;
      }
    }
  }
  return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
}

}  // namespace session
