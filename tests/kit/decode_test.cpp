// Picture and sound readers: good files decode to the expected pixels and
// samples; damaged or absurd ones are refused with a reason, never read past
// their bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <csetjmp>
#include <vector>

#include "support/harness.h"

#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/luna.h"
#include "kit/wav.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(Q_SOURCE_DIR) + "/tests/fixtures/kit/" + name;
}

// A read failure is recorded as a test failure, but the empty vector is still returned so the
// calling loop goes on to the next case.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(kit::LoadPlainFile(Fixture(name), kit::kMaxPictureFileBytes, bytes)) << name;
  return bytes;
}

uint32_t PixelAt(const kit::Image& img, uint32_t x, uint32_t y) {
  // The row offset is computed in size_t so y * width cannot overflow 32 bits on large pictures.
  const uint8_t* p = img.rgba.data() + ((size_t)y * img.width + x) * 4;
  // Reorders the decoder's R,G,B,A bytes into an ARGB word; for example bytes 255,0,0,255 give
  // 0xFFFF0000.
  return (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

struct GoodPicture {
  const char* file;
  uint32_t width, height;
  // One ARGB word per pixel, in the layout PixelAt produces.
  std::vector<uint32_t> argb;  // row by row, top down
};

TEST(ImageDecode, GoodPicturesGiveTheirPixelsTopDown) {
  // Bottom-left and top-left TGA origins must both come out top-down. The 24-bit file has no
  // alpha, so its white pixel decodes opaque (0xFFFFFFFF), while the 32-bit files keep their
  // stored alpha of 0.
  const GoodPicture cases[] = {
      {"rgba_3x2.png", 3, 2,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0x80808080}},
      {"uncompressed_32bit_top_left.tga", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF}},
      {"uncompressed_24bit_bottom_left.tga", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
      {"rle_32bit_top_left.tga", 2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0x00FFFFFF}},
  };
  for (const GoodPicture& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadFixture(c.file);
    kit::Image img;
    std::string error;
    ASSERT_TRUE(kit::DecodeImage(bytes.data(), bytes.size(), img, error)) << error;
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    for (uint32_t i = 0; i < c.argb.size(); ++i) {
      // Index i is pixel (i % width, i / width); with width 3, i = 4 is (1, 1).
      EXPECT_EQ(PixelAt(img, i % c.width, i / c.width), c.argb[i]) << "pixel " << i;
    }
  }
}

TEST(ImageDecode, DamagedOrAbsurdPicturesAreRefused) {
  const char* cases[] = {
      "cut_in_image_data.png",   "garbled_image_data.png",   "header_claims_100000x100000.png",
      "signature_only.png",      "rle_run_past_picture.tga", "rle_cut_in_packet.tga",
      "pixels_cut_short.tga",    "size_65535x65535.tga",     "header_cut_short.tga",
      "colour_mapped_type_1.tga",
  };
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = ReadFixture(name);
    kit::Image img;
    std::string error;
    EXPECT_FALSE(kit::DecodeImage(bytes.data(), bytes.size(), img, error));
    // A refusal must also give a reason; an empty error string fails the case.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ImageDecode, EveryPrefixOfAGoodPictureIsRefusedOrDecodedWithoutOverrun) {
  // Under the address sanitizer of the fuzz build this also proves the reads
  // stay inside the bytes; here it shows that a cut file never decodes.
  for (const char* name : {"rgba_3x2.png", "rle_32bit_top_left.tga", "uncompressed_24bit_bottom_left.tga"}) {
    std::vector<uint8_t> bytes = ReadFixture(name);
    // Every prefix from 0 bytes up to one short of the full file is tried, and each must be
    // refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      kit::Image img;
      std::string error;
      EXPECT_FALSE(kit::DecodeImage(cut.data(), cut.size(), img, error)) << name << " cut at " << n;
    }
  }
}

std::vector<uint8_t> MakeJpeg(uint32_t width, uint32_t height) {
  // The encoder callback fills each pixel with the same RGB 200, 40, 40, so any decoded pixel can
  // be checked against it.
  return harness::EncodeJpeg(width, height, [](uint32_t, uint32_t, uint8_t* p) {
    p[0] = 200;
    p[1] = 40;
    p[2] = 40;
  });
}

