// The 3D device on SDL2 + OpenGL 2.1: the window, the context, the render
// states of the sprite pipeline, clearing, scenes and presenting; plus the
// depth-stencil surface and camera records the game keeps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "kit/ending.h"
#include "kit/file_source.h"
#include "kit/gl_internal.h"
#include "kit/image.h"
#include "kit/input_internal.h"
#include "kit/luna.h"
#include "kit/picture_ahead.h"
#include "kit/recorder.h"
#include "kit/win32.h"
#include "kit/terminal.h"
#include "kit/window.h"

namespace kit {
namespace {

// The one device state: window, context, GL functions and render flags. Device() hands it out to
// the rest of the kit.
DeviceState g_device;
bool g_videoStarted = false;
bool g_fullScreen = false;
// Messages posted by PostWindowMessage or TakeInputFocus. PeekWindowMessage returns them before
// any SDL event, and DestroyMainWindow drops them.
std::deque<WindowMessage> g_testMessages;
// While set, Present copies each frame into g_lastFrame before swapping. g_presents counts every
// Present call, with or without a context.
bool g_capture = false;
BackBuffer g_lastFrame;
uint64_t g_presents = 0;

// A null title gives an empty string instead of a crash in strlen.
std::string Cp932ToUtf8(const char* text) {
  return text ? kit::Cp932ToUtf8(text, std::strlen(text)) : std::string();
}

bool DriverIsHeadless(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Maps pixel coordinates to clip space with y flipped. With uHalfSize (640, 360), x 0 goes to -1
// and x 1280 to +1, and y 0 goes to +1, the top. A z of 0 to 65535 spans depth -1 to +1.
const char* kVertexShader =
    "#version 120\n"
    "attribute vec3 aPos;\n"
    "attribute vec4 aCol;\n"
    "attribute vec2 aUV;\n"
    "uniform vec2 uHalfSize;\n"
    "varying vec4 vCol;\n"
    "varying vec2 vUV;\n"
    "void main() {\n"
    "  gl_Position = vec4(aPos.x / uHalfSize.x - 1.0, 1.0 - aPos.y / uHalfSize.y,\n"
    "                     aPos.z / 65535.0 * 2.0 - 1.0, 1.0);\n"
    "  vCol = aCol;\n"
    "  vUV = aUV;\n"
    "}\n";

// The alpha test passes texels whose alpha is greater than 0; the others write
// neither colour nor depth.
const char* kFragmentShader =
    "#version 120\n"
    "uniform sampler2D uTex;\n"
    "uniform int uAlphaTest;\n"
    "varying vec4 vCol;\n"
    "varying vec2 vUV;\n"
    "void main() {\n"
    "  vec4 c = texture2D(uTex, vUV) * vCol;\n"
    "  if (uAlphaTest != 0 && c.a <= 0.0) discard;\n"
    "  gl_FragColor = c;\n"
    "}\n";

// Returns 0 after printing the log, which is cut to 1023 characters. A non-zero result is a
// compiled shader the caller must delete.
GLuint Compile(GlFunctions& gl, GLenum type, const char* source) {
  GLuint s = gl.CreateShader(type);
  gl.ShaderSource(s, 1, &source, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "kit: shader compile failed: %s\n", log);
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

// Looks up every function listed in KIT_GL_FUNCS. It goes on after a miss so that each missing
// name is printed, and returns false if any was missing.
bool LoadGl(GlFunctions& gl) {
  bool ok = true;
#define KIT_GL_LOAD(ret, name, args)                                                \
  gl.name = reinterpret_cast<ret(APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!gl.name) {                                                                   \
    std::fprintf(stderr, "kit: missing GL function gl%s\n", #name);                 \
    ok = false;                                                                     \
  }
  KIT_GL_FUNCS(KIT_GL_LOAD)
#undef KIT_GL_LOAD
  return ok;
}

// The attribute locations are bound before linking, so aPos, aCol and aUV always sit at 0, 1 and
// 2. On a false result CreateDevice calls DestroyContext, which deletes the program and buffers
// made so far.
bool SetUpPipeline() {
  DeviceState& d = g_device;
  GlFunctions& gl = d.gl;
  GLuint vs = Compile(gl, GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  d.program = gl.CreateProgram();
  gl.AttachShader(d.program, vs);
  gl.AttachShader(d.program, fs);
  gl.BindAttribLocation(d.program, 0, "aPos");
  gl.BindAttribLocation(d.program, 1, "aCol");
  gl.BindAttribLocation(d.program, 2, "aUV");
  gl.LinkProgram(d.program);
  // A linked program keeps its shaders' code, so the shader objects are no longer needed.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(d.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::fprintf(stderr, "kit: shader link failed\n");
    return false;
  }
  d.uAlphaTest = gl.GetUniformLocation(d.program, "uAlphaTest");
  d.uHalfSize = gl.GetUniformLocation(d.program, "uHalfSize");
  d.uTex = gl.GetUniformLocation(d.program, "uTex");
  gl.GenBuffers(1, &d.vbo);
  // A 1x1 opaque white texture: sampling it multiplies vCol by one, so the fragment gets the plain
  // vertex colour.
  const uint8_t white[4] = {255, 255, 255, 255};
  gl.GenTextures(1, &d.whiteTexture);
  gl.BindTexture(GL_TEXTURE_2D, d.whiteTexture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &d.maxTextureSize);
  gl.Disable(GL_CULL_FACE);
  // LEQUAL lets a quad at the same depth as an earlier one still draw over it.
  gl.DepthFunc(GL_LEQUAL);
  return true;
}

// The generation is bumped here and in CreateDevice, so a value saved under an older context no
// longer matches. The function pointers are cleared because they belong to the deleted context.
void DestroyContext() {
  DeviceState& d = g_device;
  if (!d.context) return;
  if (d.program) d.gl.DeleteProgram(d.program);
  if (d.vbo) d.gl.DeleteBuffers(1, &d.vbo);
  if (d.whiteTexture) d.gl.DeleteTextures(1, &d.whiteTexture);
  d.program = d.vbo = d.whiteTexture = 0;
  SDL_GL_DeleteContext(d.context);
  d.context = nullptr;
  d.gl = GlFunctions();
  ++d.generation;
}

// Reads into the buffer's own memory, which it keeps when the size stays the
// same: a capturing run reads every presented frame.
void ReadPixelsInto(BackBuffer& out) {
  DeviceState& d = g_device;
  int w = 0, h = 0;
  if (d.context) SDL_GL_GetDrawableSize(d.window, &w, &h);
  if (w <= 0 || h <= 0) {
    out = BackBuffer();
    return;
  }
  // Four bytes per pixel. A pack alignment of 1 keeps rows tightly packed for any width.
  const size_t row = (size_t)w * 4;
  out.width = w;
  out.height = h;
  out.rgba.resize(row * h);
  d.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  d.gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL's rows run bottom to top.
  std::vector<uint8_t> swap(row);
  // Swaps row y with row h-1-y. With h = 720, row 0 trades with row 719; with an odd height the
  // middle row stays put.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* top = out.rgba.data() + (size_t)y * row;
    uint8_t* bottom = out.rgba.data() + (size_t)(h - 1 - y) * row;
    std::memcpy(swap.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, swap.data(), row);
  }
}

// Gives Windows virtual-key codes: F3 gives 0x72, a gives 'A' (0x41) and the digit keys keep their
// own codes. Keys not listed give 0.
uint32_t WindowsKeyCode(SDL_Keycode key) {
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return KIT_VK_RETURN;
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (uint32_t)(key - SDLK_F1);
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (uint32_t)(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return (uint32_t)key;
  if (key == SDLK_ESCAPE) return 0x1B;
  if (key == SDLK_SPACE) return 0x20;
  return 0;
}

}  // namespace

DeviceState& Device() { return g_device; }
bool HasContext() { return g_device.context != nullptr; }

// With a drawable of 1920x1200 and a virtual 1280x720, 1920*720 is not more than 1200*1280. So vh
// = 1920*720/1280 = 1080, and the viewport is (0, 60, 1920, 1080). The products use 64 bits so
// large sizes cannot overflow.
void ApplyViewport() {
  DeviceState& d = g_device;
  if (!d.context) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(d.window, &w, &h);
  // Keep the virtual screen's aspect: the picture is letterboxed when the
  // drawable has another shape (full screen on a display of another size).
  int vw = w, vh = h;
  if ((int64_t)w * d.virtualHeight > (int64_t)h * d.virtualWidth) {
    vw = (int)((int64_t)h * d.virtualWidth / d.virtualHeight);
  } else {
    vh = (int)((int64_t)w * d.virtualHeight / d.virtualWidth);
  }
  d.gl.Viewport((w - vw) / 2, (h - vh) / 2, vw, vh);
}

// Calling it again after a success returns true at once. After a failure g_videoStarted stays
// false, so a later call tries again.
bool StartVideo() {
  if (g_videoStarted) return true;
  int started;
  PrepareForEnding();  // a display lost while it is being opened
  {
    // Without a session bus SDL's D-Bus client forks to launch one.
    kit::DecodingHeldOff forking;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (started != 0) {
    std::fprintf(stderr, "kit: video start failed: %s\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  // Without a display SDL falls back to a driver that shows nothing; the game
  // must not run on invisibly then. Only an explicit request allows it.
  if (!driver || (DriverIsHeadless(driver) && !(wanted && std::strcmp(wanted, driver) == 0))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // Now that the display is open: its sockets and their watch, and the I/O
  // error handler again in case the video layer put its own in place.
  WatchOpenedDisplay();
  // Motion and text events are never read: keep them out of the queue.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
  SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
  SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
  SDL_EventState(SDL_JOYAXISMOTION, SDL_IGNORE);
  SDL_EventState(SDL_JOYBALLMOTION, SDL_IGNORE);
  SDL_EventState(SDL_JOYHATMOTION, SDL_IGNORE);
  SDL_EventState(SDL_JOYBUTTONDOWN, SDL_IGNORE);
  SDL_EventState(SDL_JOYBUTTONUP, SDL_IGNORE);
  SDL_EventState(SDL_SENSORUPDATE, SDL_IGNORE);
  g_videoStarted = true;
  return true;
}

// The display is forgotten and the window with its context destroyed before the subsystem that
// owns them is shut down.
void StopVideo() {
  if (!g_videoStarted) return;
  ForgetDisplay();
  DestroyMainWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_videoStarted = false;
}

const char* VideoDriverName() { return g_videoStarted ? SDL_GetCurrentVideoDriver() : nullptr; }

// Returns false before StartVideo, and true without changes when a window already exists. The GL
// context is made later by CreateDevice.
bool CreateMainWindow(const char* titleCp932, int width, int height, bool windowed,
                      const std::string& iconPath) {
  DeviceState& d = g_device;
  if (!g_videoStarted) return false;
  if (d.window) return true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  std::string title = Cp932ToUtf8(titleCp932);
  d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!d.window) {
    std::fprintf(stderr, "kit: window creation failed: %s\n", SDL_GetError());
    return false;
  }
  // The virtual size is the size asked for here; ApplyViewport keeps its aspect.
  d.virtualWidth = width;
  d.virtualHeight = height;
  if (!iconPath.empty()) {
    std::vector<uint8_t> bytes;
    Image icon;
    std::string error;
    if (LoadPlainFile(iconPath, kMaxPictureFileBytes, bytes) &&
        DecodeImage(bytes.data(), bytes.size(), icon, error)) {
      // The surface wraps the icon's pixels without copying, so it is freed while icon is still
      // alive.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), (int)icon.width,
                                                          (int)icon.height, 32,
                                                          (int)icon.width * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
      if (s) {
        SDL_SetWindowIcon(d.window, s);
        SDL_FreeSurface(s);
      }
    }
  }
  SDL_DisableScreenSaver();
  // Reset first, so SetFullScreen starts from the windowed state of a new window.
  g_fullScreen = false;
  if (!windowed) SetFullScreen(true, width, height);
  SDL_ShowWindow(d.window);
  return true;
}

void DestroyMainWindow() {
  DeviceState& d = g_device;
  // The context is destroyed before the window it was made on.
  DestroyContext();
  if (d.window) SDL_DestroyWindow(d.window);
  d.window = nullptr;
  g_fullScreen = false;
  // Messages posted to the window go with it.
  g_testMessages.clear();
}

bool HasMainWindow() { return g_device.window != nullptr; }

void TakeInputFocus() {
  if (!g_device.window) return;
  SDL_RaiseWindow(g_device.window);
  SDL_SetWindowInputFocus(g_device.window);
  // A driver without a window system never reports focus: the window counts
  // as active from the start there.
  if (DriverIsHeadless(SDL_GetCurrentVideoDriver())) {
    WindowMessage m;
    m.message = KIT_WM_ACTIVATEAPP;
    m.wParam = 1;
    g_testMessages.push_back(m);
  }
}

// A negative display index falls back to display 0. g_fullScreen becomes true even when only the
// desktop-sized fallback worked, and ApplyViewport then letterboxes.
void SetFullScreen(bool fullScreen, int width, int height) {
  SDL_Window* w = g_device.window;
  if (!w) return;
  if (fullScreen) {
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr};
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(w);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode)) {
      SDL_SetWindowDisplayMode(w, &mode);
    }
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
      // No mode switch possible: cover the desktop and letterbox instead.
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  g_fullScreen = fullScreen;
  ApplyViewport();
}

bool IsFullScreen() { return g_fullScreen; }

void SetWindowTitle(const char* titleCp932) {
  if (g_device.window) SDL_SetWindowTitle(g_device.window, Cp932ToUtf8(titleCp932).c_str());
}

std::string GetWindowTitleUtf8() {
  return g_device.window ? SDL_GetWindowTitle(g_device.window) : std::string();
}

void PostWindowMessage(const WindowMessage& message) { g_testMessages.push_back(message); }

static void TranslateEvent(const SDL_Event& ev, WindowMessage* out);

// out is cleared first, so fields a message does not set read as zero. Returns at most one message
// per call.
bool PeekWindowMessage(WindowMessage* out) {
  *out = WindowMessage();
  if (!g_testMessages.empty()) {
    *out = g_testMessages.front();
    g_testMessages.pop_front();
    return true;
  }
  if (!g_videoStarted) return false;
  // Events the frame has no message for (mouse motion, pad motion, ...) are
  // passed over, so they never hold back the one message of a frame.
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    TranslateEvent(ev, out);
    if (out->message != 0) return true;
  }
  return false;
}

// The events that TranslateEvent makes into a close or Alt+F4.
static bool EndsTheGame(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      return ev.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
      return ev.key.keysym.sym == SDLK_F4 && (ev.key.keysym.mod & KMOD_ALT) != 0;
    default:
      return false;
  }
}

// Looks at the queue without taking anything, so PeekWindowMessage still gets these events later.
// Returns false while the events subsystem is not started.
bool PumpForEndingEvent() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SDL_PumpEvents();
  for (const auto& types : {std::make_pair(SDL_QUIT, SDL_QUIT),
                            std::make_pair(SDL_WINDOWEVENT, SDL_WINDOWEVENT),
                            std::make_pair(SDL_KEYDOWN, SDL_KEYDOWN)}) {
    // Looked at without being taken: first how many, then all of them.
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, types.first, types.second);
    if (count <= 0) continue;
    std::vector<SDL_Event> events((size_t)count);
    // Fewer events than counted may be read; only those read are checked.
    const int read = SDL_PeepEvents(events.data(), count, SDL_PEEKEVENT, types.first, types.second);
    for (int i = 0; i < read; ++i) {
      if (EndsTheGame(events[(size_t)i])) return true;
    }
  }
  return false;
}

// An event not handled here leaves message at 0, and PeekWindowMessage moves on to the next one.
static void TranslateEvent(const SDL_Event& ev, WindowMessage* out) {
  switch (ev.type) {
    case SDL_QUIT:
      out->message = KIT_WM_CLOSE;
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->message = KIT_WM_CLOSE;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->message = KIT_WM_ACTIVATEAPP;
          out->wParam = 1;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->message = KIT_WM_ACTIVATEAPP;
          out->wParam = 0;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A size change only moves the viewport and makes no message.
          ApplyViewport();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
      bool down = ev.type == SDL_KEYDOWN;
      // With Alt held the SYS variants are used, so Alt+F4 arrives as a system key-down with
      // wParam 0x73.
      out->message = alt ? (down ? KIT_WM_SYSKEYDOWN : KIT_WM_SYSKEYUP)
                         : (down ? KIT_WM_KEYDOWN : KIT_WM_KEYUP);
      out->wParam = WindowsKeyCode(ev.key.keysym.sym);
      // The DirectInput code goes in bits 16 and up of lParam.
      out->lParam = (intptr_t)(DikFromScancode(ev.key.keysym.scancode) << 16);
      out->repeat = ev.key.repeat != 0;
      break;
    }
    case SDL_MOUSEWHEEL:
      out->message = KIT_WM_MOUSEWHEEL;
      // One notch is 120 in the high word. y = -1 gives -120, stored as 0xFF88 shifted left by 16.
      out->wParam = (uintptr_t)(uint16_t)(int16_t)(ev.wheel.y * 120) << 16;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Only double clicks make messages; single clicks are passed over.
      if (ev.button.clicks == 2) {
        if (ev.button.button == SDL_BUTTON_LEFT) out->message = KIT_WM_LBUTTONDBLCLK;
        else if (ev.button.button == SDL_BUTTON_RIGHT) out->message = KIT_WM_RBUTTONDBLCLK;
        else if (ev.button.button == SDL_BUTTON_MIDDLE) out->message = KIT_WM_MBUTTONDBLCLK;
      }
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      // A pad plugged in or removed refreshes the pad list without a message.
      RefreshJoysticks();
      break;
    default:
      break;
  }
}

