// Textures decoded straight into their padded memory: each reader writes only
// its own rows at the stride it is given, the padding draws as transparent, and
// a texture whose only copy lived in a lost context is read again from its file.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/luna.h"
#include "support/harness.h"

namespace {

// Loads a fixture from the source tree under tests/fixtures/kit, capped at kMaxPictureFileBytes. A
// failed load is only recorded, naming the file, so the case's own empty-bytes assertion is what
// stops it.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(kit::LoadPlainFile(std::string(Q_SOURCE_DIR) + "/tests/fixtures/kit/" + name,
                                  kit::kMaxPictureFileBytes, bytes))
      << name;
  return bytes;
}

// Every texel differs from its neighbours, so rows that land one stride off or
// in the wrong order show.
uint8_t Ramp(uint32_t x, uint32_t y, int channel) { return (uint8_t)(x * 37 + y * 91 + channel * 53); }

// Builds an 8-bit RGBA Adam7 PNG in memory from the Ramp pattern, so the decoder's interlaced path
// is run. At 13 x 11 some passes cover only part of the grid.
std::vector<uint8_t> MakeInterlacedPng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng long-jumps here on any write error. The structs are freed and an empty vector is
  // returned, which the caller's empty check rejects.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        // The io pointer is the out vector handed to png_set_write_fn. Each chunk libpng emits is
        // appended to it, and no flush callback is needed.
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<uint8_t> pixels((size_t)w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) pixels[((size_t)y * w + x) * 4 + c] = Ramp(x, y, c);
  // The row pointers point into pixels at a tight w * 4 bytes per row, so pixels must stay alive
  // until png_write_png returns.
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + (size_t)y * w * 4;
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The encoder only fills three channels. JPEG is lossy, so the test compares this picture with its
// own tight decode rather than with Ramp.
std::vector<uint8_t> MakeJpeg(uint32_t w, uint32_t h) {
  return harness::EncodeJpeg(w, h, [](uint32_t x, uint32_t y, uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = Ramp(x, y, k);
  });
}

struct StrideCase {
  const char* what;
  std::vector<uint8_t> bytes;
};

TEST(PictureRowsAtAStride, EachReaderWritesItsRowsAndNothingBetweenThem) {
  const StrideCase cases[] = {
      {"plain PNG", ReadFixture("rgba_3x2.png")},
      {"interlaced PNG", MakeInterlacedPng(13, 11)},
      {"JPEG", MakeJpeg(19, 9)},
      {"TGA top down", ReadFixture("uncompressed_32bit_top_left.tga")},
      {"TGA bottom up", ReadFixture("uncompressed_24bit_bottom_left.tga")},
      {"TGA run-length", ReadFixture("rle_32bit_top_left.tga")},
  };
  // This is the sentinel fill. Any padding or spare byte that no longer holds it was written by
  // the reader.
  constexpr uint8_t kUntouched = 0xA5;
  for (const StrideCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    kit::Image tight;
    std::string error;
    ASSERT_TRUE(kit::DecodeImage(c.bytes.data(), c.bytes.size(), tight, error)) << error;

    // Rows 12 bytes wider than the picture, with a spare row below.
    std::vector<uint8_t> memory;
    size_t rowBytes = 0;
    // The decoder calls this once with the picture size and takes its stride from the reference.
    // For example, 13 x 11 gives rowBytes 52, stride 64 and 64 * 12 = 768 bytes.
    kit::PixelTarget target = [&](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
      rowBytes = (size_t)w * 4;
      stride = rowBytes + 12;
      memory.assign(stride * (h + 1), kUntouched);
      return memory.data();
    };
    ASSERT_TRUE(kit::DecodeImageTo(c.bytes.data(), c.bytes.size(), target, error)) << error;
    // This proves the target was called for exactly the picture's width.
    ASSERT_EQ(rowBytes, (size_t)tight.width * 4);
    // The stride set inside the lambda is its own parameter, so it is worked out again here from
    // the same rule.
    const size_t stride = rowBytes + 12;
    for (uint32_t y = 0; y < tight.height; ++y) {
      const uint8_t* row = memory.data() + y * stride;
      EXPECT_TRUE(std::equal(row, row + rowBytes, tight.rgba.data() + y * rowBytes)) << "row " << y;
      // The 12 bytes after each row must keep the sentinel. A reader that writes tight rows or
      // runs past the width fails here.
      for (size_t i = rowBytes; i < stride; ++i) ASSERT_EQ(row[i], kUntouched) << "row " << y;
    }
    // The spare row below the picture must stay untouched. This catches an extra row or a
    // bottom-up TGA placed one row too low.
    for (size_t i = tight.height * stride; i < memory.size(); ++i) ASSERT_EQ(memory[i], kUntouched);

    // A target that cannot take the picture fails the decode with a reason.
    error.clear();
    // A null return is the target refusing the picture. The decode must then fail and leave a
    // reason in error.
    kit::PixelTarget refusing = [](uint32_t, uint32_t, size_t&) -> uint8_t* { return nullptr; };
    EXPECT_FALSE(kit::DecodeImageTo(c.bytes.data(), c.bytes.size(), refusing, error));
    EXPECT_FALSE(error.empty());
  }
}

