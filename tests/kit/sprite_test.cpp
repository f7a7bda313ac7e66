// Sprite batches on the CPU side: capacity, call order and the recording of
// calls, without any window.
#include <gtest/gtest.h>

#include "kit/luna.h"
#include "kit/recorder.h"

namespace {

TEST(SpriteBatch, CapacityCountsTrianglesAndDropsTheRestOfACall) {
  struct Case {
    uint32_t capacity;
    int quads;
    uint32_t vertices;
  };
  // Each quad needs 6 vertices, but the batch fills a triangle (3 vertices) at a time. Capacity 5
  // with one quad keeps 3; capacity 9 with three quads keeps the first quad and one triangle of
  // the second, 9 in all; the 101st quad at capacity 600 adds nothing.
  const Case cases[] = {
      {0, 1, 0}, {2, 1, 0}, {3, 1, 3}, {5, 1, 3}, {6, 1, 6}, {6, 2, 6}, {9, 2, 9}, {9, 3, 9}, {12, 3, 12},
      {600, 100, 600}, {600, 101, 600},
  };
  for (const Case& c : cases) {
    LSPRITE s = LunaSprite::Create(c.capacity, 1, false);
    LunaSprite::Begin(s);
    for (int i = 0; i < c.quads; ++i)
      LunaSprite::DrawQuad(s, {0, 0, 10, 10}, 0, {0, 0, 1, 1}, 0xFFFFFFFF, 1);
    EXPECT_EQ(LunaSprite::GetVertexCount(s), c.vertices) << c.capacity << " / " << c.quads;
    // Capacity is reported as given, even where it is not a multiple of 6.
    EXPECT_EQ(LunaSprite::GetVertexCapacity(s), c.capacity);
    // Begin empties the batch.
    LunaSprite::Begin(s);
    EXPECT_EQ(LunaSprite::GetVertexCount(s), 0u);
    LunaSprite::Release(s);
  }
}

TEST(SpriteBatch, NullSpriteDoesNothing) {
  kit::StartRecording();
  LunaSprite::Begin(nullptr);
  LunaSprite::DrawQuad(nullptr, {0, 0, 1, 1}, 0, {0, 0, 1, 1}, 0, 1);
  LunaSprite::DrawQuadRotated(nullptr, {0, 0, 1, 1}, 0, {0, 0, 1, 1}, 0, 0, 1, 0, 0);
  LunaSprite::End(nullptr);
  LunaSprite::Render(nullptr);
  LunaSprite::Release(nullptr);
  // Null sprites leave no recorded call and report zero vertices.
  EXPECT_TRUE(kit::StopRecording().empty());
  EXPECT_EQ(LunaSprite::GetVertexCount(nullptr), 0u);
}

TEST(SpriteBatch, RecordingKeepsEveryQueuedQuadInCallOrder) {
  LSPRITE s = LunaSprite::Create(60, 1, false);
  kit::StartRecording();
  LunaSprite::Begin(s);
  LunaSprite::DrawQuad(s, {1, 2, 3, 4}, 32767, {5, 6, 7, 8}, 0x80FFFFFF, 1);
  // An angle of 70000 is recorded as passed, without being wrapped.
  LunaSprite::DrawQuadRotated(s, {10, 20, 30, 40}, 100, {0, 0, 16, 16}, 0xFF00FF00, 70000, 1, 0, 0);
  LunaSprite::End(s);
  Luna3D::SetBlendMode(2);
  LunaSprite::Render(s);
  std::vector<kit::RecordedCall> calls = kit::StopRecording();
  LunaSprite::Release(s);
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].op, "LunaSprite::Begin");
  EXPECT_EQ(calls[1].op, "LunaSprite::DrawQuad");
  EXPECT_EQ(calls[1].object, s);
  EXPECT_EQ(calls[1].dst.x, 1);
  EXPECT_EQ(calls[1].dst.h, 4);
  EXPECT_EQ(calls[1].src.w, 7);
  EXPECT_EQ(calls[1].z, 32767);
  EXPECT_EQ(calls[1].color, 0x80FFFFFFu);
  EXPECT_EQ(calls[2].op, "LunaSprite::DrawQuadRotated");
  EXPECT_EQ(calls[2].angle, 70000);
  EXPECT_EQ(calls[3].op, "LunaSprite::End");
  // End reports the vertex count: two quads of 6 vertices.
  EXPECT_EQ(calls[3].args, std::vector<int64_t>{12});
  EXPECT_EQ(calls[4].op, "Luna3D::SetBlendMode");
  EXPECT_EQ(calls[5].op, "LunaSprite::Render");
  // Render records the vertex count and the blend mode set just before it.
  EXPECT_EQ(calls[5].args, (std::vector<int64_t>{12, 2}));
  // Blend mode 1 is restored so later tests do not inherit mode 2.
  Luna3D::SetBlendMode(1);
}

TEST(SceneNesting, BeginAndEndPairWithoutAWindow) {
  EXPECT_TRUE(Luna3D::BeginScene());
  EXPECT_TRUE(Luna3D::BeginScene());
  Luna3D::EndScene();
  Luna3D::EndScene();
  // After an extra EndScene, BeginScene must still succeed.
  Luna3D::EndScene();  // one too many is harmless
  EXPECT_TRUE(Luna3D::BeginScene());
  Luna3D::EndScene();
}

}  // namespace
