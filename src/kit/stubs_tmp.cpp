// Placeholder bodies until the real kit lands.
#include "kit/luna.h"

// CreateFromFile gives nullptr for every path, and each size getter reports 0.
LTEXTURE LunaTexture::CreateFromFile(const char*, uint32_t, uint32_t) { return nullptr; }
// Release and AddRef keep no count here.
void LunaTexture::Release(LTEXTURE) {}
void LunaTexture::AddRef(LTEXTURE) {}
uint32_t LunaTexture::GetWidth(LTEXTURE) { return 0; }
uint32_t LunaTexture::GetHeight(LTEXTURE) { return 0; }
uint32_t LunaTexture::GetTextureWidth(LTEXTURE) { return 0; }
uint32_t LunaTexture::GetTextureHeight(LTEXTURE) { return 0; }

// Create gives nullptr, so every later sprite call gets a null handle. These bodies queue, draw
// and record nothing, and both vertex getters report 0.
LSPRITE LunaSprite::Create(uint32_t, uint32_t, bool) { return nullptr; }
void LunaSprite::AttachTexture(LSPRITE, uint32_t, LTEXTURE) {}
void LunaSprite::Release(LSPRITE) {}
void LunaSprite::AddRef(LSPRITE) {}
void LunaSprite::Begin(LSPRITE) {}
void LunaSprite::DrawQuad(LSPRITE, LunaRect, float, LunaRect, uint32_t, uint32_t) {}
void LunaSprite::DrawQuadRotated(LSPRITE, LunaRect, float, LunaRect, uint32_t, int32_t, uint32_t,
                                 float, float) {}
void LunaSprite::End(LSPRITE) {}
void LunaSprite::Render(LSPRITE) {}
uint32_t LunaSprite::GetVertexCount(LSPRITE) { return 0; }
uint32_t LunaSprite::GetVertexCapacity(LSPRITE) { return 0; }

// Every device step that returns bool reports success, so start-up and per-frame checks pass with
// no device or scene behind them.
bool Luna3D::Initialize() { return true; }
void Luna3D::Finalize() {}
bool Luna3D::CreateDevice() { return true; }
bool Luna3D::ResetDevice() { return true; }
void Luna3D::SetBlendMode(uint32_t) {}
bool Luna3D::BeginScene() { return true; }
void Luna3D::EndScene() {}
void Luna3D::EnableAlphaTest(bool) {}
void Luna3D::EnableFilter(bool) {}
void Luna3D::EnableZBuffer(bool) {}
void Luna3D::SetRenderState(uint32_t, uint32_t) {}
void Luna3D::Clear(uint32_t, uint32_t, float, uint32_t, const LunaRect*) {}
void Luna3D::Present(void*) {}
void Luna3D::SetDepthStencilSurface(LSURFACE) {}
void Luna3D::SetCamera(LCAMERA) {}

// No depth stencil surface is ever made; the caller gets nullptr.
LSURFACE LunaSurface::CreateDepthStencil(uint32_t, uint32_t, uint32_t) { return nullptr; }
void LunaSurface::Release(LSURFACE) {}

// Initialize succeeds, yet Create returns -1 on every call and the other camera calls do nothing.
bool LunaCamera::Initialize() { return true; }
LCAMERA LunaCamera::Create() { return -1; }
void LunaCamera::Release(LCAMERA) {}
void LunaCamera::SetProjection(LCAMERA, float, float, float, float) {}
void LunaCamera::Reset(LCAMERA) {}
void LunaCamera::LookAt(LCAMERA, LunaVector3, LunaVector3, const LunaVector3*) {}
void LunaCamera::Update(LCAMERA) {}

// Initialize succeeds, yet CreateFromFile gives -1 for every path, and IsPlaying is always false.
void LunaSound::SetAyameFolder(const char*) {}
void LunaSound::SetMaxSounds(uint32_t) {}
bool LunaSound::Initialize() { return true; }
void LunaSound::Finalize() {}
LSOUND LunaSound::CreateFromFile(const char*, bool, bool, bool, bool) { return -1; }
void LunaSound::Release(LSOUND) {}
void LunaSound::Play(LSOUND, uint32_t) {}
void LunaSound::Stop(LSOUND, uint32_t) {}
void LunaSound::SetVolume(LSOUND, float, uint32_t) {}
bool LunaSound::IsPlaying(LSOUND, uint32_t) { return false; }

// No key is ever down, the joystick count is 0, and GetJoystickData always fails.
bool LunaInput::Initialize() { return true; }
void LunaInput::Finalize() {}
void LunaInput::UpdateKeyboardMouse() {}
void LunaInput::UpdateJoysticks() {}
bool LunaInput::IsKeyDown(uint32_t) { return false; }
uint32_t LunaInput::GetJoystickCount() { return 0; }
bool LunaInput::GetJoystickData(uint32_t, LunaJoyState*) { return false; }
// When a pointer is given it is set to 0, so a caller that reads it after the false return sees 0.
bool LunaInput::GetBufferedKey(uint32_t* code) {
  if (code) *code = 0;
  return false;
}
// Wheel movement and double clicks are discarded.
void LunaInput::AddWheelDelta(int32_t) {}
void LunaInput::SetLeftDoubleClick() {}
void LunaInput::SetRightDoubleClick() {}
void LunaInput::SetMiddleDoubleClick() {}
