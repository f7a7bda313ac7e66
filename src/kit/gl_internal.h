// Internal to the kit: the GL entry points, the window and device state shared
// by the 3D device, sprites, textures and the test read-back.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <vector>

namespace kit {

// Holds one pointer per entry of KIT_GL_FUNCS, each null until assigned, so each one used must be
// set before the first GL call made through this table.
struct GlFunctions {
// Each entry is X(return type, name without the gl prefix, parameter list); expanding the list
// with a different X macro gives another use of the same entries, so a new GL function is added
// with one line here.
#define KIT_GL_FUNCS(X)                                                                   \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                     \
  X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                      \
  X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                               \
  X(void, ClearDepth, (GLdouble))                                                         \
  X(void, Clear, (GLbitfield))                                                            \
  X(void, Enable, (GLenum))                                                               \
  X(void, Disable, (GLenum))                                                              \
  X(void, BlendFunc, (GLenum, GLenum))                                                    \
  X(void, DepthFunc, (GLenum))                                                            \
  X(void, DepthMask, (GLboolean))                                                         \
  X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                        \
  X(void, GenTextures, (GLsizei, GLuint*))                                                \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                       \
  X(void, BindTexture, (GLenum, GLuint))                                                  \
  X(void, TexImage2D,                                                                     \
    (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))         \
  X(void, TexSubImage2D,                                                                  \
    (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))         \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                         \
  X(void, PixelStorei, (GLenum, GLint))                                                   \
  X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))            \
  X(void, GetIntegerv, (GLenum, GLint*))                                                  \
  X(GLenum, GetError, ())                                                                 \
  X(void, DrawArrays, (GLenum, GLint, GLsizei))                                           \
  X(void, Finish, ())                                                                     \
  X(void, GenBuffers, (GLsizei, GLuint*))                                                 \
  X(void, DeleteBuffers, (GLsizei, const GLuint*))                                        \
  X(void, BindBuffer, (GLenum, GLuint))                                                   \
  X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                          \
  X(GLuint, CreateShader, (GLenum))                                                       \
  X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))            \
  X(void, CompileShader, (GLuint))                                                        \
  X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                          \
  X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                         \
  X(void, DeleteShader, (GLuint))                                                         \
  X(GLuint, CreateProgram, ())                                                            \
  X(void, AttachShader, (GLuint, GLuint))                                                 \
  X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                            \
  X(void, LinkProgram, (GLuint))                                                          \
  X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                         \
  X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                        \
  X(void, DeleteProgram, (GLuint))                                                        \
  X(void, UseProgram, (GLuint))                                                           \
  X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                   \
  X(void, Uniform1i, (GLint, GLint))                                                      \
  X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                           \
  X(void, EnableVertexAttribArray, (GLuint))                                              \
  X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))  \
  X(void, ActiveTexture, (GLenum))

// Turns each entry into a member pointer: X(void, Clear, (GLbitfield)) becomes void(APIENTRY*
// Clear)(GLbitfield) = nullptr. It is undefined right after, so only the list itself stays
// defined.
#define KIT_GL_DECLARE(ret, name, args) ret(APIENTRY* name) args = nullptr;
  KIT_GL_FUNCS(KIT_GL_DECLARE)
#undef KIT_GL_DECLARE
};

// One vertex of a sprite batch: position in pixels with z 0..65535, colour as
// R, G, B, A bytes, texture coordinates.
struct SpriteVertex {
  float x, y, z;
  // The colour bytes sit at offset 12, after the three floats, which puts u at offset 16.
  uint8_t r, g, b, a;
  float u, v;
};
// Three floats (12 bytes), four colour bytes (4) and two floats (8) make 24 with no padding; any
// code that hands GL this struct's stride or field offsets relies on this layout.
static_assert(sizeof(SpriteVertex) == 24, "sprite vertex layout");

// Keeps the window, the context, the GL objects and the render state together, reached through
// Device(); a GL name of 0 means no object yet.
struct DeviceState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlFunctions gl;
  // A holder of a GL object can compare the generation it saw with this one to tell whether its
  // object went away with an older context.
  uint32_t generation = 0;  // grows with every new context; GL objects of older ones are gone
  GLuint program = 0;
  // -1 is what GL returns for a uniform it cannot find, and GL ignores a uniform set at location
  // -1.
  GLint uAlphaTest = -1, uHalfSize = -1, uTex = -1;
  GLuint vbo = 0;
  GLuint whiteTexture = 0;
  GLint maxTextureSize = 0;
  int virtualWidth = 1280, virtualHeight = 720;
  // Render states (kept even without a context so tests can read them).
  uint32_t blendMode = 1;
  bool alphaTest = false;
  bool filter = false;
  bool zEnable = false;
  bool zWrite = true;
  uint32_t cullMode = 1;
  int sceneDepth = 0;
};

// Returns the shared state by reference; callers read and change it in place.
DeviceState& Device();
bool HasContext();
// Sets the viewport to the drawable, keeping the virtual screen's aspect.
void ApplyViewport();

}  // namespace kit
