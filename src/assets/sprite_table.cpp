/*
 * Keeps a global vector of sprite slots, each owning one texture and one sprite batch.
 * ResizeSpriteTable sizes the vector from SpriteSlotCount. loadSprite fills a slot, SlotSprite and
 * DrawSlotSpriteRotated read slots, and the release functions empty them. Index-based calls check
 * against the vector's current size, so before resizing they return null or do nothing.
 */
#include "assets/sprite_table.h"

#include <cstdio>

std::vector<SpriteSlot> SpriteTable;
int32_t SpriteSlotCount = 0;

void ResizeSpriteTable() {
  // A negative count is stored back as 0, so the size_t cast below cannot turn it into a huge
  // size.
  if (SpriteSlotCount < 0) SpriteSlotCount = 0;
  SpriteTable.resize(static_cast<size_t>(SpriteSlotCount));
}

void loadSprite(const std::string& path, SpriteSlot& slot, uint32_t vertexCapacity) {
  std::printf("【loadSprite】 filename: %s\n\n", path.c_str());
  // A reload gives up what the slot held, so nothing is leaked.
  ReleaseSpriteSlot(slot);
  // A failed texture is only reported. The batch is still created and the null texture is
  // attached.
  slot.texture = LunaTexture::CreateFromFile(path.c_str(), 14, 0);
  slot.sprite = LunaSprite::Create(vertexCapacity, 1, false);
  if (slot.texture == nullptr) std::printf("【 ! loadSprite Failed】");
  LunaSprite::AttachTexture(slot.sprite, 0, slot.texture);
}

void loadSpriteByIndex(const std::string& path, int32_t slot, uint32_t vertexCapacity) {
  // Out-of-range slot numbers are ignored without any message.
  if (slot < 0 || static_cast<size_t>(slot) >= SpriteTable.size()) return;
  loadSprite(path, SpriteTable[static_cast<size_t>(slot)], vertexCapacity);
}

LSPRITE SlotSprite(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= SpriteTable.size()) return nullptr;
  return SpriteTable[static_cast<size_t>(slot)].sprite;
}

void DrawSlotSpriteRotated(int32_t slot, LunaRect dst, float z, LunaRect src, uint32_t color,
                           int32_t angle, float pivotX, float pivotY) {
  LunaSprite::DrawQuadRotated(SlotSprite(slot), dst, z, src, color, angle, 1, pivotX, pivotY);
}

// Each object is released only when present and its field is nulled, so releasing an already empty
// slot does nothing.
void ReleaseSpriteSlot(SpriteSlot& slot) {
  if (slot.texture != nullptr) {
    LunaTexture::Release(slot.texture);
    slot.texture = nullptr;
  }
  if (slot.sprite != nullptr) {
    LunaSprite::Release(slot.sprite);
    slot.sprite = nullptr;
  }
}

void ReleaseSpriteTable() {
  // Slots are emptied in place; the table keeps its size for later reloads.
  for (SpriteSlot& slot : SpriteTable) {
    ReleaseSpriteSlot(slot);
    std::printf("【releaseSprite】\n");
  }
}
