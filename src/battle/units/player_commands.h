// The command menu a player unit opens after its move, and the target
// choices of the forecast. The operations are members of CPlayerCharacter
// (player_character.h); this header holds what goes with them.
//
// Command codes, in the order the menu lists them:
//   1 attack   a live enemy within the unit's weapon range
//   2 trap     a trap item (kind 13) and a free cell next to the unit
//   3 re-action  a support item, weapon kind 12, a done ally within range
//   5 heal     a support item, weapon kind 10, a wounded ally within range
//   13 adjacent ally (choosing it does nothing)
//   17 wait    always
#pragma once

#include <cstdint>

class CPlayerCharacter;

enum CommandCode : int32_t {
  COMMAND_ATTACK = 1,
  COMMAND_TRAP = 2,
  COMMAND_REACTION = 3,
  COMMAND_HEAL = 5,
  COMMAND_ADJACENT = 13,
  COMMAND_WAIT = 17,
};

// Weapon kinds the support search tells apart.
constexpr int32_t kWeaponKindStaff = 10;
constexpr int32_t kWeaponKindAccessory = 12;
// Item kind of trap items.
constexpr int32_t kItemKindTrap = 13;

// True when the unit's current target choice (the combat record's
// targetKind) has something selected: an attack or support target in its
// list, or, for the trap command, the map cursor on a free cell next to the
// unit. The forecast takes no decide while this is false.
bool HasCommandTarget(const CPlayerCharacter& unit);

// True when (x, y) is a cell a trap may be laid on: inside the 100 x 100
// grid, no unit, no blocking obstacle and no trap.
bool IsFreeTrapCell(int32_t x, int32_t y);
