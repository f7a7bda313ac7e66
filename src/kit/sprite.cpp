// Sprite batches: quads queued in call order into a fixed-capacity vertex
// array (six vertices per quad), copied at End and drawn at Render with the
// render states current at that call.
#include <cstring>

#include "kit/gl_internal.h"
#include "kit/luna.h"
#include "kit/recorder.h"
#include "kit/texture_internal.h"

class CSprite2D {
 public:
  uint32_t refs = 1;
  uint32_t capacity = 0;
  uint32_t count = 0;
  std::vector<kit::SpriteVertex> vertices;  // capacity entries, count used
  std::vector<kit::SpriteVertex> uploaded;  // what End copied
  CTexture* texture = nullptr;
};

namespace {

struct QuadCorners {
  float x[4], y[4];  // top left, top right, bottom left, bottom right
};

inline void SetColor(kit::SpriteVertex& v, uint32_t argb) {
  v.r = (uint8_t)(argb >> 16);
  v.g = (uint8_t)(argb >> 8);
  v.b = (uint8_t)argb;
  v.a = (uint8_t)(argb >> 24);
}

// Source rectangle in texture coordinates: divided by the padded size, and
// pulled in by half a texel while filtering so no neighbouring texel bleeds in.
inline void SourceUv(const CSprite2D* s, const LunaRect& src, float uv[4]) {
  float tw = s->texture ? (float)s->texture->textureWidth : 1.0f;
  float th = s->texture ? (float)s->texture->textureHeight : 1.0f;
  float inset = kit::Device().filter ? 0.5f : 0.0f;
  uv[0] = (src.x + inset) / tw;
  uv[1] = (src.y + inset) / th;
  uv[2] = (src.x + src.w - inset) / tw;
  uv[3] = (src.y + src.h - inset) / th;
}

// Queues the two triangles of a quad. A triangle that does not fit the
// capacity is dropped together with the rest of the call.
inline void PushQuad(CSprite2D* s, const QuadCorners& c, float z, const float uv[4], uint32_t color) {
  uint32_t n = s->count;
  if (n + 3 > s->capacity) return;
  static const int kOrder[6] = {0, 1, 2, 1, 3, 2};
  const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
  const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  kit::SpriteVertex* out = s->vertices.data() + n;
  int vertices = n + 6 <= s->capacity ? 6 : 3;
  for (int i = 0; i < vertices; ++i) {
    int k = kOrder[i];
    out[i].x = c.x[k];
    out[i].y = c.y[k];
    out[i].z = z;
    SetColor(out[i], color);
    out[i].u = us[k];
    out[i].v = vs[k];
  }
  s->count = n + (uint32_t)vertices;
}

void RecordQuad(const char* op, const CSprite2D* s, const LunaRect& dst, float z, const LunaRect& src,
                uint32_t color, int32_t angle) {
  kit::RecordedCall c;
  c.op = op;
  c.object = s;
  c.dst = dst;
  c.src = src;
  c.z = z;
  c.color = color;
  c.angle = angle;
  kit::RecordCall(c);
}

}  // namespace

LSPRITE LunaSprite::Create(uint32_t vertexCount, uint32_t, bool) {
  auto* s = new CSprite2D;
  s->capacity = vertexCount;
  s->vertices.resize(vertexCount);
  s->uploaded.reserve(vertexCount);
  kit::RecordCall("LunaSprite::Create", s, {(int64_t)vertexCount});
  return s;
}

void LunaSprite::AttachTexture(LSPRITE s, uint32_t, LTEXTURE texture) {
  if (!s) return;
  // The batch holds its own reference, so a texture released first stays
  // valid until the batch lets go of it.
  if (texture) LunaTexture::AddRef(texture);
  if (s->texture) LunaTexture::Release(s->texture);
  s->texture = texture;
}

void LunaSprite::AddRef(LSPRITE s) {
  if (s) ++s->refs;
}

void LunaSprite::Release(LSPRITE s) {
  if (!s) return;
  kit::RecordCall("LunaSprite::Release", s);
  if (--s->refs != 0) return;
  if (s->texture) LunaTexture::Release(s->texture);
  delete s;
}

