// Every asset the game loads is in data.bin, found by the game's own lookup,
// decodes, and is large enough for every rectangle the game draws from it.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/music.h"
#include "assets/sound_table.h"
#include "battle/stage/stage_file.h"
#include "data_set.h"
#include "files/pack_file_system.h"
#include "kit/image.h"
#include "kit/wav.h"

namespace {

class DataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenDataPack registers the pack only on its first call and returns that same answer on every
    // later call, so running it in each test's SetUp costs nothing after the first test.
    if (!dataset::OpenDataPack()) GTEST_SKIP() << "data.bin has not been built";
  }
};

// Failures are reported with EXPECT rather than ASSERT, so the caller still gets the
// default-constructed image back and its own size checks run after the missing-file or decode
// message.
kit::Image LoadPicture(const std::string& name) {
  std::vector<uint8_t> bytes;
  kit::Image image;
  std::string error;
  EXPECT_TRUE(dataset::Load(name, bytes)) << name << " is missing";
  EXPECT_TRUE(kit::DecodeImage(bytes.data(), bytes.size(), image, error)) << name << ": " << error;
  return image;
}

// Every picture of the sprite table with the smallest size that holds all the
// rectangles the screens draw from it (0 where nothing is drawn from it).
struct PictureNeed {
  const char* name;
  uint32_t width, height;
};
// Each entry is checked by EveryPictureDecodesAndHoldsItsRectangles; an entry of 0 x 0 asks only
// that the picture is found and decodes.
const PictureNeed kPictures[] = {
    {"img/system/title/titlebg.png", 1280, 720},
    {"img/system/title/titlebg2.png", 0, 0},
    {"img/system/title/titlecircle_i.png", 728, 728},
    {"img/system/title/titlecircle_o.png", 728, 728},
    {"img/system/title/title_system.png", 1280, 878},
    {"img/arasuji/arasuji_bg.png", 1139, 630},
    {"img/arasuji/arasuji_trial.png", 1003, 718},
    {"img/arasuji/arasuji_op.png", 0, 0},
    {"img/system/chapter/chaptertitle.png", 1280, 720},
    {"img/system/chapter/chaptertitle_font.png", 580, 150},
    {"img/system/commonsystem.png", 0, 0},
    {"img/system/title/config.png", 2038, 720},
    {"img/system/save.png", 1280, 772},
    {"img/system/main/hensei.png", 2022, 1636},
    {"img/system/chapter/chapter_circle_i.png", 0, 0},
    {"img/system/chapter/chapter_circle_o.png", 0, 0},
    {"img/system/color.png", 0, 0},
    {"img/system/phase/phasestart.png", 800, 468},
    {"img/system/phase/phasecircle_pi.png", 782, 782},
    {"img/system/phase/phasecircle_ei.png", 782, 782},
    {"img/system/phase/phasecircle_oi.png", 0, 0},
    {"img/system/phase/phasecircle_po.png", 974, 974},
    {"img/system/phase/phasecircle_eo.png", 974, 974},
    {"img/system/phase/phasecircle_oo.png", 0, 0},
    {"img/dot/main_dot.png", 180, 210},
    {"img/dot/trap.png", 60, 60},
    {"img/system/main/mapwindow.png", 1010, 1018},
    {"img/system/main/main_command.png", 273, 510},
    {"img/system/main/battle.png", 1012, 1004},
    {"img/system/main/main_status.png", 220, 720},
    {"img/system/main/weapondot.png", 0, 0},
    {"img/system/jougebar.png", 1280, 350},
    {"img/character/party.png", 248, 868},
    {"img/character/narazumono.png", 240, 1116},
    {"img/character/tukaima.png", 252, 756},
    {"img/character/party_end.png", 248, 868},
    {"img/character/narazumono_end.png", 0, 0},
    {"img/character/tukaima_end.png", 0, 0},
    {"img/character/face_player.png", 1000, 600},
    {"img/character/face_tukaima.png", 600, 600},
    {"img/character/face_narazumono.png", 600, 1200},
    {"img/system/main/gameconfig.png", 0, 0},
    {"img/system/main/gameover.png", 2033, 947},
    {"img/system/main/item_set.png", 0, 0},
    {"img/system/wipe.png", 450, 900},
    {"img/dot/addeffect.png", 0, 0},
    {"img/addeffect.png", 0, 0},
};

TEST_F(DataSet, EveryPictureDecodesAndHoldsItsRectangles) {
  for (const PictureNeed& p : kPictures) {
    SCOPED_TRACE(p.name);
    kit::Image image = LoadPicture(p.name);
    // The needed sizes are unsigned, so for the 0 entries these comparisons always hold and only
    // LoadPicture's checks can fail.
    EXPECT_GE(image.width, p.width);
    EXPECT_GE(image.height, p.height);
  }
}

// Returns the first map in the stage's list whose selector is 0, or null when there is none; the
// caller turns null into a failed assertion.
const CMapModel* FirstPlayableMap(const CStageModel& model) {
  for (const CMapModel& m : model.maps)
    if (m.selector == 0) return &m;
  return nullptr;
}

