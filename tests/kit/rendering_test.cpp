// The sprite pipeline's rules, checked on real pixels of the offscreen back
// buffer: depth order, the alpha test, both blend modes, rotation direction,
// texture coordinates and the batch capacity.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/image.h"
#include "kit/luna.h"
#include "support/harness.h"

namespace {

using harness::Pixel;

class Rendering : public testing::Test {
 protected:
  void SetUp() override {
    gfx_ = std::make_unique<harness::Graphics>();
    ASSERT_TRUE(gfx_->ok()) << "no offscreen GL";
    sprite_ = LunaSprite::Create(600, 1, false);
  }
  void TearDown() override {
    LunaSprite::Release(sprite_);
    for (LTEXTURE t : textures_) LunaTexture::Release(t);
    if (!HasFailure() || !getenv("Q_KEEP_PICTURES")) return;
    gfx_->ReadBack().SavePng(std::string(Q_BINARY_DIR) + "/" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
  }

  // A texture made from ARGB texels, rows top down.
  LTEXTURE Texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba;
    for (uint32_t c : argb) {
      rgba.push_back((uint8_t)(c >> 16));
      rgba.push_back((uint8_t)(c >> 8));
      rgba.push_back((uint8_t)c);
      rgba.push_back((uint8_t)(c >> 24));
    }
    std::string path = harness::MakeTempFolder("tex") + "/t.png";
    EXPECT_TRUE(kit::WritePng(path, w, h, rgba.data()));
    LTEXTURE t = LunaTexture::CreateFromFile(path.c_str(), 14, 0);
    EXPECT_NE(t, nullptr);
    textures_.push_back(t);
    return t;
  }

  // Draws the quads `draw` queues as one batch with the given blend mode.
  template <typename F>
  void Batch(F draw, uint32_t blend = 1, LTEXTURE texture = nullptr) {
    LunaSprite::AttachTexture(sprite_, 0, texture);
    LunaSprite::Begin(sprite_);
    draw(sprite_);
    LunaSprite::End(sprite_);
    Luna3D::SetBlendMode(blend);
    ASSERT_TRUE(Luna3D::BeginScene());
    LunaSprite::Render(sprite_);
    Luna3D::EndScene();
  }

  Pixel At(int x, int y) { return gfx_->ReadBack().At(x, y); }

  std::unique_ptr<harness::Graphics> gfx_;
  LSPRITE sprite_ = nullptr;
  std::vector<LTEXTURE> textures_;
};

void ExpectRgb(Pixel p, int r, int g, int b, int tolerance, const char* where) {
  EXPECT_NEAR(p.r, r, tolerance) << where;
  EXPECT_NEAR(p.g, g, tolerance) << where;
  EXPECT_NEAR(p.b, b, tolerance) << where;
}

const LunaRect kNoSource{0, 0, 1, 1};

TEST_F(Rendering, ClearGivesWhite) {
  ExpectRgb(At(0, 0), 255, 255, 255, 0, "top left");
  ExpectRgb(At(1279, 719), 255, 255, 255, 0, "bottom right");
}

TEST_F(Rendering, SmallerZStaysInFrontAndEqualZLetsTheLaterQuadWin) {
  Batch([](LSPRITE s) {
    // Near red first, far blue second: red stays in front.
    LunaSprite::DrawQuad(s, {100, 100, 100, 100}, 100, kNoSource, 0xFFFF0000, 1);
    LunaSprite::DrawQuad(s, {150, 150, 100, 100}, 200, kNoSource, 0xFF0000FF, 1);
    // Equal z: the later green covers the earlier black.
    LunaSprite::DrawQuad(s, {400, 100, 100, 100}, 300, kNoSource, 0xFF000000, 1);
    LunaSprite::DrawQuad(s, {450, 150, 100, 100}, 300, kNoSource, 0xFF00FF00, 1);
  });
  ExpectRgb(At(175, 175), 255, 0, 0, 0, "overlap of near and far");
  ExpectRgb(At(225, 225), 0, 0, 255, 0, "far quad alone");
  ExpectRgb(At(475, 175), 0, 255, 0, 0, "overlap at equal z");
  ExpectRgb(At(425, 125), 0, 0, 0, 0, "first quad alone");
}

TEST_F(Rendering, DepthDecidesAcrossBatchesToo) {
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 100, 100}, 10, kNoSource, 0xFFFF0000, 1); });
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 100, 100}, 65535, kNoSource, 0xFF0000FF, 1); });
  ExpectRgb(At(150, 150), 255, 0, 0, 0, "a later batch further away");
}

TEST_F(Rendering, TransparentTexelsWriteNoDepth) {
  // Left column transparent, right column opaque green.
  LTEXTURE t = Texture(2, 1, {0x00000000, 0xFF00FF00});
  Luna3D::EnableFilter(false);
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 200, 100}, 10, {0, 0, 2, 1}, 0xFFFFFFFF, 1); },
        1, t);
  // A farther red quad over the whole area shows only where nothing was written.
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 200, 100}, 1000, kNoSource, 0xFFFF0000, 1); });
  ExpectRgb(At(150, 150), 255, 0, 0, 0, "behind the transparent half");
  ExpectRgb(At(250, 150), 0, 255, 0, 0, "behind the opaque half");
}