void LunaSprite::Begin(LSPRITE s) {
  if (!s) return;
  s->count = 0;
  kit::RecordCall("LunaSprite::Begin", s);
}

void LunaSprite::DrawQuad(LSPRITE s, LunaRect dst, float z, LunaRect src, uint32_t color, uint32_t) {
  if (!s) return;
  if (kit::IsRecording()) RecordQuad("LunaSprite::DrawQuad", s, dst, z, src, color, 0);
  QuadCorners c;
  c.x[0] = c.x[2] = dst.x;
  c.x[1] = c.x[3] = dst.x + dst.w;
  c.y[0] = c.y[1] = dst.y;
  c.y[2] = c.y[3] = dst.y + dst.h;
  float uv[4];
  SourceUv(s, src, uv);
  PushQuad(s, c, z, uv, color);
}

void LunaSprite::DrawQuadRotated(LSPRITE s, LunaRect dst, float z, LunaRect src, uint32_t color,
                                 int32_t angle, uint32_t, float px, float py) {
  if (!s) return;
  if (kit::IsRecording()) RecordQuad("LunaSprite::DrawQuadRotated", s, dst, z, src, color, angle);
  // y grows downward, so this turns clockwise on the screen as the angle grows.
  float sn = LunaMath::Sin(angle & 0xFFFF), cs = LunaMath::Cos(angle & 0xFFFF);
  float cx = dst.x + dst.w * 0.5f + px, cy = dst.y + dst.h * 0.5f + py;
  const float xs[4] = {dst.x, dst.x + dst.w, dst.x, dst.x + dst.w};
  const float ys[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
  QuadCorners c;
  for (int i = 0; i < 4; ++i) {
    float x = xs[i] - cx, y = ys[i] - cy;
    c.x[i] = cx + x * cs - y * sn;
    c.y[i] = cy + y * cs + x * sn;
  }
  float uv[4];
  SourceUv(s, src, uv);
  PushQuad(s, c, z, uv, color);
}

void LunaSprite::End(LSPRITE s) {
  if (!s) return;
  s->uploaded.assign(s->vertices.begin(), s->vertices.begin() + s->count);
  kit::RecordCall("LunaSprite::End", s, {(int64_t)s->count});
}

void LunaSprite::Render(LSPRITE s) {
  if (!s) return;
  kit::DeviceState& d = kit::Device();
  kit::RecordCall("LunaSprite::Render", s, {(int64_t)s->uploaded.size(), (int64_t)d.blendMode});
  if (!kit::HasContext() || s->uploaded.empty()) return;
  auto& gl = d.gl;
  gl.UseProgram(d.program);
  gl.Uniform2f(d.uHalfSize, d.virtualWidth * 0.5f, d.virtualHeight * 0.5f);
  gl.Uniform1i(d.uAlphaTest, d.alphaTest ? 1 : 0);
  gl.Uniform1i(d.uTex, 0);
  if (d.blendMode == 1 || d.blendMode == 2) {
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, d.blendMode == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
  } else {
    gl.Disable(GL_BLEND);
  }
  if (d.zEnable) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
  } else {
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.DepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  gl.ActiveTexture(GL_TEXTURE0);
  kit::BindTextureForDraw(s->texture);
  gl.BindBuffer(GL_ARRAY_BUFFER, d.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(s->uploaded.size() * sizeof(kit::SpriteVertex)),
                s->uploaded.data(), GL_STREAM_DRAW);
  const GLsizei stride = sizeof(kit::SpriteVertex);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(kit::SpriteVertex, x));
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                         (const void*)offsetof(kit::SpriteVertex, r));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(kit::SpriteVertex, u));
  gl.DrawArrays(GL_TRIANGLES, 0, (GLsizei)s->uploaded.size());
}

uint32_t LunaSprite::GetVertexCount(LSPRITE s) { return s ? s->count : 0; }
uint32_t LunaSprite::GetVertexCapacity(LSPRITE s) { return s ? s->capacity : 0; }
