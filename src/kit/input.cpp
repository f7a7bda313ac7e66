// LunaInput on SDL: a keyboard snapshot per frame answered in DirectInput key
// codes, pads through the SDL joystick API in DirectInput's layout, and the
// buffered key-down queue.
#include <cstring>
#include <deque>
#include <mutex>

#include "kit/input_inject.h"
#include "kit/input_internal.h"
#include "kit/luna.h"

namespace kit {
namespace {

// One row of the key table. dik is the DirectInput code, 1 to 237, and never 0, since 0 marks an
// unmapped key in both lookup arrays.
struct KeyPair {
  SDL_Scancode scancode;
  uint8_t dik;
};

// Every DirectInput key that a standard keyboard can produce, from its SDL
// scancode. Where SDL has two scancodes for one key both are listed.
const KeyPair kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},             {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},             {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},             {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},            {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},          {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},            {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},            {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},            {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},        {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},            {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},            {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},        {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},            {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},            {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},            {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},        {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},        {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},  {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},        {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},           {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},           {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},           {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},           {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},           {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},         {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},         {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},         {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},         {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},          {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},         {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},         {SDL_SCANCODE_INTERNATIONAL2, 112},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},                                   // ro
    {SDL_SCANCODE_INTERNATIONAL4, 121},                                   // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 123},                                   // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 125},                                   // yen
    {SDL_SCANCODE_KP_EQUALS, 141},   {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_STOP, 149},        {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_AUDIOMUTE, 160},   {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},  {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},   {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179},    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},       {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},          {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},        {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},         {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},      {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},        {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},       {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},   {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},  {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},  {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},    {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

// One queued keyboard transition. Releases are queued too, and GetBufferedKey consumes them just
// like presses.
struct KeyEvent {
  uint8_t dik;
  bool down;
};

// When the queue already holds 256 events, the next push pops the front, so the newest 256
// survive.
constexpr size_t kBufferedKeys = 256;  // older events are dropped past this
// Pad numbers 0 to 15 index both the opened SDL handles and the injected states. Devices found
// once all 16 slots are taken stay unopened.
constexpr uint32_t kMaxPads = 16;

// All input state, in one instance for the process: the lookup tables, the frame's key snapshot,
// the injected test state, the buffered queue and the open pads. Only the queue is guarded by the
// mutex.
struct InputState {
  // Both lookups hold 0 for no mapping. A key's code indexes keys, injected and dikToScan.
  uint8_t scanToDik[SDL_NUM_SCANCODES] = {};
  int dikToScan[256] = {};
  // Snapshot that UpdateKeyboardMouse writes and IsKeyDown reads, 1 while down. It changes only
  // when UpdateKeyboardMouse runs.
  uint8_t keys[256] = {};
  // When set, UpdateKeyboardMouse copies injected into keys instead of reading SDL.
  bool injectKeys = false;
  uint8_t injected[256] = {};
  std::mutex queueLock;  // the event watch may run on another thread
  std::deque<KeyEvent> queue;
  bool watching = false;
  // A pad's number is its slot. A slot keeps its handle until the device detaches, and the next
  // refresh reuses freed slots.
  SDL_Joystick* pads[kMaxPads] = {};
  // When set, the pad count and pad data come from injectedPresent and injectedPads, and every
  // real pad is hidden.
  bool injectPads = false;
  bool injectedPresent[kMaxPads] = {};
  LunaJoyState injectedPads[kMaxPads];
  // Set once the joystick subsystem has started. It guards opening pads, attaching the virtual pad
  // and the per-frame joystick update.
  bool sdlStarted = false;
  InputState() {
    // The first table entry wins in each direction. AUDIOMUTE and MUTE both map to 160, while 160
    // maps back only to AUDIOMUTE, because it is listed first.
    for (const KeyPair& p : kKeyTable) {
      if (!scanToDik[p.scancode]) scanToDik[p.scancode] = p.dik;
      if (!dikToScan[p.dik]) dikToScan[p.dik] = p.scancode;
    }
  }
};

// A function-local static is built on first use, so the tables are filled before any lookup,
// including one from the event watch.
InputState& State() {
  static InputState s;
  return s;
}

// Code 0 is what an unmapped scancode translates to, so such keys never enter the queue. Codes
// above 255 can only come from injection.
void PushKeyEvent(uint32_t dik, bool down, bool repeat) {
  // Auto-repeat is not a new press.
  if (repeat || dik == 0 || dik > 255) return;
  InputState& s = State();
  // The lock is needed because KeyWatch pushes from whatever thread posts SDL events, while the
  // game pops on its own thread.
  std::lock_guard<std::mutex> lock(s.queueLock);
  if (s.queue.size() >= kBufferedKeys) s.queue.pop_front();
  s.queue.push_back(KeyEvent{(uint8_t)dik, down});
}

// Event watch: it sees each key event as SDL queues it, so a press and release that fall between
// two snapshots still reach the buffer in order.
int KeyWatch(void*, SDL_Event* ev) {
  if (ev->type == SDL_KEYDOWN || ev->type == SDL_KEYUP) {
    PushKeyEvent(DikFromScancode(ev->key.keysym.scancode), ev->type == SDL_KEYDOWN,
                 ev->key.repeat != 0);
  }
  return 1;
}

}  // namespace

