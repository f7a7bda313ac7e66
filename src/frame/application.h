// The application frame: the program's life from start to end, the main
// window and its messages, and the pacing of frames. The game plugs in with
// its init, main and message-hook callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Application {
 public:
  using InitCallback = bool (*)();
  using MainCallback = void (*)(int argc, char** argv);
  using HookCallback = bool (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

  // The game's callbacks (main.cpp passes the game's own; tests pass theirs).
  static void SetGameCallbacks(InitCallback init, MainCallback main, HookCallback hook);

  // The whole life of the program; returns the exit code.
  static int Run(void* instance, int argc, char** argv);

  static void SetApplicationName(const char* name);
  static const char* GetApplicationName();
  static void SetScreenInfo(int32_t width, int32_t height, bool windowed);
  static void GetScreenInfo(int32_t* width, int32_t* height, bool* windowed);
  static void SetFrameRate(uint32_t fps);  // 0 = unpaced
  static uint32_t GetFrameRate();
  static void SetUseOption(uint32_t bits);  // 1 input, 2 sound, 4 music, 8 media, 16 CD, 32 fiber
  static void EnableMouseCursor();

  // The first call of the game's main callback: device, sound, input, seed.
  static bool StartGraphics();
  // One frame's message handling and pacing; false when the program should end.
  static bool WaitForMessages(bool alwaysActive);
  // Asks the program to end (as the window's close box does).
  static void Exit();
  // A printf-style message box.
  static int MessageBox(uint32_t flags, const char* caption, const char* format, ...)
      __attribute__((format(printf, 3, 4)));

  static void* GetInstanceHandle();
  static void* GetWindowHandle();
  // Current directory := the program folder.
  static void ResetCurrentDirectory();
  static const std::string& GetProgramFolder();
  static int64_t GetPerformanceCounter();
  static int64_t GetPerformanceFrequency();
  static float ScaleVirtualX(float value);
  static float ScaleVirtualY(float value);
  static void AddPolygonCount(uint32_t count);
  static void AddPolygonCount3D(uint32_t count);
  static bool IsActive();

  // The steps Run and WaitForMessages are made of.
  static bool InitSubsystems();
  static void ShutdownSubsystems();
  static bool CreateMainWindow();
  static void ApplyScreenMode();
  static void SyncFrame();
  static intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam, bool repeat);

  // For tests: the clock SyncFrame reads and the sleep it uses (null = the
  // real ones), the program folder instead of the executable's, frames
  // without pacing, the single-instance check, and a hook run on every frame
  // before the input is read (false ends the program as the close box does).
  struct Clock {
    int64_t (*counter)() = nullptr;
    void (*sleep)(uint32_t ms) = nullptr;
    int64_t frequency = 0;
  };
  static void SetClockForTesting(const Clock& clock);
  static void SetProgramFolderForTesting(const std::string& folder);
  static void SetUnpacedForTesting(bool unpaced);
  static void SetSingleInstanceCheck(bool on);
  static void SetFrameHook(std::function<bool()> hook);
  // Puts every setting back to its state before Run (tests run the frame
  // more than once in one process).
  static void ResetForTesting();
};
