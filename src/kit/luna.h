// The game's platform kit: sprite batches, textures, the 3D device state, the
// camera, sound effects, input, random numbers and the sine table. The game
// calls these by the same names everywhere; only src/kit/ sees SDL and GL.
//
// Every sprite operation does nothing for a null sprite. Coordinates are pixels
// of the 1280 x 720 back buffer, origin top left, y downward. Colours are
// 0xAARRGGBB and multiply the texel. z runs from 0 (nearest) to 65535.
#pragma once

#include <cstdint>

// x, y, width, height in pixels.
struct LunaRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct LunaVector3 {
  float x = 0, y = 0, z = 0;
};

class CTexture;   // a picture uploaded as a texture (reference counted)
class CSprite2D;  // a batch of quads with a fixed vertex capacity (reference counted)
class CSurface;   // a depth-stencil surface (reference counted)

using LTEXTURE = CTexture*;
using LSPRITE = CSprite2D*;
using LSURFACE = CSurface*;
using LCAMERA = int32_t;  // -1 = no camera
using LSOUND = int32_t;   // -1 = no sound

class LunaTexture {
 public:
  // Reads the picture through the kit's file loader (the pack-file lookup once
  // the game registers it). PNG, TGA and JPEG. Padded to powers of two. A live
  // texture of the same resolved path is shared with a reference added.
  // Returns null when the picture is missing, garbled or too large.
  static LTEXTURE CreateFromFile(const char* path, uint32_t format, uint32_t colorKey);
  static void Release(LTEXTURE texture);
  static void AddRef(LTEXTURE texture);
  // Size of the picture as stored in the file, and of the padded texture.
  static uint32_t GetWidth(LTEXTURE texture);
  static uint32_t GetHeight(LTEXTURE texture);
  static uint32_t GetTextureWidth(LTEXTURE texture);
  static uint32_t GetTextureHeight(LTEXTURE texture);
};

class LunaSprite {
 public:
  // vertexCount: fixed capacity, six vertices per quad.
  static LSPRITE Create(uint32_t vertexCount, uint32_t uvCount, bool sort);
  static void AttachTexture(LSPRITE sprite, uint32_t stage, LTEXTURE texture);
  static void Release(LSPRITE sprite);
  static void AddRef(LSPRITE sprite);
  static void Begin(LSPRITE sprite);  // empties the batch
  static void DrawQuad(LSPRITE sprite, LunaRect dst, float z, LunaRect src, uint32_t color,
                       uint32_t stageCount);
  // The corners turn about the destination's centre plus (px, py); 65536 is a
  // full turn, a growing angle turns clockwise on the screen.
  static void DrawQuadRotated(LSPRITE sprite, LunaRect dst, float z, LunaRect src,
                              uint32_t color, int32_t angle, uint32_t stageCount, float px,
                              float py);
  static void End(LSPRITE sprite);     // uploads the batch
  static void Render(LSPRITE sprite);  // draws the uploaded batch with the current blend mode
  // Vertices queued since Begin (for tests and the font layout).
  static uint32_t GetVertexCount(LSPRITE sprite);
  static uint32_t GetVertexCapacity(LSPRITE sprite);
};

// Direct3D 9 render-state numbers the game passes to SetRenderState.
enum : uint32_t {
  LUNA_RS_ZENABLE = 7,
  LUNA_RS_ZWRITEENABLE = 14,
  LUNA_RS_CULLMODE = 22,
};

enum : uint32_t {
  LUNA_CLEAR_TARGET = 1,
  LUNA_CLEAR_ZBUFFER = 2,
};

class Luna3D {
 public:
  static bool Initialize();
  static void Finalize();
  static bool CreateDevice();
  static bool ResetDevice();
  static void SetBlendMode(uint32_t mode);  // 1 alpha, 2 additive
  static bool BeginScene();                 // nested
  static void EndScene();
  static void EnableAlphaTest(bool on);
  static void EnableFilter(bool on);
  static void EnableZBuffer(bool on);
  static void SetRenderState(uint32_t state, uint32_t value);
  static void Clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil,
                    const LunaRect* rect);
  static void Present(void* overrideWindow);
  static void SetDepthStencilSurface(LSURFACE surface);
  static void SetCamera(LCAMERA camera);
};

class LunaSurface {
 public:
  static LSURFACE CreateDepthStencil(uint32_t width, uint32_t height, uint32_t format);
  static void Release(LSURFACE surface);
};

class LunaCamera {
 public:
  static bool Initialize();
  static LCAMERA Create();
  static void Release(LCAMERA camera);
  static void SetProjection(LCAMERA camera, float fovY, float nearZ, float farZ, float aspect);
  static void Reset(LCAMERA camera);
  static void LookAt(LCAMERA camera, LunaVector3 eye, LunaVector3 target, const LunaVector3* up);
  static void Update(LCAMERA camera);
};

class LunaSound {
 public:
  static void SetAyameFolder(const char* folder);
  static void SetMaxSounds(uint32_t count);
  static bool Initialize();
  static void Finalize();
  // Decodes a WAV read through the kit's file loader; -1 on failure.
  static LSOUND CreateFromFile(const char* path, bool a, bool b, bool c, bool d);
  static void Release(LSOUND sound);
  static void Play(LSOUND sound, uint32_t layer);  // restarts a playing sound
  static void Stop(LSOUND sound, uint32_t layer);
  static void SetVolume(LSOUND sound, float volume, uint32_t layer);  // 0 to 100, clamped
  static bool IsPlaying(LSOUND sound, uint32_t layer);
};

class LunaRand {
 public:
  static void Seed(uint32_t seed);
  // min + ((next MT19937 output / 2) mod (max - min + 1))
  static int32_t GetInt(int32_t min, int32_t max);
  static uint32_t GetRaw();  // the next MT19937 output
};

class LunaMath {
 public:
  static float Sin(int32_t angle);  // 65536 steps per turn, from a table
  static float Cos(int32_t angle);
};

// DirectInput-style pad state.
struct LunaJoyState {
  int32_t Px = 0, Py = 0, Pz = 0;  // axes, +-65535, dead zone +-3275 reads 0
  int32_t Rx = 0, Ry = 0, Rz = 0;
  int32_t Slider[2] = {0, 0};
  int32_t Pov[4] = {-1, -1, -1, -1};  // degrees clockwise from up, -1 centred
  uint8_t Button[32] = {};            // 1 while down
};

class LunaInput {
 public:
  static bool Initialize();
  static void Finalize();
  static void UpdateKeyboardMouse();  // takes this frame's keyboard snapshot
  static void UpdateJoysticks();
  static bool IsKeyDown(uint32_t dikCode);
  static uint32_t GetJoystickCount();
  static bool GetJoystickData(uint32_t pad, LunaJoyState* state);
  // Next buffered keyboard event: a key-down gives its code and true; any
  // other event gives 0 and false; an empty buffer gives false.
  static bool GetBufferedKey(uint32_t* dikCode);
  // Drops every buffered keyboard event.
  static void FlushBufferedKeys();
  static void AddWheelDelta(int32_t delta);
  static void SetLeftDoubleClick();
  static void SetRightDoubleClick();
  static void SetMiddleDoubleClick();
};

// The runtime library's 15-bit linear congruential generator (state * 214013 +
// 2531011, result bits 16 to 30), starting from state 1. Only the camera shake
// draws from it.
int kit_rand();
void kit_srand(uint32_t seed);