// Range check before indexing: a negative or too-large scancode gives 0 instead of reading outside
// the table.
uint32_t DikFromScancode(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return State().scanToDik[scancode];
}

uint32_t DikForScancode(int sdlScancode) { return DikFromScancode((SDL_Scancode)sdlScancode); }

// Codes 256 and above give 0, as do codes that no key maps to.
int ScancodeForDik(uint32_t dikCode) { return dikCode < 256 ? State().dikToScan[dikCode] : 0; }

// First closes handles whose device went away, which frees their slots. Then it opens each device
// whose instance id no slot holds yet, into the lowest free slot. Device indices shift when
// devices leave, so the instance id is what identifies a pad that is already open.
void RefreshJoysticks() {
  InputState& s = State();
  if (!s.sdlStarted) return;
  for (uint32_t i = 0; i < kMaxPads; ++i) {
    if (s.pads[i] && !SDL_JoystickGetAttached(s.pads[i])) {
      SDL_JoystickClose(s.pads[i]);
      s.pads[i] = nullptr;
    }
  }
  int count = SDL_NumJoysticks();
  for (int d = 0; d < count; ++d) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(d);
    bool open = false;
    for (uint32_t i = 0; i < kMaxPads; ++i) {
      if (s.pads[i] && SDL_JoystickInstanceID(s.pads[i]) == id) open = true;
    }
    if (open) continue;
    for (uint32_t i = 0; i < kMaxPads; ++i) {
      if (!s.pads[i]) {
        s.pads[i] = SDL_JoystickOpen(d);
        break;
      }
    }
  }
}

// Multiplies before dividing; 32767 times 65535 still fits in 32 bits. Worked: raw 32767 gives
// 65535, and raw -32768 gives -65537, which is clamped to -65535. Raw 1637 gives 3274, inside the
// dead zone, so it reads 0. Raw 1638 gives 3276 and is kept, so the output jumps from 0 straight
// to 3276.
int32_t ScaleJoystickAxis(int16_t raw) {
  int32_t v = (int32_t)raw * 65535 / 32767;
  if (v > 65535) v = 65535;
  if (v < -65535) v = -65535;
  if (v >= -3275 && v <= 3275) v = 0;
  return v;
}

// Maps the SDL hat bit mask to DirectInput point-of-view degrees, clockwise from up in 45-degree
// steps. Any other mask gives -1.
int32_t HatToDegrees(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 45;
    case SDL_HAT_RIGHT:
      return 90;
    case SDL_HAT_RIGHTDOWN:
      return 135;
    case SDL_HAT_DOWN:
      return 180;
    case SDL_HAT_LEFTDOWN:
      return 225;
    case SDL_HAT_LEFT:
      return 270;
    case SDL_HAT_LEFTUP:
      return 315;
    default:
      return -1;  // centred, or opposite directions at once
  }
}

// Any call turns injection on, even with a code of 256 or more, whose key change is ignored.
void SetInjectedKey(uint32_t dikCode, bool down) {
  InputState& s = State();
  s.injectKeys = true;
  if (dikCode < 256) s.injected[dikCode] = down ? 1 : 0;
}

