// The application frame: its pacing arithmetic on a fake clock, and whole
// runs on the offscreen driver with test callbacks: the window, activation,
// Alt+Enter, Alt+F4, the second start and the start without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "frame/application.h"
#include "kit/instance_lock.h"
#include "kit/luna.h"
#include "kit/win32.h"
#include "kit/window.h"
#include "support/harness.h"

namespace {

// A fake counter at 1 MHz: sleeping moves it on by the milliseconds slept,
// every reading by one tick (so a spin ends).
int64_t g_now = 0;
std::vector<uint32_t> g_sleeps;
int64_t FakeCounter() { return g_now++; }
void FakeSleep(uint32_t ms) {
  g_sleeps.push_back(ms);
  g_now += (int64_t)ms * 1000;
}

TEST(FramePacing, SleepsAllButTheLastMillisecondThenSpins) {
  struct Case {
    uint32_t fps;
    int64_t elapsed;  // ticks since the end of the last wait
    std::vector<uint32_t> sleeps;
    bool waitsFullFrame;
  };
  // 60 fps at 1 MHz: a frame is 16666 ticks.
  const Case cases[] = {
      {60, 666, {15}, true},     // 16 ms left: sleep 15, spin the rest
      {60, 13000, {2}, true},    // 3.666 ms left: 3 ms, sleep 2
      {60, 14666, {}, true},     // 2 ms left: spin only
      {60, 16000, {}, true},     // under 1 ms left: spin only
      {60, 20000, {}, false},    // a long frame is not made up for
      {0, 666, {0}, false},      // unpaced: SleepEx(0) only
  };
  for (const Case& c : cases) {
    Application::ResetForTesting();
    Application::Clock clock;
    clock.counter = FakeCounter;
    clock.sleep = FakeSleep;
    clock.frequency = 1000000;
    Application::SetClockForTesting(clock);
    Application::SetFrameRate(c.fps);
    g_now = 1000000;
    Application::SyncFrame();  // frame start := now
    int64_t start = g_now - 1;
    g_now = start + c.elapsed;
    g_sleeps.clear();
    Application::SyncFrame();
    EXPECT_EQ(g_sleeps, c.sleeps) << c.fps << " fps, elapsed " << c.elapsed;
    if (c.waitsFullFrame) {
      EXPECT_GE(g_now - start, 16666) << c.elapsed;
      EXPECT_LE(g_now - start, 16666 + 3) << c.elapsed;
    }
  }
  Application::ResetForTesting();
}

// A small game: the callbacks of a real one in miniature.
struct MiniGame {
  static inline int frames = 0;
  static inline bool shutDown = false;
  static inline std::vector<uint32_t> messages;
  static inline std::string title;
  static inline std::string folder;
  static inline bool initResult = true;
  static inline bool mainRan = false;
  static void Reset() {
    frames = 0;
    shutDown = false;
    messages.clear();
    title.clear();
    folder.clear();
    initResult = true;
    mainRan = false;
  }
  static bool Init() {
    Application::SetApplicationName("クオレンデル試験");
    Application::SetScreenInfo(1280, 720, true);
    Application::SetFrameRate(60);
    Application::SetUseOption(3);
    Application::EnableMouseCursor();
    return initResult;
  }
  static void Main(int, char**) {
    mainRan = true;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) folder = cwd;
    if (!Application::StartGraphics()) return;
    while (Application::WaitForMessages(false)) {
      ++frames;
      title = kit::GetWindowTitleUtf8();
      Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr);
      Luna3D::Present(nullptr);
    }
    shutDown = true;  // the game's shut-down (its global save) runs here
  }
  static bool Hook(uint32_t message, uintptr_t, intptr_t) {
    messages.push_back(message);
    return true;
  }
};

harness::FrameRunOptions MiniOptions() {
  MiniGame::Reset();
  harness::FrameRunOptions o;
  o.init = MiniGame::Init;
  o.main = MiniGame::Main;
  o.hook = MiniGame::Hook;
  return o;
}

TEST(FrameRun, RunsTitledFramesAndShutsDownWhenClosed) {
  harness::FrameRun run;
  harness::Image last;
  harness::FrameRunOptions o = MiniOptions();
  o.programFolder = harness::MakeTempFolder("program");
  run.Run(o, [&](harness::FrameControl& f) {
    if (f.index() == 5) last = f.LastFrame();
    return f.index() < 5;
  });
  EXPECT_EQ(MiniGame::frames, 5);
  EXPECT_TRUE(MiniGame::shutDown);
  EXPECT_EQ(MiniGame::title, u8"クオレンデル試験");
  EXPECT_EQ(MiniGame::folder, o.programFolder);  // the program folder is the current directory
  ASSERT_EQ(last.width, 1280);
  ASSERT_EQ(last.height, 720);
  EXPECT_EQ(last.At(640, 360).r, 255);
  ASSERT_FALSE(MiniGame::messages.empty());
  EXPECT_EQ(MiniGame::messages.front(), kit::KIT_WM_ACTIVATEAPP);
  EXPECT_EQ(MiniGame::messages.back(), kit::KIT_WM_DESTROY);
}