TEST_F(DataSet, MapPictureAndGridCoverTheCameraRange) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(dataset::Load("stage/0_0.kvb", bytes));
  CStageModel model;
  ParseStageBytes(bytes.data(), bytes.size(), model);
  const CMapModel* map = FirstPlayableMap(model);
  ASSERT_NE(map, nullptr);
  // Camera x runs to 60 * (width - 1) - 680 and y to 60 * (height - 6), each
  // showing 1280 x 720 pixels from there.
  const uint32_t needW = uint32_t(60 * (map->width + 9)), needH = uint32_t(60 * (map->height + 6));
  // The needed size is the camera's far corner plus the 1280 x 720 view: 60(w - 1) - 680 + 1280 =
  // 60(w + 9) and 60(h - 6) + 720 = 60(h + 6). A map 20 cells wide therefore needs a picture 1740
  // pixels wide. The map picture and the grid overlay must both reach this size.
  for (const char* name : {"img/map/map01.png", "img/system/main/grid.png"}) {
    SCOPED_TRACE(name);
    kit::Image image = LoadPicture(name);
    EXPECT_GE(image.width, needW);
    EXPECT_GE(image.height, needH);
  }
}

// rgba is row-major with four bytes per pixel and alpha last. There is no bounds check, so the
// callers assert the sheet's size first.
uint8_t AlphaAt(const kit::Image& image, uint32_t x, uint32_t y) {
  return image.rgba[(size_t(y) * image.width + x) * 4 + 3];
}

// The unit sheets are drawn with the alpha test over the map: every cell must
// be transparent around its figure, hold a figure, and the walking frames of a
// row must differ so the unit visibly walks.
TEST_F(DataSet, UnitSheetsHoldAFigurePerFrameOnTransparentGround) {
  // A sheet's cells have a fixed size, with four walking frames side by side in each of `rows`
  // rows.
  struct Sheet {
    const char* name;
    uint32_t cellW, cellH, rows;
  };
  const Sheet sheets[] = {
      {"img/character/party.png", 62, 62, 14},
      {"img/character/party_end.png", 62, 62, 14},
      {"img/character/narazumono.png", 60, 62, 18},
      {"img/character/tukaima.png", 63, 63, 12},
  };
  for (const Sheet& s : sheets) {
    kit::Image image = LoadPicture(s.name);
    // These two asserts guard every AlphaAt call below: four columns of cells and all the rows
    // must lie inside the image.
    ASSERT_GE(image.width, s.cellW * 4);
    ASSERT_GE(image.height, s.cellH * s.rows);
    for (uint32_t row = 0; row < s.rows; ++row) {
      std::vector<std::vector<uint8_t>> frames;
      for (uint32_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(std::string(s.name) + " row " + std::to_string(row) + " frame " + std::to_string(f));
        const uint32_t x0 = s.cellW * f, y0 = s.cellH * row;
        // The top-left and top-right pixels of each cell must be fully transparent.
        EXPECT_EQ(AlphaAt(image, x0, y0), 0);
        EXPECT_EQ(AlphaAt(image, x0 + s.cellW - 1, y0), 0);
        std::vector<uint8_t> alpha;
        size_t solid = 0;
        for (uint32_t y = 0; y < s.cellH; ++y)
          for (uint32_t x = 0; x < s.cellW; ++x) {
            alpha.push_back(AlphaAt(image, x0 + x, y0 + y));
            solid += alpha.back() > 0 ? 1 : 0;
          }
        // More than an eighth of the cell must have any alpha at all. For a 62 x 62 cell that is
        // more than 3844 / 8 = 480 pixels, by integer division.
        EXPECT_GT(solid, s.cellW * s.cellH / 8);
        frames.push_back(alpha);
      }
      // Only frames 0 and 1 are compared, and only their alpha masks, so a row whose first two
      // frames differ only in colour still fails.
      EXPECT_NE(frames[0], frames[1]) << s.name << " row " << row << " does not walk";
    }
  }
}

// The wipe stretches two 50 x 50 squares over the whole screen: each must be
// one opaque colour, or the wipe shows the square's edges.
TEST_F(DataSet, WipeSquaresAreUniformAndOpaque) {
  kit::Image image = LoadPicture("img/system/wipe.png");
  // The squares start at (0, 0) and (400, 300). The first pixel's four RGBA bytes are the
  // reference for all 2500 pixels of its square. The ASSERT ends the whole test at the first
  // differing pixel, so the second square is not checked when the first one varies.
  for (auto [x0, y0] : {std::pair<uint32_t, uint32_t>{0, 0}, {400, 300}}) {
    const uint8_t* first = &image.rgba[(size_t(y0) * image.width + x0) * 4];
    EXPECT_EQ(first[3], 255);
    for (uint32_t y = y0; y < y0 + 50; ++y)
      for (uint32_t x = x0; x < x0 + 50; ++x)
        ASSERT_EQ(0, std::memcmp(first, &image.rgba[(size_t(y) * image.width + x) * 4], 4))
            << "square at " << x0 << "," << y0 << " varies at " << x << "," << y;
  }
}

