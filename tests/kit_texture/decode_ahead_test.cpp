// Pictures decoded ahead on worker threads: the textures made from them draw
// the same pixels, every picture that cannot be used is reported at the same
// point and in the same words as without decoding ahead, and the workers
// never hold more pictures than their window.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/image.h"
#include "kit/luna.h"
#include "kit/picture_ahead.h"
#include "support/harness.h"

namespace {

// Pictures of several sizes (some padded, some not), each with its own
// pattern, plus a missing one, a garbled one and a repeat between them.
std::vector<std::string> MakePictures(const std::string& folder) {
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t w = 3 + i * 5, h = 2 + i * 3;
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (size_t k = 0; k < rgba.size(); ++k) rgba[k] = (uint8_t)(k * 7 + i * 31);
    for (size_t k = 3; k < rgba.size(); k += 4) rgba[k] = 255;
    paths.push_back(folder + "/p" + std::to_string(i) + ".png");
    EXPECT_TRUE(kit::WritePng(paths.back(), w, h, rgba.data()));
  }
  std::ofstream(folder + "/garbled.png") << "not a picture at all";
  std::ofstream(folder + "/cut.png") << std::string("\x89PNG\r\n\x1a\n", 8) << "short";
  paths.insert(paths.begin() + 3, folder + "/missing.png");
  paths.insert(paths.begin() + 6, folder + "/garbled.png");
  paths.insert(paths.begin() + 8, paths[1]);
  paths.insert(paths.begin() + 10, folder + "/cut.png");
  return paths;
}

struct Made {
  std::string errors;               // standard error, in order
  std::vector<uint32_t> sizes;      // width, height, padded width, padded height
  std::vector<harness::Image> shots;  // each texture drawn whole
};

Made MakeAll(harness::Graphics& gfx, const std::vector<std::string>& paths, int threads) {
  Made made;
  std::vector<LTEXTURE> textures;
  kit::SetDecodeAheadThreads(threads);
  testing::internal::CaptureStderr();
  kit::DecodePicturesAhead(paths);
  for (const std::string& p : paths) {
    LTEXTURE t = LunaTexture::CreateFromFile(p.c_str(), 14, 0);
    for (uint32_t v : {LunaTexture::GetWidth(t), LunaTexture::GetHeight(t),
                       LunaTexture::GetTextureWidth(t), LunaTexture::GetTextureHeight(t)})
      made.sizes.push_back(v);
    textures.push_back(t);
  }
  kit::StopDecodingAhead();
  made.errors = testing::internal::GetCapturedStderr();
  kit::SetDecodeAheadThreads(-1);
  for (LTEXTURE t : textures) {
    if (t == nullptr) continue;
    // The whole padded area, 8 screen pixels a texel, unfiltered.
    LSPRITE s = LunaSprite::Create(6, 1, false);
    LunaSprite::AttachTexture(s, 0, t);
    LunaSprite::Begin(s);
    const float tw = (float)LunaTexture::GetTextureWidth(t);
    const float th = (float)LunaTexture::GetTextureHeight(t);
    LunaSprite::DrawQuad(s, {0, 0, tw * 8, th * 8}, 100, {0, 0, tw, th}, 0xFFFFFFFF, 1);
    LunaSprite::End(s);
    gfx.Clear();
    Luna3D::EnableFilter(false);
    Luna3D::BeginScene();
    LunaSprite::Render(s);
    Luna3D::EndScene();
    LunaSprite::Release(s);
    made.shots.push_back(gfx.ReadBack());
  }
  for (LTEXTURE t : textures) LunaTexture::Release(t);
  return made;
}