BackBuffer ReadBackBuffer() {
  BackBuffer b;
  ReadPixelsInto(b);
  return b;
}

void SetPresentCapture(bool on) { g_capture = on; }
const BackBuffer& LastPresentedFrame() { return g_lastFrame; }
uint64_t PresentCount() { return g_presents; }

}  // namespace kit

using kit::Device;

bool Luna3D::Initialize() { return kit::StartVideo(); }

void Luna3D::Finalize() { kit::StopVideo(); }

// Needs a window, and returns true at once when a context exists. Any failure after the context
// was made deletes it again.
bool Luna3D::CreateDevice() {
  kit::DeviceState& d = Device();
  if (d.context) return true;
  if (!d.window) return false;
  d.context = SDL_GL_CreateContext(d.window);
  if (!d.context) {
    std::fprintf(stderr, "kit: GL context creation failed: %s\n", SDL_GetError());
    return false;
  }
  ++d.generation;
  SDL_GL_MakeCurrent(d.window, d.context);
  SDL_GL_SetSwapInterval(0);  // frames are paced by the application's own timer
  if (!kit::LoadGl(d.gl) || !kit::SetUpPipeline()) {
    kit::DestroyContext();
    return false;
  }
  kit::ApplyViewport();
  return true;
}

// Only recorded, and the viewport is applied again.
bool Luna3D::ResetDevice() {
  kit::RecordCall("Luna3D::ResetDevice", nullptr);
  kit::ApplyViewport();
  return true;
}

