// Traps on the battle map: the bear trap holds an enemy that steps on it for
// five turns, the pitfall (hidden until sprung) puts a deployed player out of
// action for two. Traps live in the battle field's trap list from creation
// until the stage is freed; a trap that has done its work is only flagged
// as removed.
#pragma once

#include <cstdint>
#include <string>

class CObjectChip;
struct BattleField;

// Object kinds of the two traps (the stage file's kinds).
enum : int32_t { kTrapKindBearTrap = 140, kTrapKindPitfall = 141 };

class CTrapBaseObject {
 public:
  CTrapBaseObject();
  // The battle field deletes traps through this base; virtual so the whole
  // object and both strings are freed.
  virtual ~CTrapBaseObject() = default;

  // Called every battle frame for each trap not removed, before the phase's
  // own work. The base does nothing.
  virtual void Update() {}
  // The icon (once revealed or sprung) and, on the cursor cell, the popup.
  virtual void Draw();
  // The information popup; called by Draw.
  virtual void DrawInfo();

  std::string name;        // "トラバサミ" or "落とし穴"
  std::string effectText;  // shown in the popup
  int32_t id = 0;          // the field's trapCount when the trap was made
  int32_t cellX = 0;
  int32_t cellY = 0;
  float screenX = 0.0f;    // popup anchor, set by Draw
  float screenY = 0.0f;
  uint8_t removed = 0;     // 1 once the trap has done its work
  int32_t spriteU = 0;
  int32_t spriteV = 0;
  int32_t turns = 0;       // turns left
  uint8_t triggered = 0;   // 1 once a unit has been caught
  uint8_t revealed = 0;    // 1 when visible before it is sprung
  int32_t kind = 0;        // 140 bear trap, 141 pitfall
};

// Bear trap: catches the first live enemy that stands on its cell.
class CTrap_Torabasami : public CTrapBaseObject {
 public:
  CTrap_Torabasami();
  void Update() override;
};

// Pitfall: hidden; catches the first deployed player that stands on its cell.
class CTrap_Otosiana : public CTrapBaseObject {
 public:
  CTrap_Otosiana();
  void Update() override;
};

// Creates the trap of a stage record (kind 140 or 141; any other kind makes
// nothing), gives it the id trapCount, appends it and counts it.
void SpawnTrapFromChip(const CObjectChip& record, BattleField& field);

// Lays a trap of the given kind on (x, y) in the same way. Returns the new
// trap, or null for a kind that has no trap or a cell outside the 100 x 100
// grid.
CTrapBaseObject* PlaceTrapAtCell(int32_t x, int32_t y, BattleField& field, int32_t kind);
