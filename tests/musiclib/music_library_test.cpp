// The music library: decoding and looping a generated Ogg at exact sample
// positions, volumes and fades, the data-file lookup, and the shared object
// the game loads.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "files/pack_file_system.h"
#include "musiclib/music_voice.h"
#include "musiclib/ogg_track.h"
#include "musiclib/sound_player.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A short stereo tone sweep made once per run by sox (or oggenc from a WAV).
class GeneratedOgg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each suite makes its own file (sox dithers, so no two are alike) and
    // holds that file's decode alone.
    reference_.clear();
    char pattern[] = "/tmp/q_musiclib_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(mkdir((dir_ + "/data2").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/data2/BGM").c_str(), 0755), 0);
    ogg_ = dir_ + "/data2/BGM/test.ogg";
    const std::string cmd = "sox -n -r 22050 -c 2 '" + ogg_ +
                            "' synth 0.5 sine 300-900 sine 500 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "sox could not make the test Ogg";
    // Reference decode, straight through.
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(ogg_.c_str(), &vf), 0);
    channels_ = ov_info(&vf, -1)->channels;
    for (;;) {
      float** pcm;
      int section;
      long n = ov_read_float(&vf, &pcm, 1024, &section);
      if (n <= 0) break;
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels_; ++c) reference_.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
  }
  static void TearDownTestSuite() {
    const std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  static uint64_t Frames() { return reference_.size() / channels_; }
  static float Ref(uint64_t frame, int c) { return reference_[frame * channels_ + c]; }

  static std::string dir_;
  static std::string ogg_;
  static int channels_;
  static std::vector<float> reference_;
};
std::string GeneratedOgg::dir_;
std::string GeneratedOgg::ogg_;
int GeneratedOgg::channels_ = 0;
std::vector<float> GeneratedOgg::reference_;

TEST_F(GeneratedOgg, TrackLoopsFromItsEndToItsStartSampleExactly) {
  OggTrack track;
  ASSERT_TRUE(track.OpenMemory(ReadBytes(ogg_)));
  ASSERT_EQ(track.Channels(), 2);
  ASSERT_EQ(track.TotalFrames(), Frames());
  const uint64_t n = track.TotalFrames();
  std::vector<float> out((n + 700) * 2);
  // Odd read sizes so the loop point falls inside a read.
  size_t done = 0;
  while (done < n + 700) {
    size_t want = std::min<size_t>(333, n + 700 - done);
    ASSERT_EQ(track.Read(out.data() + done * 2, want), want);
    done += want;
  }
  EXPECT_EQ(track.Position(), 700u);
  for (uint64_t f = 0; f < n; f += 97) EXPECT_EQ(out[f * 2], Ref(f, 0)) << f;
  for (uint64_t f = 0; f < 700; ++f) {
    ASSERT_EQ(out[(n + f) * 2], Ref(f, 0)) << "frame " << f << " after the end";
    ASSERT_EQ(out[(n + f) * 2 + 1], Ref(f, 1));
  }
}

TEST_F(GeneratedOgg, LoopPointsGoOnFromTheStartWhenTheEndIsReached) {
  struct Case {
    uint64_t a, b;
  } cases[] = {{160, 5000}, {0, 4096}, {1234, 1235}, {32, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
    OggTrack track;
    ASSERT_TRUE(track.OpenMemory(ReadBytes(ogg_)));
    ASSERT_TRUE(track.SetLoopPoints(c.a, c.b));
    std::vector<float> out(c.b * 2);
    ASSERT_EQ(track.Read(out.data(), c.b), c.b);
    EXPECT_EQ(track.Position(), c.b);
    EXPECT_EQ(out[(c.b - 1) * 2], Ref(c.b - 1, 0));
    // Twice around the loop, one frame at a time.
    const uint64_t len = c.b - c.a;
    for (uint64_t i = 0; i < 2 * len && i < 3000; ++i) {
      float frame[2];
      ASSERT_EQ(track.Read(frame, 1), 1u);
      const uint64_t expect = c.a + i % len;
      ASSERT_EQ(frame[0], Ref(expect, 0)) << "step " << i;
      ASSERT_EQ(frame[1], Ref(expect, 1)) << "step " << i;
      ASSERT_EQ(track.Position(), expect + 1);
    }
  }
}

TEST_F(GeneratedOgg, UnusableLoopPointsAreRefused) {
  OggTrack track;
  ASSERT_TRUE(track.OpenMemory(ReadBytes(ogg_)));
  const uint64_t n = track.TotalFrames();
  EXPECT_FALSE(track.SetLoopPoints(500, 500));
  EXPECT_FALSE(track.SetLoopPoints(600, 500));
  EXPECT_FALSE(track.SetLoopPoints(n, n + 10));
  EXPECT_EQ(track.LoopStart(), 0u);
  EXPECT_EQ(track.LoopEnd(), n);
  // An end past the track is the end of the track (the game's own numbers
  // are far longer than this sample).
  EXPECT_TRUE(track.SetLoopPoints(160, 8835739));
  EXPECT_EQ(track.LoopEnd(), n);
}

TEST(OggTrackInput, GarbageAndMissingFilesGiveNoTrack) {
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {'O', 'g', 'g', 'S'}, std::vector<uint8_t>(4096, 0x55)};
  for (const auto& bytes : bad) {
    OggTrack track;
    EXPECT_FALSE(track.OpenMemory(bytes));
    float f[2];
    EXPECT_EQ(track.Read(f, 1), 0u);
  }
  OggTrack track;
  EXPECT_FALSE(track.Open("BGM/no_such_track.ogg"));
  EXPECT_FALSE(track.Open(nullptr));
}