TEST(FrameRun, AltF4AndTheCloseBoxEndTheLoopAfterTheFrame) {
  for (uint32_t message : {kit::KIT_WM_SYSKEYDOWN, kit::KIT_WM_CLOSE}) {
    harness::FrameRun run;
    run.Run(MiniOptions(), [&](harness::FrameControl& f) {
      if (f.index() == 3) {
        kit::WindowMessage m;
        m.message = message;
        m.wParam = message == kit::KIT_WM_SYSKEYDOWN ? uintptr_t{kit::KIT_VK_F4} : uintptr_t{0};
        kit::PostWindowMessage(m);
      }
      return true;
    });
    EXPECT_EQ(MiniGame::frames, 4) << message;
    EXPECT_TRUE(MiniGame::shutDown);
  }
}

TEST(FrameRun, AltEnterTogglesOncePerPressHoweverLongItIsHeld) {
  std::vector<bool> windowed;
  harness::FrameRun run;
  run.Run(MiniOptions(), [&](harness::FrameControl& f) {
    bool w = false;
    Application::GetScreenInfo(nullptr, nullptr, &w);
    windowed.push_back(w);
    kit::WindowMessage m;
    m.message = kit::KIT_WM_SYSKEYDOWN;
    m.wParam = kit::KIT_VK_RETURN;
    // Frames 1-3: a press held through two repeats; frame 5: a second press.
    if (f.index() >= 1 && f.index() <= 3) {
      m.repeat = f.index() > 1;
      kit::PostWindowMessage(m);
    }
    if (f.index() == 5) kit::PostWindowMessage(m);
    return f.index() < 7;
  });
  const std::vector<bool> want = {true, true, false, false, false, false, true, true};
  EXPECT_EQ(windowed, want);
}

TEST(FrameRun, AMessageBoxOverFullScreenReturnsToFullScreen) {
  std::vector<bool> fullScreen;
  harness::FrameRun run;
  run.Run(MiniOptions(), [&](harness::FrameControl& f) {
    if (f.index() == 1) {  // Alt+Enter: to full screen
      kit::WindowMessage m;
      m.message = kit::KIT_WM_SYSKEYDOWN;
      m.wParam = kit::KIT_VK_RETURN;
      kit::PostWindowMessage(m);
    }
    if (f.index() == 3) {
      fullScreen.push_back(kit::IsFullScreen());
      Application::MessageBox(MB_OK | MB_ICONERROR, "ERROR", "%s", "box");
      fullScreen.push_back(kit::IsFullScreen());
    }
    return f.index() < 4;
  });
  EXPECT_EQ(fullScreen, (std::vector<bool>{true, true}));
}

std::vector<uint32_t> g_inactiveSleeps;
void SleepThenReactivate(uint32_t ms) {
  g_inactiveSleeps.push_back(ms);
  if (g_inactiveSleeps.size() == 3) {
    kit::WindowMessage m;
    m.message = kit::KIT_WM_ACTIVATEAPP;
    m.wParam = 1;
    kit::PostWindowMessage(m);
  }
}

TEST(FrameRun, NoFramesWhileInactive) {
  g_inactiveSleeps.clear();
  harness::FrameRunOptions o = MiniOptions();
  o.clock.sleep = SleepThenReactivate;
  std::vector<size_t> sleepsAtFrame;
  harness::FrameRun run;
  run.Run(o, [&](harness::FrameControl& f) {
    sleepsAtFrame.push_back(g_inactiveSleeps.size());
    if (f.index() == 2) {
      kit::WindowMessage m;
      m.message = kit::KIT_WM_ACTIVATEAPP;
      m.wParam = 0;
      kit::PostWindowMessage(m);
    }
    return f.index() < 4;
  });
  EXPECT_EQ(g_inactiveSleeps, (std::vector<uint32_t>{50, 50, 50}));
  // Frames 0-2 ran before the deactivation, frame 3 only after three idle looks.
  EXPECT_EQ(sleepsAtFrame, (std::vector<size_t>{0, 0, 0, 3, 3}));
}

