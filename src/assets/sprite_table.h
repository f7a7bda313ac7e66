// The sprite-slot table: numbered pictures, each a texture with its own
// sprite batch, addressed by fixed slot numbers from every screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/luna.h"

// One reference to each of its objects; both null while empty.
struct SpriteSlot {
  LTEXTURE texture = nullptr;
  LSPRITE sprite = nullptr;
};

constexpr int32_t kSpriteSlotCount = 160;

extern std::vector<SpriteSlot> SpriteTable;
// How many slots ResizeSpriteTable gives the table.
extern int32_t SpriteSlotCount;

// Sizes the table to SpriteSlotCount; new slots are empty.
void ResizeSpriteTable();

// Loads one picture into a slot with a batch of the given vertex capacity.
// A slot that already holds objects releases them first. A missing picture
// leaves the slot with a batch and no texture.
void loadSprite(const std::string& path, SpriteSlot& slot, uint32_t vertexCapacity);
void loadSpriteByIndex(const std::string& path, int32_t slot, uint32_t vertexCapacity);

// The sprite batch of a slot, or null for an empty or out-of-range slot.
LSPRITE SlotSprite(int32_t slot);

// One rotated quad from the slot's batch (angle: 65536 a full turn).
void DrawSlotSpriteRotated(int32_t slot, LunaRect dst, float z, LunaRect src, uint32_t color,
                           int32_t angle, float pivotX, float pivotY);

// Releases a slot's texture, then its sprite, and empties the slot.
void ReleaseSpriteSlot(SpriteSlot& slot);
// Releases every slot's texture and sprite (printing the trace line per slot).
void ReleaseSpriteTable();

// One picture of a start-up load: the slot, the picture, the slot's vertex
// capacity.
struct SlotPicture {
  int32_t slot;
  const char* path;
  uint32_t vertices;
};

// Every picture the start-up load makes a texture of, in load order: the
// table's, the font sheets (named inside the font files, read through the
// packs), then the title's. A picture shown in two slots is named twice.
std::vector<std::string> StartupPicturePaths();
// Starts decoding the start-up pictures (the table's and the title's) on
// every core, so that LoadGameAssets finds them ready in its order.
void DecodeStartupPicturesAhead();
// The start-up load: pictures, fonts and sound effects, then the title.
void LoadGameAssets();
