// Player units: CPlayerCharacter adds the party flag and the command menu of
// a unit after its move; each of the fourteen roster members is a subclass
// that only sets its own values (one row of the roster table).
#pragma once

#include <cstdint>

#include "battle/units/base_character.h"

class CPlayerCharacter : public CBaseCharacter {
 public:
  CPlayerCharacter();

  // Into the first empty slot (never compacted); the item's owner becomes
  // id + 1 and equipped follows slot 0. A full inventory takes nothing.
  bool AddItem(int32_t partyIndex) override;
  // As the base version, from the party list; kinds 8, 9 and 10 add MAG.
  void UpdateBattleStats() override;
  void DrawOnMap() override;

  // The command menu and the target choices (player_commands.cpp).
  virtual void EndAction();
  virtual void BuildCommandList();
  virtual void UpdateCommandMenu();
  virtual void FindAttackTargets();
  virtual void FindSupportTargets();
  virtual void CheckTrapCells();
  virtual void FindAdjacentAllies();
  virtual void SelectAttackTarget();
  virtual void SelectSupportTarget();
  virtual void SelectTrapCell();
  virtual void DrawCommandMenu();
  virtual void ReservedOperation1() {}
  virtual void ReservedOperation2() {}

  uint8_t inParty = 0;
  int32_t commandCursor = 0;
  int32_t commandCount = 0;
  int32_t attackTargets[20] = {};
  int32_t supportTargets[20] = {};
  int32_t targetCount = 0;
  int32_t adjacentCount = 0;
  int32_t targetCursor = 0;
  int32_t menuFrame = 0;
  int32_t commandTable[25] = {};
  int32_t commandList[25] = {};
};

// The fourteen roster members, by character id.
enum PlayerId : int32_t {
  PLAYER_GRITS = 0, PLAYER_RIA = 1, PLAYER_LANT = 2, PLAYER_SIGER = 3, PLAYER_ELEANO = 4,
  PLAYER_SYOU = 5, PLAYER_NINY = 6, PLAYER_KAZAHA = 7, PLAYER_EIMY = 8, PLAYER_DIHALT = 9,
  PLAYER_MIMI = 10, PLAYER_ALNO = 11, PLAYER_BELL = 12, PLAYER_ROLEN = 13,
};
constexpr int32_t kRosterSize = 14;

// One roster row: every value a roster constructor sets.
struct RosterRow {
  int32_t id;
  const char* className;  // C++ class name, for tools
  const char* name;
  const char* classText;
  const char* description1;
  const char* description2;
  int32_t level;
  int32_t hp;
  int32_t stats[7];  // STR MAG LUK DEF RES SKL SPD
  int32_t move;
  int32_t growth[8];  // STR MAG LUK DEF RES SKL SPD HP
  int32_t sheetV;
  int32_t faceU;
  int32_t faceV;
  float pixelX;
};
// The row of a character id, or null outside 0..13.
const RosterRow* FindRosterRow(int32_t id);

#define Q_ROSTER_CLASS(cls)                      \
  class cls : public CPlayerCharacter {          \
   public:                                       \
    cls();                                       \
  };
Q_ROSTER_CLASS(CPlayerGrits)
Q_ROSTER_CLASS(CPlayerRia)
Q_ROSTER_CLASS(CPlayerLant)
Q_ROSTER_CLASS(CPlayerMimi)
Q_ROSTER_CLASS(CPlayerSiger)
Q_ROSTER_CLASS(CPlayerBell)
Q_ROSTER_CLASS(CPlayerAlno)
Q_ROSTER_CLASS(CPlayerEleano)
Q_ROSTER_CLASS(CPlayerDihalt)
Q_ROSTER_CLASS(CPlayerNiny)
Q_ROSTER_CLASS(CPlayerSyou)
Q_ROSTER_CLASS(CPlayerKazaha)
Q_ROSTER_CLASS(CPlayerRolen)
Q_ROSTER_CLASS(CPlayerEimy)
#undef Q_ROSTER_CLASS

// Allocates the fourteen characters into the battle field's player list
// (index = id); only Grits, Ria and Niny are in the party and deployed.
void CreatePlayerParty();
// New game: clears every inventory and state, restores ids 0, 1, 2, 6 and 10
// to their starting values and deploys exactly characters 0, 1 and 6.
void InitPartyStats();