// Draws the texture's whole padded area, 100 screen pixels a texel, unfiltered.
void DrawPadded(LTEXTURE t) {
  LSPRITE s = LunaSprite::Create(6, 1, false);
  LunaSprite::AttachTexture(s, 0, t);
  LunaSprite::Begin(s);
  const float tw = (float)LunaTexture::GetTextureWidth(t), th = (float)LunaTexture::GetTextureHeight(t);
  // The quad covers tw * 100 by th * 100 screen pixels and samples the texture's whole texel area.
  // For the 4 x 4 padded strip that is 400 x 400, with padding from x = 300 and y = 300 on.
  LunaSprite::DrawQuad(s, {0, 0, tw * 100, th * 100}, 100, {0, 0, tw, th}, 0xFFFFFFFF, 1);
  LunaSprite::End(s);
  // With filtering off, each texel fills its own 100-pixel square unblended, so a probe at a
  // square's centre reads exactly that texel.
  Luna3D::EnableFilter(false);
  Luna3D::BeginScene();
  LunaSprite::Render(s);
  Luna3D::EndScene();
  LunaSprite::Release(s);
}

TEST(TextureMemory, PaddingIsTransparentAndPicturesSurviveALostContext) {
  // 3 x 3 opaque texels, red, green, blue across, pad to 4 x 4: column 3 and
  // row 3 are padding.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 3; ++y)
    for (const uint8_t* px : {(const uint8_t*)"\xFF\x00\x00\xFF", (const uint8_t*)"\x00\xFF\x00\xFF",
                              (const uint8_t*)"\x00\x00\xFF\xFF"})
      rgba.insert(rgba.end(), px, px + 4);
  const std::string path = harness::MakeTempFolder("texmem") + "/strip.png";
  ASSERT_TRUE(kit::WritePng(path, 3, 3, rgba.data()));
  // The probes sit at square centres on the diagonal, plus three in the padding column, row and
  // corner. Only RGB is compared, so transparent padding must show white there.
  auto expectStrip = [](const harness::Image& shot) {
    const struct {
      int x, y;
      harness::Pixel want;
    } probes[] = {
        {50, 50, {255, 0, 0, 255}},     {150, 150, {0, 255, 0, 255}},
        {250, 250, {0, 0, 255, 255}},   {350, 50, {255, 255, 255, 255}},
        {150, 350, {255, 255, 255, 255}}, {350, 350, {255, 255, 255, 255}},
    };
    for (const auto& p : probes) {
      const harness::Pixel got = shot.At(p.x, p.y);
      EXPECT_TRUE(got.r == p.want.r && got.g == p.want.g && got.b == p.want.b)
          << "at " << p.x << "," << p.y << ": " << (int)got.r << " " << (int)got.g << " " << (int)got.b;
    }
  };

  auto gfx = std::make_unique<harness::Graphics>();
  ASSERT_TRUE(gfx->ok()) << "no offscreen GL";
  LTEXTURE made = LunaTexture::CreateFromFile(path.c_str(), 14, 0);
  ASSERT_NE(made, nullptr);
  {
    SCOPED_TRACE("made with a context");
    DrawPadded(made);
    expectStrip(gfx->ReadBack());
  }
  // The context goes with its window; one texture lives on, another is made
  // while no context exists.
  gfx.reset();
  const std::string other = harness::MakeTempFolder("texmem2") + "/strip.png";
  ASSERT_TRUE(kit::WritePng(other, 3, 3, rgba.data()));
  LTEXTURE waiting = LunaTexture::CreateFromFile(other.c_str(), 14, 0);
  ASSERT_NE(waiting, nullptr);
  // Even with no context, the texture already reports the 3 x 3 picture padded to 4 x 4.
  EXPECT_EQ(LunaTexture::GetTextureWidth(waiting), 4u);
  EXPECT_EQ(LunaTexture::GetTextureHeight(waiting), 4u);

  gfx = std::make_unique<harness::Graphics>();
  ASSERT_TRUE(gfx->ok());
  for (LTEXTURE t : {made, waiting}) {
    SCOPED_TRACE(t == made ? "drawn in a later context" : "made without a context");
    // Clearing before each draw means the padding probes see the cleared background, not the
    // previous texture's pixels.
    gfx->Clear();
    DrawPadded(t);
    expectStrip(gfx->ReadBack());
  }
  LunaTexture::Release(made);
  LunaTexture::Release(waiting);
}

}  // namespace