void ClearInjectedKeys() {
  InputState& s = State();
  s.injectKeys = true;
  std::memset(s.injected, 0, sizeof s.injected);
}

void StopInjectingKeys() {
  InputState& s = State();
  s.injectKeys = false;
  std::memset(s.injected, 0, sizeof s.injected);
}

void InjectKeyEvent(uint32_t dikCode, bool down, bool repeat) { PushKeyEvent(dikCode, down, repeat); }

// An out-of-range pad number changes nothing, not even the injection switch. Once injection is on,
// pads never given a state read as absent.
void SetInjectedJoystick(uint32_t pad, const LunaJoyState* state) {
  InputState& s = State();
  if (pad >= kMaxPads) return;
  s.injectPads = true;
  s.injectedPresent[pad] = state != nullptr;
  if (state) s.injectedPads[pad] = *state;
}

namespace {
// SDL device index of the attached virtual pad, or -1 when there is none. Its opened handle is
// found through its instance id.
int g_virtualPad = -1;
// Returns null when no virtual pad is attached, or when it was never opened, for example because
// all 16 slots were full. The Set calls then do nothing.
SDL_Joystick* VirtualPadHandle() {
  InputState& s = State();
  if (g_virtualPad < 0) return nullptr;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(g_virtualPad);
  for (SDL_Joystick* j : s.pads) {
    if (j && SDL_JoystickInstanceID(j) == id) return j;
  }
  return nullptr;
}
}  // namespace

// Refreshing opens the new device into a slot, so the Set calls find a handle. Returns false when
// SDL refused to attach it or no slot took it.
bool AttachVirtualPad(int axes, int buttons, int hats) {
  if (!State().sdlStarted) return false;
  g_virtualPad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
  if (g_virtualPad < 0) return false;
  RefreshJoysticks();
  return VirtualPadHandle() != nullptr;
}

void SetVirtualPadAxis(int axis, int16_t value) {
  if (SDL_Joystick* j = VirtualPadHandle()) SDL_JoystickSetVirtualAxis(j, axis, value);
}

void SetVirtualPadHat(int hat, uint8_t bits) {
  if (SDL_Joystick* j = VirtualPadHandle()) SDL_JoystickSetVirtualHat(j, hat, bits);
}

void SetVirtualPadButton(int button, bool down) {
  if (SDL_Joystick* j = VirtualPadHandle()) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

// Refreshing after the detach closes the handle that is no longer attached and frees its slot.
void DetachVirtualPad() {
  if (g_virtualPad < 0) return;
  SDL_JoystickDetachVirtual(g_virtualPad);
  g_virtualPad = -1;
  RefreshJoysticks();
}

// Stored injected states stay in place but are hidden, since every pad is marked absent and the
// real pads show again.
void StopInjectingJoysticks() {
  InputState& s = State();
  s.injectPads = false;
  for (bool& p : s.injectedPresent) p = false;
}

}  // namespace kit

using kit::State;

// Key events need the video subsystem, so the watch is added only once video is up; calling
// Initialize again after video starts adds it then. Both steps are guarded, so repeated calls add
// nothing twice. Returns true even when the joystick subsystem fails to start.
bool LunaInput::Initialize() {
  kit::InputState& s = State();
  if (SDL_WasInit(SDL_INIT_VIDEO) && !s.watching) {
    SDL_AddEventWatch(kit::KeyWatch, nullptr);
    s.watching = true;
  }
  if (!s.sdlStarted && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    s.sdlStarted = true;
    kit::RefreshJoysticks();
  }
  // A missing pad system leaves the keyboard working.
  return true;
}

