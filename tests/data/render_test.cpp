// Pictures and text of the data set drawn through the kit, read back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_set.h"
#include "files/pack_file_source.h"
#include "files/pack_file_system.h"
#include "kit/file_source.h"
#include "kit/luna.h"
#include "support/harness.h"
#include "text/font_sprite.h"

namespace {

class DataRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dataset::OpenDataPack()) GTEST_SKIP() << "data.bin has not been built";
    graphics_ = std::make_unique<harness::Graphics>();
    if (!graphics_->ok()) GTEST_SKIP() << "no offscreen graphics";
    UsePackFilesForKit();
  }
  void TearDown() override {
    kit::SetFileSource(nullptr, nullptr);
    graphics_.reset();
  }
  std::unique_ptr<harness::Graphics> graphics_;
};

// Counts pixels in a screen rectangle that pass a test.
template <typename Test>
int Count(const harness::Image& image, int x0, int y0, int w, int h, Test test) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(image.At(x, y)) ? 1 : 0;
  return n;
}

bool IsWhite(const harness::Pixel& p) { return p.r > 245 && p.g > 245 && p.b > 245; }
bool IsDark(const harness::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
bool IsRed(const harness::Pixel& p) { return p.r > 180 && p.g < 90 && p.b < 90; }

TEST_F(DataRender, PicturesAndTextReachTheScreen) {
  LTEXTURE wipe = LunaTexture::CreateFromFile("img/system/wipe.png", 14, 0);
  LTEXTURE party = LunaTexture::CreateFromFile("img/character/party.png", 14, 0);
  ASSERT_NE(wipe, nullptr);
  ASSERT_NE(party, nullptr);
  LSPRITE wipeSprite = LunaSprite::Create(60, 1, false);
  LSPRITE partySprite = LunaSprite::Create(60, 1, false);
  LunaSprite::AttachTexture(wipeSprite, 0, wipe);
  LunaSprite::AttachTexture(partySprite, 0, party);
  LFONTSPRITE black = LunaFontSprite::Create("font_black20.lfd", ".tga", true, 1024, false, 14);
  LFONTSPRITE white = LunaFontSprite::Create("font_white18.lfd", ".tga", true, 1024, false, 14);
  ASSERT_NE(black, nullptr);
  ASSERT_NE(white, nullptr);

  LunaSprite::Begin(wipeSprite);
  LunaSprite::Begin(partySprite);
  LunaFontSprite::Begin(black, 0);
  LunaFontSprite::Begin(white, 0);
  // The wipe's black square stretched, and Grits's first frame doubled.
  LunaSprite::DrawQuad(wipeSprite, {100, 100, 200, 200}, 32767, {0, 0, 50, 50}, 0xFFFFFFFF, 1);
  LunaSprite::DrawQuad(partySprite, {600, 100, 124, 124}, 32767, {0, 0, 62, 62}, 0xFFFFFFFF, 1);
  // Black text keeps its colour; white text takes the colour it is drawn with.
  LunaFontSprite::DrawString(black, "\x82\xa0\x82\xa2\x82\xa4\x8c\x95", 100, 400, 32767, 0xFFFFFFFF);  // あいう剣
  LunaFontSprite::DrawString(white, "HP 42", 100, 500, 32767, 0xFFFF0000);
  LunaSprite::End(wipeSprite);
  LunaSprite::End(partySprite);
  LunaFontSprite::End(black);
  LunaFontSprite::End(white);
  ASSERT_TRUE(Luna3D::BeginScene());
  LunaSprite::Render(wipeSprite);
  LunaSprite::Render(partySprite);
  LunaFontSprite::Render(black);
  LunaFontSprite::Render(white);
  Luna3D::EndScene();
  const harness::Image shot = graphics_->ReadBack();
  ASSERT_FALSE(shot.empty());

  EXPECT_EQ(Count(shot, 110, 110, 180, 180, IsDark), 180 * 180) << "the wipe square is not solid black";
  // The figure stands on a transparent cell: the cell's corners stay white, its middle does not.
  EXPECT_EQ(Count(shot, 600, 100, 10, 10, IsWhite), 100);
  EXPECT_GT(Count(shot, 630, 130, 64, 90, [](const harness::Pixel& p) { return !IsWhite(p); }), 64 * 90 / 3);
  // Four full-width glyphs of 20 pixels: ink in each cell, nothing after them.
  for (int k = 0; k < 4; ++k) EXPECT_GT(Count(shot, 100 + 20 * k, 400, 20, 20, IsDark), 15) << "glyph " << k;
  EXPECT_EQ(Count(shot, 182, 400, 60, 20, IsWhite), 60 * 20);
  EXPECT_GT(Count(shot, 100, 500, 45, 18, IsRed), 20) << "white font not tinted by its colour";

  LunaFontSprite::Release(black);
  LunaFontSprite::Release(white);
  LunaSprite::Release(wipeSprite);
  LunaSprite::Release(partySprite);
  LunaTexture::Release(wipe);
  LunaTexture::Release(party);
}

}  // namespace