TEST_F(Rendering, AlphaAndAdditiveBlending) {
  // Half-transparent blue over white.
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 50, 50}, 100, kNoSource, 0x800000FF, 1); }, 1);
  ExpectRgb(At(125, 125), 127, 127, 255, 1, "alpha blend");
  // Additive: a quarter-strength red twice on black adds 64 each time.
  Luna3D::Clear(LUNA_CLEAR_TARGET, 0xFF000000, 1.0f, 0, nullptr);
  Batch([](LSPRITE s) {
    LunaSprite::DrawQuad(s, {300, 100, 50, 50}, 100, kNoSource, 0x40FF0000, 1);
    LunaSprite::DrawQuad(s, {300, 100, 25, 50}, 100, kNoSource, 0x40FF0000, 1);
  }, 2);
  ExpectRgb(At(335, 125), 64, 0, 0, 1, "one additive layer");
  ExpectRgb(At(310, 125), 128, 0, 0, 2, "two additive layers");
  // The mode is taken at each render call, not at queueing.
  Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0, nullptr);
  LunaSprite::Begin(sprite_);
  LunaSprite::DrawQuad(sprite_, {500, 100, 50, 50}, 100, kNoSource, 0x40FF0000, 1);
  LunaSprite::End(sprite_);
  Luna3D::SetBlendMode(1);
  Luna3D::SetBlendMode(2);
  LunaSprite::Render(sprite_);
  ExpectRgb(At(525, 125), 64, 0, 0, 1, "mode at render time");
}

TEST_F(Rendering, GrowingAngleTurnsClockwise) {
  // Left half red, right half blue; a quarter turn clockwise puts red on top.
  LTEXTURE t = Texture(2, 1, {0xFFFF0000, 0xFF0000FF});
  Luna3D::EnableFilter(false);
  Batch([](LSPRITE s) {
    LunaSprite::DrawQuadRotated(s, {600, 340, 100, 40}, 100, {0, 0, 2, 1}, 0xFFFFFFFF, 16384, 1, 0, 0);
    // Only the low 16 bits of the angle count.
    LunaSprite::DrawQuadRotated(s, {200, 340, 100, 40}, 100, {0, 0, 2, 1}, 0xFFFFFFFF, 65536 + 16384, 1, 0,
                                0);
  }, 1, t);
  for (int cx : {650, 250}) {
    ExpectRgb(At(cx, 320), 255, 0, 0, 0, "upper end");
    ExpectRgb(At(cx, 400), 0, 0, 255, 0, "lower end");
    ExpectRgb(At(cx - 40, 360), 255, 255, 255, 0, "left of the turned bar");
  }
}

TEST_F(Rendering, SourceDividedByPaddedSizeAndInsetWhileFiltering) {
  // A 3 x 1 picture pads to 4 x 1; texel 2 alone, unfiltered, is pure blue.
  LTEXTURE strip = Texture(3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
  Luna3D::EnableFilter(false);
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 100, 100}, 100, {2, 0, 1, 1}, 0xFFFFFFFF, 1); }, 1,
        strip);
  ExpectRgb(At(105, 150), 0, 0, 255, 0, "left edge of texel 2");
  ExpectRgb(At(195, 150), 0, 0, 255, 0, "right edge of texel 2");

  // A green 2 x 2 block in a red 4 x 4 picture, stretched and filtered: the
  // half-texel inset keeps the red out even at the block's edges.
  std::vector<uint32_t> texels(16, 0xFFFF0000);
  texels[0] = texels[1] = texels[4] = texels[5] = 0xFF00FF00;
  LTEXTURE block = Texture(4, 4, texels);
  Luna3D::EnableFilter(true);
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {300, 100, 200, 200}, 100, {0, 0, 2, 2}, 0xFFFFFFFF, 1); }, 1,
        block);
  for (auto xy : {std::make_pair(301, 101), std::make_pair(498, 298), std::make_pair(400, 298),
                  std::make_pair(498, 200)}) {
    Pixel p = At(xy.first, xy.second);
    EXPECT_LE(p.r, 2) << xy.first << "," << xy.second;
    EXPECT_GE(p.g, 253) << xy.first << "," << xy.second;
  }
}

TEST_F(Rendering, TriangleBeyondCapacityIsDroppedWithTheRestOfTheCall) {
  LSPRITE small = LunaSprite::Create(9, 1, false);
  LunaSprite::Begin(small);
  LunaSprite::DrawQuad(small, {100, 100, 100, 100}, 100, kNoSource, 0xFFFF0000, 1);
  LunaSprite::DrawQuad(small, {300, 100, 100, 100}, 100, kNoSource, 0xFF0000FF, 1);
  LunaSprite::DrawQuad(small, {500, 100, 100, 100}, 100, kNoSource, 0xFF00FF00, 1);
  EXPECT_EQ(LunaSprite::GetVertexCount(small), 9u);
  LunaSprite::End(small);
  Luna3D::SetBlendMode(1);
  LunaSprite::Render(small);
  LunaSprite::Release(small);
  ExpectRgb(At(150, 150), 255, 0, 0, 0, "first quad whole");
  ExpectRgb(At(310, 110), 0, 0, 255, 0, "second quad's first triangle");
  ExpectRgb(At(390, 190), 255, 255, 255, 0, "second quad's dropped triangle");
  ExpectRgb(At(550, 150), 255, 255, 255, 0, "third quad dropped");
}

TEST_F(Rendering, ColourMultipliesTheTexel) {
  LTEXTURE grey = Texture(1, 1, {0xFF808080});
  Batch([](LSPRITE s) { LunaSprite::DrawQuad(s, {100, 100, 50, 50}, 100, {0, 0, 1, 1}, 0xFFFF8000, 1); }, 1,
        grey);
  ExpectRgb(At(125, 125), 128, 64, 0, 1, "grey times orange");
}

}  // namespace