TEST(DecodeAhead, SameTexturesAndTheSameLinesInTheSameOrderAsReadingEachInTurn) {
  harness::Graphics gfx;
  ASSERT_TRUE(gfx.ok()) << "no offscreen GL";
  const std::vector<std::string> paths = MakePictures(harness::MakeTempFolder("ahead"));

  // The reference is read one at a time; it is made twice, since the very
  // first draw in a new context can land a few pixels off.
  MakeAll(gfx, paths, 0);
  const Made plain = MakeAll(gfx, paths, 0);
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " workers");
    const Made ahead = MakeAll(gfx, paths, threads);
    EXPECT_EQ(ahead.errors, plain.errors);
    EXPECT_EQ(ahead.sizes, plain.sizes);
    ASSERT_EQ(ahead.shots.size(), plain.shots.size());
    for (size_t i = 0; i < plain.shots.size(); ++i) {
      EXPECT_TRUE(ahead.shots[i].rgba == plain.shots[i].rgba) << "texture " << i;
    }
    EXPECT_LE(kit::MostPicturesHeldAhead(), size_t(threads));
  }
  // What the lines say: each bad picture once, in the order asked for.
  const std::string& e = plain.errors;
  const size_t missing = e.find("missing.png"), garbled = e.find("garbled.png refused"),
               cut = e.find("cut.png refused");
  ASSERT_NE(missing, std::string::npos) << e;
  ASSERT_NE(garbled, std::string::npos) << e;
  ASSERT_NE(cut, std::string::npos) << e;
  EXPECT_LT(missing, garbled);
  EXPECT_LT(garbled, cut);
  EXPECT_EQ(plain.shots.size(), 13u) << "twelve pictures and the repeat; the bad ones none";
}

TEST(DecodeAhead, TheWorkersHoldNoMoreThanTheirWindowAheadOfASlowTaker) {
  struct Case {
    int threads;
    size_t window;  // as asked for; 0 is one per worker
    size_t held;    // the most held ahead
  };
  const Case cases[] = {{3, 0, 3}, {3, 7, 7}, {2, 30, 24}};
  const std::string folder = harness::MakeTempFolder("ahead_window");
  std::vector<std::string> paths;
  std::vector<uint8_t> rgba(64 * 64 * 4, 200);
  for (int i = 0; i < 24; ++i) {
    paths.push_back(folder + "/w" + std::to_string(i) + ".png");
    ASSERT_TRUE(kit::WritePng(paths.back(), 64, 64, rgba.data()));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " workers, window " << c.window);
    kit::SetDecodeAheadThreads(c.threads);
    kit::DecodePicturesAhead(paths, 0, c.window);
    // Until the workers have filled their window (a loaded machine may keep
    // them waiting), then the taker comes.
    for (int i = 0; i < 400 && kit::MostPicturesHeldAhead() < c.held; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<LTEXTURE> textures;
    for (size_t i = 0; i < paths.size(); ++i) {
      // Half-way, the takers skip two: they are dropped, not held.
      if (i == 10 || i == 11) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      textures.push_back(LunaTexture::CreateFromFile(paths[i].c_str(), 14, 0));
      ASSERT_NE(textures.back(), nullptr) << paths[i];
    }
    kit::StopDecodingAhead();
    kit::SetDecodeAheadThreads(-1);
    EXPECT_EQ(kit::MostPicturesHeldAhead(), c.held) << "the workers run ahead, never further";
    // A skipped picture asked for afterwards is read as usual.
    LTEXTURE late = LunaTexture::CreateFromFile(paths[10].c_str(), 14, 0);
    EXPECT_EQ(LunaTexture::GetWidth(late), 64u);
    LunaTexture::Release(late);
    for (LTEXTURE t : textures) LunaTexture::Release(t);
  }
}

TEST(DecodeAhead, PausedWorkersStartNothingUntilResumed) {
  const std::string folder = harness::MakeTempFolder("ahead_pause");
  std::vector<std::string> paths;
  std::vector<uint8_t> rgba(64 * 64 * 4, 120);
  for (int i = 0; i < 24; ++i) {
    paths.push_back(folder + "/p" + std::to_string(i) + ".png");
    ASSERT_TRUE(kit::WritePng(paths.back(), 64, 64, rgba.data()));
  }
  kit::SetDecodeAheadThreads(3);
  kit::DecodePicturesAhead(paths, 0, paths.size());
  kit::PauseDecodingAhead();
  const size_t held = kit::MostPicturesHeldAhead();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(kit::MostPicturesHeldAhead(), held) << "no picture started while paused";
  kit::ResumeDecodingAhead();
  for (int i = 0; i < 400 && kit::MostPicturesHeldAhead() < paths.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(kit::MostPicturesHeldAhead(), paths.size());
  kit::StopDecodingAhead();
  kit::SetDecodeAheadThreads(-1);
}

}  // namespace