TEST_F(DataSet, EverySoundEffectIsShortPcmWav) {
  for (int i = 0; i < kSoundEffectCount; ++i) {
    const std::string name = std::string("SE/") + kSoundEffectNames[i] + ".wav";
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dataset::Load(name, bytes));
    kit::PcmSound pcm;
    std::string error;
    ASSERT_TRUE(kit::DecodeWav(bytes.data(), bytes.size(), pcm, error)) << error;
    EXPECT_EQ(pcm.bits, 16u);
    // Samples divided by channels and then by rate. For example, 44100 entries in stereo at 22050
    // Hz give 1.0 second, which lies inside the 0.02 to 2 second range.
    const double seconds = double(pcm.samples.size()) / pcm.channels / pcm.rate;
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 2.0);
  }
}

// Sound effects are decoded in place inside the pack, and every effect must
// sound different from the others.
TEST_F(DataSet, SoundEffectsAreStoredRawAndDistinct) {
  // Holds the bytes of every effect read so far. Each new effect is compared with all of them, so
  // any two identical files are caught.
  std::vector<std::vector<uint8_t>> seen;
  for (int i = 0; i < kSoundEffectCount; ++i) {
    const std::string name = std::string("SE/") + kSoundEffectNames[i] + ".wav";
    // Reads the first four bytes through the pack handle itself rather than through dataset::Load.
    // They must be the WAV's RIFF tag; the failure message ties any other bytes to the effect
    // being stored compressed.
    PackFileHandle* h = PackFileSystem::Open(name.c_str(), true);
    ASSERT_NE(h, nullptr) << name;
    std::vector<uint8_t> head(4);
    PackFileSystem::Read(h, 4, head.data());
    PackFileSystem::Close(h);
    EXPECT_EQ(std::string(head.begin(), head.end()), "RIFF") << name << " is stored compressed";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dataset::Load(name, bytes));
    for (const auto& other : seen) EXPECT_NE(bytes, other) << name << " repeats another effect";
    seen.push_back(bytes);
  }
}

// An in-memory source for libvorbisfile's callbacks. `bytes` points at a vector the test owns,
// which must outlive the OggVorbis_File. `pos` is the read offset.
struct OggMemory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

// Works like fread: it copies at most the bytes left, advances pos and returns whole elements.
// With size 1, n 4096 and 100 bytes left, it returns 100; at the end it returns 0, which ends the
// stream.
size_t OggRead(void* ptr, size_t size, size_t n, void* source) {
  auto* m = static_cast<OggMemory*>(source);
  const size_t want = size * n, left = m->bytes->size() - m->pos, got = std::min(want, left);
  std::memcpy(ptr, m->bytes->data() + m->pos, got);
  m->pos += got;
  return size ? got / size : 0;
}

// Works like fseek: SEEK_SET counts from 0, SEEK_CUR from pos and anything else from the end. A
// target before the start or past the end returns -1 and leaves pos unchanged.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<OggMemory*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->bytes->size());
  const int64_t to = base + offset;
  if (to < 0 || to > int64_t(m->bytes->size())) return -1;
  m->pos = size_t(to);
  return 0;
}

long OggTell(void* source) { return long(static_cast<OggMemory*>(source)->pos); }

TEST_F(DataSet, EveryMusicTrackIsOggVorbisLongEnoughForItsLoop) {
  // The two tracks with loop points must run past the loop's end (in samples).
  const int64_t loopEnd[8] = {0, 0, 0, 0, 0, 8835739, 8141506, 0};
  for (int n = 1; n <= 7; ++n) {
    const std::string name = BgmFileName(n);
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dataset::Load(name, bytes));
    OggMemory mem{&bytes};
    OggVorbis_File vf;
    // There is no close callback, because the source is a stack object over a vector the test
    // owns, so ov_clear has nothing to release.
    ov_callbacks cb{OggRead, OggSeek, nullptr, OggTell};
    ASSERT_EQ(ov_open_callbacks(&mem, &vf, nullptr, 0, cb), 0);
    // Total samples per channel over all sections. vorbisfile computes this only for a seekable
    // source, which OggSeek and OggTell provide.
    const int64_t samples = ov_pcm_total(&vf, -1);
    float** pcm = nullptr;
    int section = 0;
    // Opening reads only the headers, so at least one block of audio is decoded to prove the
    // stream's data decodes too.
    EXPECT_GT(ov_read_float(&vf, &pcm, 4096, &section), 0) << "no audio decodes";
    ov_clear(&vf);
    // More than ten seconds at 44.1 kHz, which is 441000 samples per channel.
    EXPECT_GT(samples, 44100 * 10);
    EXPECT_GT(samples, loopEnd[n]);
  }
}

}  // namespace