TEST(ImageDecode, JpegDecodesOpaqueAndACutJpegIsRefused) {
  std::vector<uint8_t> jpeg = MakeJpeg(16, 8);
  kit::Image img;
  std::string error;
  ASSERT_TRUE(kit::DecodeImage(jpeg.data(), jpeg.size(), img, error)) << error;
  EXPECT_EQ(img.width, 16u);
  EXPECT_EQ(img.height, 8u);
  uint32_t p = PixelAt(img, 5, 5);
  EXPECT_EQ(p >> 24, 0xFFu);
  // JPEG is lossy, so channels get a tolerance of 6. Alpha must be exactly 0xFF because JPEG
  // carries none.
  EXPECT_NEAR((int)((p >> 16) & 0xFF), 200, 6);
  EXPECT_NEAR((int)((p >> 8) & 0xFF), 40, 6);

  // Half of a valid JPEG must be refused, not decoded into a partial picture.
  std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  EXPECT_FALSE(kit::DecodeImage(cut.data(), cut.size(), img, error));
}

TEST(TextureFromFile, BadPicturesGiveNullAndALineOnStandardError) {
  for (const char* name : {"garbled_image_data.png", "size_65535x65535.tga", "no_such_picture.png"}) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    LTEXTURE t = LunaTexture::CreateFromFile(Fixture(name).c_str(), 14, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, nullptr);
    // Each failure, including a file that does not exist, must write a line to standard error that
    // names the file.
    EXPECT_NE(err.find(name), std::string::npos) << err;
  }
}

TEST(TextureFromFile, PaddedToPowersOfTwoAndSharedByResolvedPath) {
  std::string path = Fixture("rgba_3x2.png");
  LTEXTURE a = LunaTexture::CreateFromFile(path.c_str(), 14, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LunaTexture::GetWidth(a), 3u);
  EXPECT_EQ(LunaTexture::GetHeight(a), 2u);
  // A width of 3 is padded up to a texture width of 4, while a height of 2 is already a power of
  // two and stays 2. The Get*Width/Height calls return the picture's own size.
  EXPECT_EQ(LunaTexture::GetTextureWidth(a), 4u);
  EXPECT_EQ(LunaTexture::GetTextureHeight(a), 2u);
  // The same file by another spelling of its path is the same texture.
  std::string other = std::string(Q_SOURCE_DIR) + "\\tests\\fixtures\\kit\\rgba_3x2.png";
  LTEXTURE b = LunaTexture::CreateFromFile(other.c_str(), 14, 0);
  EXPECT_EQ(a, b);
  // Textures are counted by reference: each CreateFromFile of the same file adds one, and each
  // Release drops one.
  LunaTexture::Release(b);
  // Still alive after one release: the first reference holds it.
  EXPECT_EQ(LunaTexture::GetWidth(a), 3u);
  LunaTexture::Release(a);
  // Once the last reference is gone a new load makes a new texture.
  LTEXTURE c = LunaTexture::CreateFromFile(path.c_str(), 14, 0);
  ASSERT_NE(c, nullptr);
  LunaTexture::Release(c);
}

TEST(TextureFromFile, ReadsThroughTheFileSourceTheGameSets) {
  std::vector<std::string> asked;
  kit::SetFileSource(
      [&](const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
        asked.push_back(name);
        // Whatever name is asked for, the fixture is served, with the caller's byte limit passed
        // through.
        return kit::LoadPlainFile(Fixture("rgba_3x2.png"), maxBytes, bytes);
      },
      [](const std::string& name) { return "PACK:" + name; });
  LTEXTURE t = LunaTexture::CreateFromFile("img\\system\\wipe.png", 14, 0);
  // The source is reset before any ASSERT, so a failed check cannot return early and leave this
  // source in place for later tests.
  kit::SetFileSource(nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  // The name reaches the file source unchanged, backslashes included, and is asked for exactly
  // once.
  EXPECT_EQ(asked, std::vector<std::string>{"img\\system\\wipe.png"});
  LunaTexture::Release(t);
}

struct GoodSound {
  const char* file;
  uint32_t rate, channels, bits;
  std::vector<int16_t> samples;
};

TEST(WavDecode, PcmSoundsGiveTheirSamples) {
  const GoodSound cases[] = {
      {"pcm16_mono_22050.wav", 22050, 1, 16, {0, 8000, 16000, -16000}},
      {"pcm8_stereo_44100.wav", 44100, 2, 8, {0, 127 * 256, -128 * 256, 0}},
  };
  for (const GoodSound& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadFixture(c.file);
    kit::PcmSound pcm;
    std::string error;
    ASSERT_TRUE(kit::DecodeWav(bytes.data(), bytes.size(), pcm, error)) << error;
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.bits, c.bits);
    EXPECT_EQ(pcm.samples, c.samples);
  }
}

