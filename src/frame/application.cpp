/*
 * Runs the program's life around the game's three callbacks. Run enters the program folder, starts
 * the pack file system, the game's init, 3D, the single-instance lock and the window. It then
 * calls the game's main callback and tears everything down afterwards. All state lives in one
 * function-local AppState that every static method reaches through App(). Inside main, the game
 * calls StartGraphics once, then WaitForMessages every frame to dispatch a pending message, pace
 * the frame with SyncFrame and read input, until a close ends the run. Test setters change the
 * clock, folder, pacing and lock check before Run, and ResetForTesting puts them back.
 */
#include "frame/application.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "assets/save_folder.h"
#include "files/pack_file_system.h"
#include "kit/ending.h"
#include "kit/instance_lock.h"
#include "kit/luna.h"
#include "kit/terminal.h"
#include "kit/win32.h"
#include "kit/window.h"

namespace {

// These are the bits of useOptions that StartGraphics tests: 1 starts input, 2 starts sound.
constexpr uint32_t kUseInput = 1, kUseSound = 2;
// Run sets the name back to this before the init callback, so a name must be set from init or
// later to take effect.
const char* const kKitBanner = "Luna for \"DirectX 9.0c\" - Phase 35.58 : 2007.12.01";

struct AppState {
  Application::InitCallback init = nullptr;
  Application::MainCallback main = nullptr;
  Application::HookCallback hook = nullptr;
  std::string name = kKitBanner;
  int32_t width = 640, height = 480;
  bool windowed = false;
  int32_t virtualWidth = 640, virtualHeight = 480;
  float scaleX = 1.0f, scaleY = 1.0f;
  uint32_t frameRate = 0;
  uint32_t useOptions = 0;
  bool mouseCursor = false;
  bool active = false;
  bool graphicsStarted = false;
  bool soundStarted = false, inputStarted = false;
  void* instance = nullptr;
  bool window = false;  // the main window handle: set while the window is open
  bool quitPosted = false;
  std::string programFolder;
  std::string programFolderOverride;
  // This is in counter ticks per second. InitSubsystems replaces it with the system's or the test
  // clock's frequency.
  int64_t frequency = 1000000000LL;
  int64_t frameStart = 0;
  Application::Clock clock;
  bool unpaced = false;
  bool singleInstance = true;
  std::function<bool()> frameHook;
  kit::InstanceLock lock;
  uint64_t polygons = 0, polygons3D = 0;
};

AppState& App() {
  static AppState s;
  return s;
}

// The test clock's counter is used when one is set, otherwise the system performance counter.
int64_t ReadCounter() {
  if (App().clock.counter) return App().clock.counter();
  int64_t c = 0;
  QueryPerformanceCounter(&c);
  return c;
}

void Sleep(uint32_t ms) {
  if (App().clock.sleep) App().clock.sleep(ms);
  else SleepEx(ms, TRUE);
}

void ErrorBox(const char* text) { Application::MessageBox(MB_OK | MB_ICONERROR, "ERROR", "%s", text); }

// readlink does not NUL-terminate, hence the spare byte and the explicit terminator.
// "/usr/bin/game" gives "/usr/bin", "/game" gives "/" (the root is kept), and a path with no slash
// is returned whole.
std::string ExecutableFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = '\0';
  std::string p(path);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void Application::SetGameCallbacks(InitCallback init, MainCallback main, HookCallback hook) {
  App().init = init;
  App().main = main;
  App().hook = hook;
}

int Application::Run(void* instance, int argc, char** argv) {
  // What the game prints is Shift-JIS; the terminal reads UTF-8.
  kit::Utf8Terminal terminal;
  // Only these per-run fields are reset here. The virtual size and scale keep their previous
  // values until SetScreenInfo is called.
  AppState& a = App();
  a.instance = instance;
  a.name = kKitBanner;
  a.width = 640;
  a.height = 480;
  a.windowed = false;
  a.active = false;
  a.quitPosted = false;

  // The program folder becomes the current directory: data files are found
  // beside the executable.
  a.programFolder = a.programFolderOverride.empty() ? ExecutableFolder() : a.programFolderOverride;
  // A failed chdir is only reported, and the run goes on in the current directory.
  if (!a.programFolder.empty() && chdir(a.programFolder.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter the program folder %s\n", a.programFolder.c_str());
  }

  // This records whether the lock path was reached, so Release at the end is paired with Acquire.
  bool instanceHeld = false;
  // A pack file system failure shows a box and falls through to the common teardown below.
  if (!PackFileSystem::Initialize()) {
    ErrorBox("ファイルシステムの初期化に失敗");
  } else if (a.init && !a.init()) {
    ErrorBox("ユーザー初期化に失敗");
    return 0;
  } else if (!Luna3D::Initialize()) {
    ErrorBox("３Ｄシステムの初期化に失敗");
  } else {
    // With the check turned off, the lock counts as acquired and nothing is taken. The lock is
    // keyed by the application name and the save folder path.
    kit::InstanceLock::Result held =
        a.singleInstance ? a.lock.Acquire(a.name, SaveFolderPath()) : kit::InstanceLock::Result::Acquired;
    // Only a lock another copy holds means a second start; when the lock file
    // cannot be made at all the game runs unguarded.
    if (held == kit::InstanceLock::Result::HeldElsewhere) {
      ErrorBox("２重起動は許可されてません");
    } else {
      if (held == kit::InstanceLock::Result::Unavailable)
        std::fprintf(stderr, "single-instance lock unavailable; running without it\n");
      instanceHeld = true;
      // From here a display lost ends the run through the game's own action:
      // the window may show at any moment now.
      kit::ArmDisplayLostAction(true);
      // The lost-display action is disarmed before subsystems are shut down, on both the failure
      // path and the normal end.
      if (!InitSubsystems()) {
        kit::ArmDisplayLostAction(false);
        ErrorBox("DirectXの初期化に失敗");
      } else {
        if (a.main) a.main(argc, argv);
        kit::ArmDisplayLostAction(false);
        ShutdownSubsystems();
      }
    }
  }
  // The window may already be gone, closed through WindowProc, which clears the flag.
  if (a.window) kit::DestroyMainWindow();
  a.window = false;
  Luna3D::Finalize();
  PackFileSystem::Finalize();
  if (instanceHeld) a.lock.Release();
  return 0;
}

void Application::SetApplicationName(const char* name) { App().name = name ? name : ""; }
const char* Application::GetApplicationName() { return App().name.c_str(); }

void Application::SetScreenInfo(int32_t width, int32_t height, bool windowed) {
  AppState& a = App();
  a.width = a.virtualWidth = width;
  a.height = a.virtualHeight = height;
  a.windowed = windowed;
  a.scaleX = a.scaleY = 1.0f;
}

void Application::GetScreenInfo(int32_t* width, int32_t* height, bool* windowed) {
  if (width) *width = App().width;
  if (height) *height = App().height;
  if (windowed) *windowed = App().windowed;
}

void Application::SetFrameRate(uint32_t fps) { App().frameRate = fps; }
uint32_t Application::GetFrameRate() { return App().frameRate; }
void Application::SetUseOption(uint32_t bits) { App().useOptions = bits; }
void Application::EnableMouseCursor() { App().mouseCursor = true; }

bool Application::InitSubsystems() {
  AppState& a = App();
  if (!CreateMainWindow()) {
    ErrorBox("ウィンドウ生成に失敗");
    return false;
  }
  // With a test clock, its frequency is used, matching the counter that ReadCounter will read.
  if (!a.clock.counter) QueryPerformanceFrequency(&a.frequency);
  else a.frequency = a.clock.frequency;
  // The console, text input, network, CD and fiber parts have no use in this
  // game and nothing to start here.
  return LunaCamera::Initialize();
}

bool Application::CreateMainWindow() {
  AppState& a = App();
  // Without a program folder the icon is looked up relative to the current directory. An
  // unreadable icon becomes an empty path.
  std::string icon = a.programFolder.empty() ? "icon.png" : a.programFolder + "/icon.png";
  if (access(icon.c_str(), R_OK) != 0) icon.clear();
  if (!kit::CreateMainWindow(a.name.c_str(), a.width, a.height, a.windowed, icon)) return false;
  a.window = true;
  // As a desktop does when a window is shown: it gets the input focus.
  kit::TakeInputFocus();
  return true;
}

bool Application::StartGraphics() {
  AppState& a = App();
  // This is set before the device is tried, so ShutdownSubsystems still runs after a failure here.
  a.graphicsStarted = true;
  if (!Luna3D::CreateDevice()) {
    kit::ArmDisplayLostAction(false);  // the run never started: nothing of it to save
    ErrorBox("３Ｄシステムの起動に失敗");
    return false;
  }
  if (a.useOptions & kUseSound) {
    // A sound start failure is ignored. If input then fails, soundStarted is already set, so
    // ShutdownSubsystems still finalizes sound.
    LunaSound::Initialize();  // without sound the game runs silent
    a.soundStarted = true;
  }
  if (a.useOptions & kUseInput) {
    if (!LunaInput::Initialize()) {
      kit::ArmDisplayLostAction(false);
      return false;
    }
    a.inputStarted = true;
  }
  // The seed: calendar seconds times the milliseconds since system start, as
  // a 32-bit product.
  LunaRand::Seed((uint32_t)std::time(nullptr) * (uint32_t)timeGetTime());
  // The first SyncFrame measures from this point, not from when the window was made.
  a.frameStart = ReadCounter();
  return true;
}

void Application::ShutdownSubsystems() {
  AppState& a = App();
  // Once graphicsStarted is cleared, a second call does nothing. Only the parts that actually
  // started are finalized.
  if (!a.graphicsStarted) return;
  a.graphicsStarted = false;
  if (a.inputStarted) LunaInput::Finalize();
  if (a.soundStarted) LunaSound::Finalize();
  a.inputStarted = a.soundStarted = false;
}

bool Application::WaitForMessages(bool alwaysActive) {
  AppState& a = App();
  for (;;) {
    // quitPosted is set by KIT_WM_DESTROY. It is consumed here so that it ends exactly one wait.
    if (a.quitPosted) {
      a.quitPosted = false;
      a.active = true;
      return false;
    }
    kit::WindowMessage m;
    // At most one message is handled per pass. A message of 0 means none was pending.
    if (kit::PeekWindowMessage(&m) && m.message != 0) {
      WindowProc(m.message, m.wParam, m.lParam, m.repeat);
    }
    if (alwaysActive || a.active) {
      // The window closing (KIT_WM_CLOSE clears the flag) ends the run even when the app is
      // active.
      if (!a.window) return false;
      SyncFrame();
      if (a.frameHook && !a.frameHook()) {
        // The test is done: close as the close box would.
        WindowProc(kit::KIT_WM_CLOSE, 0, 0, false);
        return false;
      }
      LunaInput::UpdateKeyboardMouse();
      LunaInput::UpdateJoysticks();
      return true;
    }
    // Not the active application: no frame, and a look at the messages every 50 ms.
    Sleep(50);
  }
}

// Example: frequency 1e9 and 60 fps give 16,666,666 ticks per frame. With 4,000,000 ticks elapsed,
// 12,666,666 remain, which is 12 ms. The method sleeps 11 ms, then spins on the counter until the
// full frame has passed since frameStart. When 2 ms or less remain, it only spins.
void Application::SyncFrame() {
  AppState& a = App();
  if (a.unpaced) {
    a.frameStart = ReadCounter();
    return;
  }
  int64_t now = ReadCounter();
  int64_t elapsed = now - a.frameStart;
  // A frame rate of 0 means no pacing, only a zero-length sleep that yields the thread.
  if (a.frameRate == 0) {
    Sleep(0);
  } else {
    int64_t ticks = (int64_t)((uint64_t)a.frequency / a.frameRate);
    if (elapsed < ticks) {
      int64_t ms = (ticks - elapsed) * 1000 / a.frequency;
      if (ms > 2) Sleep((uint32_t)(ms - 1));
      while (ReadCounter() - a.frameStart < ticks) {
      }
    }
  }
  // frameStart is taken after the wait, so a frame that ran over its budget is not made up in the
  // next one.
  a.frameStart = ReadCounter();
}

intptr_t Application::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam, bool repeat) {
  AppState& a = App();
  // The game's hook sees every message first, and its return value is ignored.
  if (a.hook) a.hook(message, wParam, lParam);
  switch (message) {
    case kit::KIT_WM_DESTROY:
      a.quitPosted = true;
      break;
    case kit::KIT_WM_CLOSE:
      // The flag is cleared before the nested KIT_WM_DESTROY sets quitPosted. Any later close,
      // such as one posted by Exit, then does nothing.
      if (!a.window) break;
      a.window = false;
      WindowProc(kit::KIT_WM_DESTROY, 0, 0, false);
      kit::DestroyMainWindow();
      break;
    case kit::KIT_WM_ACTIVATEAPP:
      a.active = wParam != 0;
      break;
    case kit::KIT_WM_SYSKEYDOWN:
      // Held keys repeat; only the first press toggles the screen mode.
      if (wParam == kit::KIT_VK_RETURN && !repeat && a.window) {
        // The order differs by direction. Going to full screen, the mode is applied before the
        // device reset; going to a window, the device is reset first.
        if (a.windowed) {
          a.windowed = false;
          ApplyScreenMode();
          Luna3D::ResetDevice();
        } else {
          a.windowed = true;
          Luna3D::ResetDevice();
          ApplyScreenMode();
        }
      } else if (wParam == kit::KIT_VK_F4) {
        Exit();
        // The system's own Alt+F4 handling closes the window at once.
        WindowProc(kit::KIT_WM_CLOSE, 0, 0, false);
      }
      break;
    case kit::KIT_WM_MOUSEWHEEL:
      // The wheel delta is the signed high 16 bits of wParam: 0xFF880000 gives -120.
      LunaInput::AddWheelDelta((int16_t)(wParam >> 16));
      break;
    case kit::KIT_WM_LBUTTONDBLCLK:
      LunaInput::SetLeftDoubleClick();
      break;
    case kit::KIT_WM_RBUTTONDBLCLK:
      LunaInput::SetRightDoubleClick();
      break;
    case kit::KIT_WM_MBUTTONDBLCLK:
      LunaInput::SetMiddleDoubleClick();
      break;
    default:
      break;
  }
  return 0;
}

void Application::ApplyScreenMode() {
  AppState& a = App();
  kit::SetFullScreen(!a.windowed, a.width, a.height);
}

void Application::Exit() {
  kit::WindowMessage m;
  m.message = kit::KIT_WM_CLOSE;
  // The close is posted, not handled now; WaitForMessages dispatches it on a later pass.
  kit::PostWindowMessage(m);
}

int Application::MessageBox(uint32_t flags, const char* caption, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than 1023 bytes is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A box cannot show over a full-screen window: go back to the window while
  // it shows, and to full screen again once it is closed.
  const bool wasFullScreen = kit::HasMainWindow() && kit::IsFullScreen();
  if (wasFullScreen) {
    App().windowed = true;
    ApplyScreenMode();
  }
  const int answer = MessageBoxA(nullptr, text, caption, flags);
  // Full screen is restored only if the window still exists after the box closes.
  if (wasFullScreen && kit::HasMainWindow()) {
    App().windowed = false;
    ApplyScreenMode();
  }
  return answer;
}

void* Application::GetInstanceHandle() { return App().instance; }
// The result is non-null, the address of the shared state, only while the window is open.
void* Application::GetWindowHandle() { return App().window ? (void*)&App() : nullptr; }

void Application::ResetCurrentDirectory() {
  // As in Run, a failed chdir is only reported on standard error.
  if (!App().programFolder.empty() && chdir(App().programFolder.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter the program folder %s\n", App().programFolder.c_str());
  }
}

const std::string& Application::GetProgramFolder() { return App().programFolder; }
int64_t Application::GetPerformanceCounter() { return ReadCounter(); }
int64_t Application::GetPerformanceFrequency() { return App().frequency; }
float Application::ScaleVirtualX(float value) { return value * App().scaleX; }
float Application::ScaleVirtualY(float value) { return value * App().scaleY; }
void Application::AddPolygonCount(uint32_t count) { App().polygons += count; }
void Application::AddPolygonCount3D(uint32_t count) { App().polygons3D += count; }
bool Application::IsActive() { return App().active; }

void Application::SetClockForTesting(const Clock& clock) {
  App().clock = clock;
  // The frequency comes from the clock only when it supplies a counter, otherwise it is the 1e9
  // default.
  App().frequency = clock.counter ? clock.frequency : 1000000000LL;
}
void Application::SetProgramFolderForTesting(const std::string& folder) {
  App().programFolderOverride = folder;
}
void Application::SetUnpacedForTesting(bool unpaced) { App().unpaced = unpaced; }
void Application::SetSingleInstanceCheck(bool on) { App().singleInstance = on; }
void Application::SetFrameHook(std::function<bool()> hook) { App().frameHook = std::move(hook); }

void Application::ResetForTesting() {
  AppState& a = App();
  // Fields that Run sets itself, such as the name, screen size, active and quitPosted, are left
  // for Run to reset.
  a.lock.Release();
  a.init = nullptr;
  a.main = nullptr;
  a.hook = nullptr;
  a.clock = Clock();
  a.frequency = 1000000000LL;
  a.programFolderOverride.clear();
  a.unpaced = false;
  a.singleInstance = true;
  a.frameHook = nullptr;
  a.frameRate = 0;
  a.useOptions = 0;
  a.mouseCursor = false;
  a.frameStart = 0;
}
