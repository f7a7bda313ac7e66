// Sound handles: creation through the file source, the handle table limit,
// volume clamping and the -1 handle. Runs on the dummy audio driver.
#include <gtest/gtest.h>

#include "kit/file_source.h"
#include "kit/luna.h"
#include "kit/recorder.h"
#include "support/harness.h"

namespace {

// Joins the fixture name onto Q_SOURCE_DIR, so the path is absolute and the test finds its files
// from any working directory.
std::string Fixture(const std::string& name) {
  return std::string(Q_SOURCE_DIR) + "/tests/fixtures/kit/" + name;
}

TEST(SoundEffects, PlayRestartsAndHandleMinusOneDoesNothing) {
  harness::UseHeadlessDrivers();
  // The handle table limit is set before Initialize, ahead of any handle being created.
  LunaSound::SetMaxSounds(240);
  LunaSound::Initialize();
  // Handles are table indices and failure returns -1, so a non-negative value means creation
  // succeeded.
  LSOUND s = LunaSound::CreateFromFile(Fixture("pcm16_mono_22050.wav").c_str(), 1, 1, 1, 1);
  ASSERT_GE(s, 0);
  // Recording starts only after creation, so the load itself is not among the recorded calls.
  kit::StartRecording();
  // Calls on handle -1 must leave no trace: the four recorded calls come only from the four calls
  // on s.
  LunaSound::Play(-1, 0);
  LunaSound::SetVolume(-1, 50.0f, 0);
  // Volume is clamped to 0..100: 150 is recorded as 100 and -3 as 0.
  LunaSound::SetVolume(s, 150.0f, 0);
  LunaSound::SetVolume(s, -3.0f, 0);
  LunaSound::Play(s, 0);
  // Playing twice is recorded twice, and the second one still names the same handle s.
  LunaSound::Play(s, 0);
  std::vector<kit::RecordedCall> calls = kit::StopRecording();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, "LunaSound::SetVolume");
  EXPECT_EQ(calls[0].value, 100.0f);
  EXPECT_EQ(calls[1].value, 0.0f);
  EXPECT_EQ(calls[2].op, "LunaSound::Play");
  EXPECT_EQ(calls[3].sound, s);
  LunaSound::Release(s);
  LunaSound::Finalize();
}

// One second of 16-bit mono silence at 22050 Hz as WAV bytes.
std::vector<uint8_t> OneSecondWav() {
  const uint32_t rate = 22050, bytes = rate * 2;
  std::vector<uint8_t> w;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back((uint8_t)(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { w.push_back((uint8_t)v); w.push_back((uint8_t)(v >> 8)); };
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
  // of the data header make 36, plus 44100 sample bytes.
  put32(36 + bytes);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  // PCM format tag 1 and one channel, then the rate, a byte rate of 44100, a block of 2 bytes and
  // 16 bits a sample.
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  put32(bytes);
  w.resize(w.size() + bytes, 0);
  return w;
}

TEST(SoundEffects, PlayStartsAVoiceThatStopEnds) {
  harness::UseHeadlessDrivers();
  // The source answers every name with the generated bytes and success, so "SE/long.wav" needs no
  // file on disk.
  kit::SetFileSource([](const std::string&, uint64_t, std::vector<uint8_t>& b) {
                       b = OneSecondWav();
                       return true;
                     },
                     nullptr);
  LunaSound::Initialize();
  LSOUND s = LunaSound::CreateFromFile("SE/long.wav", 1, 1, 1, 1);
  // The source is cleared right after creation, so later tests read their fixtures from disk
  // again.
  kit::SetFileSource(nullptr, nullptr);
  ASSERT_GE(s, 0);
  EXPECT_FALSE(LunaSound::IsPlaying(s, 0));
  LunaSound::Play(s, 0);
  EXPECT_TRUE(LunaSound::IsPlaying(s, 0));
  LunaSound::Play(s, 0);  // again while playing: from the start, still one voice
  EXPECT_TRUE(LunaSound::IsPlaying(s, 0));
  LunaSound::Stop(s, 0);
  EXPECT_FALSE(LunaSound::IsPlaying(s, 0));
  LunaSound::Finalize();
}

// Nothing is initialised here; the handle table works without an audio device.
TEST(SoundEffects, HandleTableHoldsTheConfiguredNumber) {
  LunaSound::SetMaxSounds(240);
  std::vector<LSOUND> handles;
  testing::internal::CaptureStderr();
  // One more than the limit: handles 0 to 239 come back in order, then -1 with a "no room" line.
  for (int i = 0; i < 241; ++i)
    handles.push_back(LunaSound::CreateFromFile(Fixture("pcm8_stereo_44100.wav").c_str(), 1, 1, 1, 1));
  std::string err = testing::internal::GetCapturedStderr();
  for (int i = 0; i < 240; ++i) EXPECT_EQ(handles[i], i);
  EXPECT_EQ(handles[240], -1);
  EXPECT_NE(err.find("no room"), std::string::npos);
  // A released handle is reused.
  LunaSound::Release(handles[17]);
  // Slot 17 is the only free one, so the new sound must land there.
  EXPECT_EQ(LunaSound::CreateFromFile(Fixture("pcm8_stereo_44100.wav").c_str(), 1, 1, 1, 1), 17);
  LunaSound::Finalize();
}

TEST(SoundEffects, BadSoundsGiveMinusOneAndALineOnStandardError) {
  // Three failures: truncated sample data, an unsupported float format and a file that does not
  // exist.
  for (const char* name : {"data_cut_short.wav", "float_samples.wav", "no_such_sound.wav"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LunaSound::CreateFromFile(Fixture(name).c_str(), 1, 1, 1, 1), -1) << name;
    std::string err = testing::internal::GetCapturedStderr();
    // The error line must name the failing file.
    EXPECT_NE(err.find(name), std::string::npos) << err;
  }
}

TEST(SoundEffects, WithoutAnyDeviceEverythingStillAnswers) {
  // Not initialised at all: handles work, nothing plays.
  LSOUND s = LunaSound::CreateFromFile(Fixture("pcm16_mono_22050.wav").c_str(), 1, 1, 1, 1);
  ASSERT_GE(s, 0);
  LunaSound::Play(s, 0);
  EXPECT_FALSE(LunaSound::IsPlaying(s, 0));
  LunaSound::Finalize();
}

}  // namespace