void Luna3D::SetBlendMode(uint32_t mode) {
  Device().blendMode = mode;
  kit::RecordCall("Luna3D::SetBlendMode", nullptr, {(int64_t)mode});
}

bool Luna3D::BeginScene() {
  // Scenes nest by count. EndScene never takes the count below zero.
  ++Device().sceneDepth;
  kit::RecordCall("Luna3D::BeginScene", nullptr);
  return true;
}

void Luna3D::EndScene() {
  if (Device().sceneDepth > 0) --Device().sceneDepth;
  kit::RecordCall("Luna3D::EndScene", nullptr);
}

void Luna3D::EnableAlphaTest(bool on) { Device().alphaTest = on; }
void Luna3D::EnableFilter(bool on) { Device().filter = on; }
void Luna3D::EnableZBuffer(bool on) { Device().zEnable = on; }

// State numbers other than these three are ignored.
void Luna3D::SetRenderState(uint32_t state, uint32_t value) {
  kit::DeviceState& d = Device();
  switch (state) {
    case LUNA_RS_ZENABLE:
      d.zEnable = value != 0;
      break;
    case LUNA_RS_ZWRITEENABLE:
      d.zWrite = value != 0;
      break;
    case LUNA_RS_CULLMODE:
      // Kept only: the 2D quads are drawn from both sides.
      d.cullMode = value;
      break;
    default:
      break;
  }
}