// Chained streams (one Ogg file after another): a link whose channel count
// differs from the first would hand back fewer channel rows than the track's
// frames are read with, so such a chain is no track at all.
TEST(OggTrackInput, ChainsWhoseLinksDifferInChannelsAreRefused) {
  char pattern[] = "/tmp/q_oggchain_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  auto make = [&](const char* name, int channels) {
    const std::string path = dir + "/" + name;
    const std::string cmd = "sox -n -r 22050 -c " + std::to_string(channels) + " '" + path +
                            "' synth 0.2 sine 440 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "sox could not make " << name;
    return ReadBytes(path);
  };
  const std::vector<uint8_t> stereo = make("stereo.ogg", 2);
  const std::vector<uint8_t> mono = make("mono.ogg", 1);
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_FALSE(stereo.empty());
  ASSERT_FALSE(mono.empty());
  auto chain = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool opens;
  } cases[] = {
      {"stereo then mono", chain(stereo, mono), false},
      {"mono then stereo", chain(mono, stereo), false},
      {"stereo then stereo", chain(stereo, stereo), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OggTrack track;
    ASSERT_EQ(track.OpenMemory(c.bytes), c.opens);
    if (!c.opens) continue;
    // Both links play through, and round again.
    const size_t frames = track.TotalFrames() + 100;
    std::vector<float> out(frames * 2);
    EXPECT_EQ(track.Read(out.data(), frames), frames);
  }
}

