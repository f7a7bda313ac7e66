// Obstacles standing on the battle map. The one obstacle class is the wall,
// created by stage set-up for object kind 100.
#pragma once

#include <cstdint>
#include <string>

// Base of the map objects. The three operations sit in the same slots as a
// trap's update, draw and information operations; an obstacle does nothing in
// any of them and nothing calls them on one.
class CMapBaseObject {
 public:
  // Obstacles are owned by the battle field and deleted through the pointers
  // it holds; the destructor is virtual so any derived part is freed too.
  virtual ~CMapBaseObject() = default;
  virtual void Update() {}
  virtual void Draw() {}
  virtual void DrawInfo() {}
};

// A wall: blocks its cell unless disabled.
class CObject_HitBlock : public CMapBaseObject {
 public:
  CObject_HitBlock();

  std::string name;            // shown by the terrain window
  int32_t id = 0;              // written into the obstacle index grid
  int32_t cellX = 0;
  int32_t cellY = 0;
  float pixelX = 0.0f;         // (cell + 3) x 60
  float pixelY = 0.0f;
  uint8_t disabled = 0;        // a disabled obstacle blocks nothing (set by the mid-battle file)
  uint8_t impassable = 1;      // blocks its cell; the terrain window shows "impassable"
  int32_t spareValue = 0;      // kept in the mid-battle file, read by no rule
  int32_t terrainNumbers[4] = {0, 0, 0, 0};  // shown while impassable is 0
};