TEST(WavDecode, ResamplingDoublesA22050HzSoundIntoStereo) {
  kit::PcmSound pcm;
  pcm.rate = 22050;
  pcm.channels = 1;
  pcm.bits = 16;
  pcm.samples = {0, 1000, 2000};
  // 22050 Hz is half of 44100, so each input frame gives two output frames. The second is the
  // midpoint of this sample and the next, for example (0 + 1000) / 2 = 500. The last sample has no
  // next one and is repeated: 2000, 2000.
  std::vector<int16_t> mixed = kit::ToMixFormat(pcm);
  // Six output frames, each written to both channels, halfway values between.
  ASSERT_EQ(mixed.size(), 12u);
  const int16_t left[] = {0, 500, 1000, 1500, 2000, 2000};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(mixed[i * 2], left[i]) << i;
    EXPECT_EQ(mixed[i * 2 + 1], left[i]) << i;
  }
}

TEST(WavDecode, DamagedOrUnsupportedSoundsAreRefused) {
  for (const char* name : {"data_cut_short.wav", "data_size_4gb.wav", "float_samples.wav", "rate_zero.wav",
                           "riff_header_only.wav"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = ReadFixture(name);
    kit::PcmSound pcm;
    std::string error;
    EXPECT_FALSE(kit::DecodeWav(bytes.data(), bytes.size(), pcm, error));
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> good = ReadFixture("pcm16_mono_22050.wav");
  // Every prefix of a good file, including 0 bytes, must be refused.
  for (size_t n = 0; n < good.size(); ++n) {
    kit::PcmSound pcm;
    std::string error;
    EXPECT_FALSE(kit::DecodeWav(good.data(), n, pcm, error)) << "cut at " << n;
  }
}

// A low rate stretches a sound many times over once it is resampled to the
// mixer's 44100 Hz stereo; a sound longer than the data limit allows at CD
// quality (about 380 s) is refused before that can happen.
TEST(WavDecode, SoundsTooLongForTheMixerAreRefused) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    uint32_t dataBytes;
    bool accepted;
  } cases[] = {
      {1000, 1, 8, 380000, true},    // 380 s
      {1000, 1, 8, 381000, false},   // 381 s would mix to over 64 MiB
      {8000, 2, 16, 12200000, false}, // 381 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.dataBytes << " bytes");
    std::vector<uint8_t> w;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back((uint8_t)(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { w.push_back((uint8_t)v); w.push_back((uint8_t)(v >> 8)); };
    // Bytes per sample frame; for example, stereo at 16 bits is 4.
    const uint16_t align = (uint16_t)(c.channels * c.bits / 8);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 8 + 16 for the fmt chunk
    // and 8 for the data header make 36, plus the data.
    put32(36 + c.dataBytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    // Format tag 1 is integer PCM.
    put16(1);
    put16(c.channels);
    put32(c.rate);
    put32(c.rate * align);
    put16(align);
    put16(c.bits);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put32(c.dataBytes);
    // The sample bytes are all 0x80, so the decoder sees a real body of the declared size, not a
    // header that only claims one.
    w.resize(w.size() + c.dataBytes, 0x80);
    kit::PcmSound pcm;
    std::string error;
    EXPECT_EQ(kit::DecodeWav(w.data(), w.size(), pcm, error), c.accepted) << error;
  }
}

}  // namespace