// Resampling a track of a few frames a second to the output rate makes tens
// of thousands of output frames of each decoded one: a 1 Hz header would tie
// up the mixer for seconds and hundreds of megabytes. Such rates are refused.
TEST(OggTrackInput, TracksAtAbsurdlyLowRatesAreRefused) {
  char pattern[] = "/tmp/q_oggrate_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const struct Case {
    int rate;
    const char* seconds;
    bool opens;
  } cases[] = {{1, "50", false}, {999, "0.5", false}, {1000, "0.5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string path = dir + "/low.ogg";
    const std::string cmd = "sox -n -r " + std::to_string(c.rate) + " -c 1 '" + path +
                            "' synth " + c.seconds + " sine 0.1 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "sox could not make the test Ogg";
    OggTrack track;
    EXPECT_EQ(track.OpenMemory(ReadBytes(path)), c.opens);
  }
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(GeneratedOgg, VolumeIsClampedAndFadesLinearly) {
  MusicVoice voice(1000);  // 1000 output frames a second keeps the numbers round
  voice.SetPlaying(true);  // no track: only the volume moves
  std::vector<float> mix(2 * 1000);
  struct Step {
    const char* what;
    float set;  // NAN: leave
    float delay, seconds, target;
    size_t frames;
    float expect;
  } steps[] = {
      {"above 1 is 1", 2.5f, 0, 0, NAN, 0, 1.0f},
      {"below 0 is 0", -0.3f, 0, 0, NAN, 0, 0.0f},
      {"half way up a one-second fade", 0.2f, 0, 1.0f, 0.6f, 500, 0.4f},
      {"the fade ends on its target", NAN, 0, 0, NAN, 500, 0.6f},
      {"a negative target fades to 0", NAN, 0, 0.5f, -0.2f, 500, 0.0f},
      {"a delay holds the volume", 0.8f, 0.25f, 0.5f, 0.0f, 250, 0.8f},
      {"then it moves", NAN, 0, 0, NAN, 250, 0.4f},
      {"a fade of no length is at once", NAN, 0, 0.0f, 0.3f, 0, 0.3f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (!std::isnan(s.set)) voice.SetVolume(s.set);
    if (!std::isnan(s.target)) voice.FadeVolume(s.delay, s.seconds, s.target);
    if (s.frames > 0) voice.MixInto(mix.data(), s.frames);
    EXPECT_NEAR(voice.Volume(), s.expect, 1e-4);
  }
}

TEST_F(GeneratedOgg, VoiceAtTheTracksRateMixesItsSamplesAtItsVolume) {
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, (dir_ + "/data2").c_str(), "none.bin");
  for (int outputRate : {22050, 44100}) {
    SCOPED_TRACE(outputRate);
    MusicVoice voice(outputRate);
    ASSERT_TRUE(voice.Open("BGM/test.ogg"));
    voice.SetVolume(0.5f);
    std::vector<float> mix(2 * 600, 0.25f);  // mixing adds to what is there
    voice.MixInto(mix.data(), 600);
    EXPECT_EQ(mix[0], 0.25f) << "nothing before Play";
    voice.SetPlaying(true);
    voice.MixInto(mix.data(), 300);
    voice.MixInto(mix.data() + 600, 300);
    if (outputRate == 22050) {
      for (int f = 0; f < 600; ++f) {
        ASSERT_FLOAT_EQ(mix[2 * f], 0.25f + 0.5f * Ref(f, 0)) << f;
        ASSERT_FLOAT_EQ(mix[2 * f + 1], 0.25f + 0.5f * Ref(f, 1)) << f;
      }
    } else {
      // Resampled to twice the rate: 600 output frames hold 300 of the track.
      EXPECT_EQ(voice.Track().Position() >= 300, true);
      double energy = 0;
      for (float v : mix) energy += (v - 0.25f) * (v - 0.25f);
      EXPECT_GT(energy, 0.0);
    }
  }
  PackFileSystem::Finalize();
}

// ---------------------------------------------------------------------------
// The shared object, loaded the way the game loads it.

class MusicLibraryObject : public GeneratedOgg {
 protected:
  void SetUp() override {
    lib_ = dlopen(Q_GAME_DIR "/" MUSIC_LIBRARY_FILE_NAME, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    init_ = reinterpret_cast<XAudio2LibInitFn>(dlsym(lib_, "XAudio2LibInit"));
    end_ = reinterpret_cast<XAudio2LibEndFn>(dlsym(lib_, "XAudio2LibEnd"));
    root_ = reinterpret_cast<SetRootPathFn>(dlsym(lib_, "SetRootPath"));
    create_ = reinterpret_cast<CreateSoundPlayerFn>(dlsym(lib_, "CreateSoundPlayer"));
    ASSERT_TRUE(init_ && end_ && root_ && create_);
    EXPECT_NE(dlsym(lib_, "CreateSoundPlayerChain"), nullptr);
    EXPECT_NE(dlsym(lib_, "CommitChanges"), nullptr);
    // The library keeps its lookup to itself.
    EXPECT_EQ(dlsym(lib_, "_ZN14PackFileSystem12RegisterPackEjPKcS1_"), nullptr);
  }
  void TearDown() override {
    if (lib_ != nullptr) dlclose(lib_);
  }
  void* lib_ = nullptr;
  XAudio2LibInitFn init_ = nullptr;
  XAudio2LibEndFn end_ = nullptr;
  SetRootPathFn root_ = nullptr;
  CreateSoundPlayerFn create_ = nullptr;
};

TEST_F(MusicLibraryObject, FindsTracksThroughTheRegisteredFoldersAndPlays) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  ASSERT_TRUE(init_());  // the dummy audio driver opens
  root_(0, "data2", "data2.bin");
  root_(1, "data", "data.bin");
  SoundPlayer* player = create_("BGM/test.ogg", 1);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->SetLoopPoints(32, 5000));
  EXPECT_TRUE(player->SetVolume(7.0f, 0));
  EXPECT_TRUE(player->Play(0));
  usleep(50 * 1000);
  EXPECT_TRUE(player->FadeVolume(0.0f, 0.3f, -1.0f, 0));
  EXPECT_TRUE(player->Stop(0));
  player->Release();
  EXPECT_EQ(create_("BGM/missing.ogg", 1), nullptr);
  SoundPlayer* other = create_("bgm\\TEST.OGG", 1);  // the data tree's spelling may differ
  EXPECT_NE(other, nullptr);
  if (other != nullptr) other->Release();
  SoundPlayer* last = create_("BGM/test.ogg", 1);
  ASSERT_NE(last, nullptr);
  last->Play(0);
  delete last;  // the exit path deletes instead of releasing
  end_();
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(MusicLibraryObject, InitFailsWithoutAnAudioDevice) {
  const char* old = getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  EXPECT_FALSE(init_());
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  end_();
}

}  // namespace