TEST(FrameRun, FailedGameInitShowsItsBoxAndEndsAtOnce) {
  harness::FrameRunOptions o = MiniOptions();
  MiniGame::initResult = false;
  testing::internal::CaptureStderr();
  harness::FrameRun run;
  EXPECT_EQ(run.Run(o, nullptr), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(u8"ERROR: ユーザー初期化に失敗"), std::string::npos) << err;
  EXPECT_FALSE(MiniGame::mainRan);
}

// Points XDG_RUNTIME_DIR at a folder for one test and puts it back after.
struct RuntimeFolder {
  std::string saved;
  bool had = false;
  explicit RuntimeFolder(const std::string& path) {
    if (const char* v = getenv("XDG_RUNTIME_DIR")) {
      saved = v;
      had = true;
    }
    if (path.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (had) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }
};

TEST(InstanceLockFolder, OnlyAFolderNobodyElseCanWriteHoldsTheLock) {
  const std::string priv = harness::MakeTempFolder("lock-private");
  chmod(priv.c_str(), 0700);
  const std::string shared = harness::MakeTempFolder("lock-shared");
  chmod(shared.c_str(), 01777);
  const std::string fallback = harness::MakeTempFolder("lock-fallback");
  chmod(fallback.c_str(), 0755);
  const std::string link = fallback + "-link";
  unlink(link.c_str());
  ASSERT_EQ(symlink(fallback.c_str(), link.c_str()), 0);
  struct Case {
    std::string runtime, fallback, wantFolder;  // wantFolder empty: no lock file
  };
  const Case cases[] = {
      {priv, fallback, priv},          // the private runtime folder first
      {shared, fallback, fallback},    // a folder others can write is passed over
      {"", fallback + "/", fallback},  // no runtime folder: the save folder
      {"relative", fallback, fallback},
      {shared, shared, ""},            // nothing private: no lock at all
      {"", link, ""},                  // a link is never followed
      {"", "", ""},
  };
  for (const Case& c : cases) {
    RuntimeFolder env(c.runtime);
    std::string path = kit::InstanceLock::PathFor("a b", c.fallback);
    if (c.wantFolder.empty()) {
      EXPECT_EQ(path, "") << c.runtime << " | " << c.fallback;
      kit::InstanceLock lock;
      EXPECT_EQ(lock.Acquire("a b", c.fallback), kit::InstanceLock::Result::Unavailable);
    } else {
      EXPECT_EQ(path, c.wantFolder + "/a%20b.lock") << c.runtime << " | " << c.fallback;
    }
  }
  unlink(link.c_str());
}

TEST(FrameRun, SecondStartShowsTheBoxAndOpensNoWindow) {
  const std::string runtime = harness::MakeTempFolder("runtime");
  chmod(runtime.c_str(), 0700);
  RuntimeFolder env(runtime);
  std::string name = "クオレンデル試験";
  kit::InstanceLock first;
  ASSERT_EQ(first.Acquire(name), kit::InstanceLock::Result::Acquired);
  kit::InstanceLock second;
  EXPECT_EQ(second.Acquire(name), kit::InstanceLock::Result::HeldElsewhere);
  harness::FrameRunOptions o = MiniOptions();
  o.singleInstanceCheck = true;
  testing::internal::CaptureStderr();
  harness::FrameRun run;
  run.Run(o, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(u8"ERROR: ２重起動は許可されてません"), std::string::npos) << err;
  EXPECT_FALSE(MiniGame::mainRan);
  first.Release();
  EXPECT_EQ(second.Acquire(name), kit::InstanceLock::Result::Acquired);
}

TEST(FrameRun, WithoutADisplayTheGraphicsStartFailsAndNothingRuns) {
  std::string savedDriver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (const char* driver : {"x11", ""}) {
    SCOPED_TRACE(driver);
    if (*driver) setenv("SDL_VIDEODRIVER", driver, 1);
    else unsetenv("SDL_VIDEODRIVER");
    harness::FrameRunOptions o = MiniOptions();
    testing::internal::CaptureStderr();
    // Run directly: the harness would ask for the offscreen driver.
    Application::ResetForTesting();
    Application::SetGameCallbacks(o.init, o.main, o.hook);
    Application::SetSingleInstanceCheck(false);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    Application::Run(nullptr, 0, nullptr);
    ASSERT_EQ(chdir(cwd), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(u8"ERROR: ３Ｄシステムの初期化に失敗"), std::string::npos) << err;
    EXPECT_EQ(MiniGame::frames, 0);
    EXPECT_FALSE(kit::HasMainWindow());
  }
  Application::ResetForTesting();
  if (!savedDriver.empty()) setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
