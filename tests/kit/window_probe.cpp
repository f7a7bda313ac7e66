// A small program for the real-window check under Xvfb: the application
// frame with a minimal game that clears and presents until the window closes,
// then says that its shut-down ran.
#include <cstdio>

#include "frame/application.h"
#include "kit/luna.h"

namespace {

bool ProbeInit() {
  Application::SetApplicationName("Window probe ウィンドウ");
  Application::SetScreenInfo(1280, 720, true);
  Application::SetFrameRate(60);
  Application::SetUseOption(3);
  return true;
}

void ProbeMain(int, char**) {
  if (!Application::StartGraphics()) return;
  long frames = 0;
  while (Application::WaitForMessages(false)) {
    Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr);
    Luna3D::Present(nullptr);
    if (++frames == 1) std::printf("first frame\n");
    // Buffered key-downs, one line each (auto-repeats must not appear).
    uint32_t code = 0;
    for (int i = 0; i < 64; ++i) {
      bool down = LunaInput::GetBufferedKey(&code);
      if (down) std::printf("key down %u\n", code);
      else if (code == 0 && !down) {
        // An empty buffer and a key-up both read as false; stop at the first.
        break;
      }
    }
    static bool zWasDown = false;
    bool zDown = LunaInput::IsKeyDown(44);
    if (zDown != zWasDown) std::printf("Z %s\n", zDown ? "held" : "released");
    zWasDown = zDown;
    std::fflush(stdout);
  }
  std::printf("shut down after %ld frames\n", frames);
}

}  // namespace

int main(int argc, char** argv) {
  Application::SetGameCallbacks(ProbeInit, ProbeMain, nullptr);
  return Application::Run(nullptr, argc, argv);
}