void Luna3D::Clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil,
                   const LunaRect* rect) {
  // Recorded even without a context, so a run without GL still logs its clears.
  kit::RecordCall("Luna3D::Clear", nullptr, {(int64_t)flags, (int64_t)color});
  kit::DeviceState& d = Device();
  if (!d.context) return;
  auto& gl = d.gl;
  GLbitfield bits = 0;
  if (flags & LUNA_CLEAR_TARGET) {
    // The colour is read as ARGB: 0x80FF0000 gives red 1.0 and alpha 128/255.
    gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                  (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    // The colour and depth masks are forced on, so an earlier mask setting cannot block the clear.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & LUNA_CLEAR_ZBUFFER) {
    gl.ClearDepth(depth);
    gl.DepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (!bits) return;
  // With scissoring off, the whole drawable is cleared, letterbox bars included.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Clear(bits);
}

void Luna3D::Present(void*) {
  kit::RecordCall("Luna3D::Present", nullptr);
  kit::DeviceState& d = Device();
  // Counted before the context check, so runs without a context count frames too.
  ++kit::g_presents;
  if (!d.context) return;
  // Read before the swap, while the back buffer still holds the frame just drawn.
  if (kit::g_capture) kit::ReadPixelsInto(kit::g_lastFrame);
  SDL_GL_SwapWindow(d.window);
}

void Luna3D::SetDepthStencilSurface(LSURFACE) {}

void Luna3D::SetCamera(LCAMERA camera) { kit::RecordCall("Luna3D::SetCamera", nullptr, {camera}); }

// The depth-stencil surface: the window's own depth buffer does the work; the
// record only keeps the size the game asked for.
class CSurface {
 public:
  // A new surface starts with one reference; Release deletes it when the count reaches zero.
  uint32_t refs = 1;
  uint32_t width = 0, height = 0;
};

LSURFACE LunaSurface::CreateDepthStencil(uint32_t width, uint32_t height, uint32_t) {
  auto* s = new CSurface;
  s->width = width;
  s->height = height;
  return s;
}

// A null surface is ignored.
void LunaSurface::Release(LSURFACE surface) {
  if (surface && --surface->refs == 0) delete surface;
}

// Cameras: the 2D pipeline draws in screen pixels, so a camera only keeps the
// values it was given.
namespace {
struct CameraRecord {
  bool used = false;
  float fovY = 0, nearZ = 0, farZ = 0, aspect = 0;
  LunaVector3 eye, target;
};
// Sixteen slots; a camera handle is its slot index.
CameraRecord g_cameras[16];
}  // namespace

// Clears every slot, which also marks all of them free.
bool LunaCamera::Initialize() {
  for (auto& c : g_cameras) c = CameraRecord();
  return true;
}

// Takes the first free slot with fresh values, and gives -1 when all sixteen are used.
LCAMERA LunaCamera::Create() {
  for (int i = 0; i < 16; ++i) {
    if (!g_cameras[i].used) {
      g_cameras[i] = CameraRecord();
      g_cameras[i].used = true;
      return i;
    }
  }
  return -1;
}

void LunaCamera::Release(LCAMERA camera) {
  // Handles outside 0 to 15 are ignored. The slot keeps its values until Create reuses it.
  if (camera >= 0 && camera < 16) g_cameras[camera].used = false;
}

void LunaCamera::SetProjection(LCAMERA camera, float fovY, float nearZ, float farZ, float aspect) {
  if (camera < 0 || camera >= 16) return;
  g_cameras[camera].fovY = fovY;
  g_cameras[camera].nearZ = nearZ;
  g_cameras[camera].farZ = farZ;
  g_cameras[camera].aspect = aspect;
}

// Zeroes eye and target only; the projection values stay.
void LunaCamera::Reset(LCAMERA camera) {
  if (camera < 0 || camera >= 16) return;
  g_cameras[camera].eye = LunaVector3();
  g_cameras[camera].target = LunaVector3();
}

// The fourth argument is not used.
void LunaCamera::LookAt(LCAMERA camera, LunaVector3 eye, LunaVector3 target, const LunaVector3*) {
  if (camera < 0 || camera >= 16) return;
  g_cameras[camera].eye = eye;
  g_cameras[camera].target = target;
}

void LunaCamera::Update(LCAMERA) {}