// Pads are closed before the joystick subsystem quits, while their handles are still valid. The
// injection switches are left as they are.
void LunaInput::Finalize() {
  kit::InputState& s = State();
  if (s.watching) {
    SDL_DelEventWatch(kit::KeyWatch, nullptr);
    s.watching = false;
  }
  if (s.sdlStarted) {
    for (SDL_Joystick*& p : s.pads) {
      if (p) SDL_JoystickClose(p);
      p = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s.sdlStarted = false;
  }
  std::lock_guard<std::mutex> lock(s.queueLock);
  s.queue.clear();
}

// Injection wins and skips SDL entirely, including event pumping. Otherwise keys is cleared first,
// so released and unmapped keys read up. SDL_PumpEvents then brings SDL's keyboard state up to
// date and also runs KeyWatch for newly arrived events.
void LunaInput::UpdateKeyboardMouse() {
  kit::InputState& s = State();
  if (s.injectKeys) {
    std::memcpy(s.keys, s.injected, sizeof s.keys);
    return;
  }
  std::memset(s.keys, 0, sizeof s.keys);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  // Bounded by both the count SDL reports and the table size, whichever is smaller.
  for (int i = 0; i < count && i < SDL_NUM_SCANCODES; ++i) {
    if (state[i] && s.scanToDik[i]) s.keys[s.scanToDik[i]] = 1;
  }
}

// Refreshes the state of pads that are already open. This call opens no new pads.
void LunaInput::UpdateJoysticks() {
  if (State().sdlStarted) SDL_JoystickUpdate();
}

bool LunaInput::IsKeyDown(uint32_t dikCode) { return dikCode < 256 && State().keys[dikCode] != 0; }

// Counts present pads, not the highest pad number. With pads in slots 0 and 2 it returns 2, and
// GetJoystickData(1) fails.
uint32_t LunaInput::GetJoystickCount() {
  kit::InputState& s = State();
  uint32_t n = 0;
  for (uint32_t i = 0; i < kit::kMaxPads; ++i) {
    if (s.injectPads ? s.injectedPresent[i] : s.pads[i] != nullptr) ++n;
  }
  return n;
}

// Axes fill Px, Py, Pz, Rx, Ry, Rz and the two sliders in SDL's order. Axes past 8, hats past 4
// and buttons past 32 are ignored, and anything the pad lacks keeps its default. Example: a pad
// with two axes and one hat sets Px, Py and Pov[0]; the other axes read 0 and Pov[1] to Pov[3]
// read -1.
bool LunaInput::GetJoystickData(uint32_t pad, LunaJoyState* out) {
  kit::InputState& s = State();
  if (!out || pad >= kit::kMaxPads) return false;
  if (s.injectPads) {
    if (!s.injectedPresent[pad]) return false;
    *out = s.injectedPads[pad];
    return true;
  }
  SDL_Joystick* j = s.pads[pad];
  if (!j) return false;
  LunaJoyState st;
  int axes = SDL_JoystickNumAxes(j);
  int32_t* slots[8] = {&st.Px, &st.Py, &st.Pz, &st.Rx, &st.Ry, &st.Rz, &st.Slider[0], &st.Slider[1]};
  for (int a = 0; a < axes && a < 8; ++a) *slots[a] = kit::ScaleJoystickAxis(SDL_JoystickGetAxis(j, a));
  int hats = SDL_JoystickNumHats(j);
  for (int h = 0; h < hats && h < 4; ++h) st.Pov[h] = kit::HatToDegrees(SDL_JoystickGetHat(j, h));
  int buttons = SDL_JoystickNumButtons(j);
  for (int b = 0; b < buttons && b < 32; ++b) st.Button[b] = SDL_JoystickGetButton(j, b) ? 1 : 0;
  *out = st;
  return true;
}

// The code is zeroed first, so every false return leaves 0. A null pointer is allowed, and the
// event is still consumed.
bool LunaInput::GetBufferedKey(uint32_t* dikCode) {
  kit::InputState& s = State();
  std::lock_guard<std::mutex> lock(s.queueLock);
  if (dikCode) *dikCode = 0;
  if (s.queue.empty()) return false;
  kit::KeyEvent ev = s.queue.front();
  s.queue.pop_front();
  if (!ev.down) return false;
  if (dikCode) *dikCode = ev.dik;
  return true;
}

void LunaInput::FlushBufferedKeys() {
  kit::InputState& s = State();
  std::lock_guard<std::mutex> lock(s.queueLock);
  s.queue.clear();
}

void LunaInput::AddWheelDelta(int32_t) {}
void LunaInput::SetLeftDoubleClick() {}
void LunaInput::SetRightDoubleClick() {}
void LunaInput::SetMiddleDoubleClick() {}
