// The main window and its events, for the application frame. Events are
// handed out one at a time in the shape of the window messages the frame's
// window procedure expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Starts the video system. False when there is no display to open a window
// on; SDL's offscreen driver counts as a display only when SDL_VIDEODRIVER
// asks for it by name (tests and benchmarks do).
bool StartVideo();
void StopVideo();
const char* VideoDriverName();

// Opens the main window of the given client size, centred, titled with the
// CP932 title converted to UTF-8; windowed false opens it full screen. The
// icon, when the file exists, is a picture (PNG) set as the window icon.
bool CreateMainWindow(const char* titleCp932, int width, int height, bool windowed,
                      const std::string& iconPath);
void DestroyMainWindow();
bool HasMainWindow();
// Takes the input focus and raises the window, as a desktop does when a window
// is shown (a bare X server gives no window the focus on its own).
void TakeInputFocus();
// Switches between the centred window and full screen at the given size.
void SetFullScreen(bool fullScreen, int width, int height);
bool IsFullScreen();
void SetWindowTitle(const char* titleCp932);
std::string GetWindowTitleUtf8();

// Window messages, numbered as on Windows so the game's message hook sees the
// same values.
enum : uint32_t {
  KIT_WM_DESTROY = 0x0002,
  KIT_WM_CLOSE = 0x0010,
  KIT_WM_QUIT = 0x0012,
  KIT_WM_ACTIVATEAPP = 0x001C,
  KIT_WM_KEYDOWN = 0x0100,
  KIT_WM_KEYUP = 0x0101,
  KIT_WM_SYSKEYDOWN = 0x0104,
  KIT_WM_SYSKEYUP = 0x0105,
  KIT_WM_LBUTTONDBLCLK = 0x0203,
  KIT_WM_RBUTTONDBLCLK = 0x0206,
  KIT_WM_MBUTTONDBLCLK = 0x0209,
  KIT_WM_MOUSEWHEEL = 0x020A,
};
enum : uint32_t { KIT_VK_RETURN = 0x0D, KIT_VK_F4 = 0x73 };

struct WindowMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool repeat = false;  // a key-down the keyboard's auto-repeat made
};

// Takes at most one pending event. False when none is pending; an event the
// frame has no message for gives true with message 0.
bool PeekWindowMessage(WindowMessage* out);

// Reads the window system's events into the queue (on the window's thread)
// and says whether one waits there that ends the game once the frame reads
// it: SDL's quit (a termination signal), the close box, or F4 pressed with
// Alt. The events stay queued; false while no event system runs. A lost
// display found on the way ends the process as a lost display does.
bool PumpForEndingEvent();

// Queues a message ahead of the window system's events (Application::Exit posts
// its close this way; tests post activation and keys).
void PostWindowMessage(const WindowMessage& message);

// The back buffer as RGBA rows, top down (empty without a context).
struct BackBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
BackBuffer ReadBackBuffer();
// The back buffer as it was at the last Luna3D::Present, read just before the
// swap, while capture is on.
void SetPresentCapture(bool on);
const BackBuffer& LastPresentedFrame();
uint64_t PresentCount();

}  // namespace kit
