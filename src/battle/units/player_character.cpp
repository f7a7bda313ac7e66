// Player characters: the roster table, the fourteen roster classes, the
// party's creation and the new-game reset.
#include "battle/units/player_character.h"

#include "battle/field/battle_field.h"
#include "battle/items/item.h"

namespace {

// Sheet rows and portraits follow the drawing order Grits, Ria, Lant, Mimi,
// Siger, Bell, Alno, Eleano, Dihalt, Niny, Syou, Kazaha, Rolen, Eimy.
const RosterRow kRoster[kRosterSize] = {
    {0, "CPlayerGrits", "グリッツ", "レンジャー", "罠が得意な青年。とても器用。",
     "器用さを活かして罠で戦う狩人", 1, 20, {4, 1, 3, 4, 1, 9, 7}, 6,
     {40, 10, 40, 30, 15, 80, 65, 65}, 0, 0, 0, 0.0f},
    {1, "CPlayerRia", "リア", "アーチャー", "下町にやってきた少女。弓が得意。",
     "弓が得意なクラス。離れたところから攻撃できる", 1, 15, {2, 2, 6, 2, 2, 9, 5}, 5,
     {30, 20, 60, 25, 30, 60, 65, 50}, 62, 200, 0, 60.0f},
    {2, "CPlayerLant", "ラント", "戦士", "体を動かすのが得意な少年。頭をつかうのは苦手。",
     "剣を使って戦う前衛職。フルスイング！", 1, 21, {7, 0, 4, 4, 0, 5, 4}, 5,
     {60, 5, 30, 40, 10, 50, 55, 70}, 124, 400, 0, 60.0f},
    {3, "CPlayerSiger", "シガー", "シールドナイト", "", "", 2, 24, {5, 0, 2, 8, 2, 3, 2}, 4,
     {40, 5, 30, 70, 20, 30, 25, 80}, 248, 800, 0, 60.0f},
    {4, "CPlayerEleano", "エレアノ", "占い師", "", "", 1, 13, {0, 8, 5, 0, 4, 6, 2}, 5,
     {5, 80, 55, 10, 45, 45, 25, 45}, 434, 400, 200, 60.0f},
    {5, "CPlayerSyou", "ショウ", "見習いシーフ", "", "", 1, 15, {3, 1, 5, 1, 1, 6, 6}, 5,
     {35, 5, 35, 25, 10, 65, 70, 50}, 620, 0, 400, 60.0f},
    {6, "CPlayerNiny", "ニニィ", "シスター", "孤児院の見習いシスター。とてもやさしい。",
     "回復の杖が使える。体力は少ない。", 1, 12, {0, 4, 8, 0, 5, 4, 5}, 4,
     {5, 55, 60, 15, 70, 45, 30, 35}, 558, 800, 200, 60.0f},
    {7, "CPlayerKazaha", "風羽", "ナイトウイング", "", "", 1, 18, {4, 2, 3, 3, 3, 5, 8}, 6,
     {35, 15, 30, 25, 25, 60, 80, 55}, 682, 200, 400, 60.0f},
    {8, "CPlayerEimy", "エイミィ", "", "", "", 1, 13, {1, 3, 10, 1, 3, 2, 4}, 4,
     {10, 10, 75, 20, 20, 20, 65, 40}, 806, 600, 400, 180.0f},
    {9, "CPlayerDihalt", "ディハルト", "神官", "", "", 1, 20, {2, 5, 1, 2, 7, 4, 3}, 4,
     {10, 70, 10, 20, 50, 35, 25, 45}, 496, 600, 200, 60.0f},
    {10, "CPlayerMimi", "ミミッテ", "戦士", "", "", 1, 19, {5, 0, 5, 2, 1, 4, 5}, 5,
     {80, 0, 50, 30, 5, 60, 30, 75}, 186, 600, 0, 60.0f},
    {11, "CPlayerAlno", "アルノ", "マージ", "", "", 1, 14, {1, 6, 3, 2, 2, 5, 3}, 5,
     {10, 60, 40, 15, 30, 50, 40, 55}, 372, 200, 200, 60.0f},
    {12, "CPlayerBell", "ベルティーナ", "シールドナイト", "", "", 1, 22, {3, 1, 4, 7, 4, 6, 4}, 4,
     {45, 10, 25, 65, 30, 45, 35, 70}, 310, 0, 200, 60.0f},
    {13, "CPlayerRolen", "ローレンソン", "", "", "", 1, 22, {5, 4, 4, 5, 5, 3, 5}, 6,
     {25, 30, 30, 40, 40, 35, 40, 65}, 744, 400, 400, 60.0f},
};

// Level, experience, HP, stats and move of a row.
void ApplyStartingStats(CPlayerCharacter& unit, const RosterRow& row) {
  // Level comes from the row (2 for the shield knight in row 3, 1 for the others), while exp
  // always restarts at 0.
  unit.level = row.level;
  unit.exp = 0;
  unit.maxHp = row.hp;
  unit.hp = row.hp;
  unit.STR = row.stats[STAT_STR];
  unit.MAG = row.stats[STAT_MAG];
  unit.LUK = row.stats[STAT_LUK];
  unit.DEF = row.stats[STAT_DEF];
  unit.RES = row.stats[STAT_RES];
  unit.SKL = row.stats[STAT_SKL];
  unit.SPD = row.stats[STAT_SPD];
  unit.move = row.move;
}

// id indexes kRoster directly, so it must lie in 0 to kRosterSize - 1; each constructor below
// passes the constant of its own row.
void ApplyRosterRow(CPlayerCharacter& unit, int32_t id) {
  const RosterRow& row = kRoster[id];
  unit.name = row.name;
  unit.className = row.classText;
  unit.description1 = row.description1;
  unit.description2 = row.description2;
  // Every roster member starts in the party; CreatePlayerParty takes out those not in the starting
  // party.
  unit.inParty = 1;
  ApplyStartingStats(unit, row);
  // All eight growth entries are copied, HP growth last.
  for (int i = 0; i < 8; ++i) unit.growth[i] = row.growth[i];
  unit.sheetU = 0;
  unit.sheetV = row.sheetV;
  unit.faceU = row.faceU;
  unit.faceV = row.faceV;
  unit.animCounter = 0;
  unit.id = row.id;
  unit.pixelX = row.pixelX;
  unit.pixelY = 0.0f;
}

// CreatePlayerParty uses the result without a null check, so every id from 0 to kRosterSize - 1
// needs a case here.
CPlayerCharacter* NewRosterMember(int32_t id) {
  switch (id) {
    case PLAYER_GRITS: return new CPlayerGrits();
    case PLAYER_RIA: return new CPlayerRia();
    case PLAYER_LANT: return new CPlayerLant();
    case PLAYER_SIGER: return new CPlayerSiger();
    case PLAYER_ELEANO: return new CPlayerEleano();
    case PLAYER_SYOU: return new CPlayerSyou();
    case PLAYER_NINY: return new CPlayerNiny();
    case PLAYER_KAZAHA: return new CPlayerKazaha();
    case PLAYER_EIMY: return new CPlayerEimy();
    case PLAYER_DIHALT: return new CPlayerDihalt();
    case PLAYER_MIMI: return new CPlayerMimi();
    case PLAYER_ALNO: return new CPlayerAlno();
    case PLAYER_BELL: return new CPlayerBell();
    case PLAYER_ROLEN: return new CPlayerRolen();
    default: return nullptr;
  }
}

// Characters in the party (and deployed) when a game starts.
bool InStartingParty(int32_t id) {
  return id == PLAYER_GRITS || id == PLAYER_RIA || id == PLAYER_NINY;
}

}  // namespace

// The bounds-checked lookup: ids below 0 or at kRosterSize and above give null.
const RosterRow* FindRosterRow(int32_t id) {
  if (id < 0 || id >= kRosterSize) return nullptr;
  return &kRoster[id];
}

// Runs before each roster constructor, so every roster member is faction 0 and deployed until
// CreatePlayerParty or InitPartyStats changes it.
CPlayerCharacter::CPlayerCharacter() {
  faction = 0;
  deployed = 1;
}

// Unlike the base version there is no faction check and no compaction. The item's owner is set to
// id + 1, so the character with id 0 writes 1. equipped follows slot 0, so it changes only when
// slot 0 was the empty slot filled.
bool CPlayerCharacter::AddItem(int32_t partyIndex) {
  for (int32_t& slot : inventory) {
    if (slot == 0) {
      slot = partyIndex;
      if (Item* item = PartyItemAt(partyIndex)) item->owner = id + 1;
      equipped = inventory[0];
      return true;
    }
  }
  return false;
}

void CPlayerCharacter::UpdateBattleStats() {
  if (const Item* item = PartyItemAt(equipped)) {
    // Fire, wind and the heal staff add MAG to the attack value and other kinds add STR; without
    // an item at equipped the earlier weapon values stay and only avoid is refreshed.
    const bool magic = item->kind == ITEM_MAGIC_FIRE || item->kind == ITEM_MAGIC_WIND ||
                       item->kind == ITEM_HEAL_STAFF;
    ApplyWeapon(*item, magic);
  }
  UpdateAvoid();
}

// The CPlayerCharacter constructor runs first, so faction and deployed are already set when the
// row is applied.
CPlayerGrits::CPlayerGrits() { ApplyRosterRow(*this, PLAYER_GRITS); }
CPlayerRia::CPlayerRia() { ApplyRosterRow(*this, PLAYER_RIA); }
CPlayerLant::CPlayerLant() { ApplyRosterRow(*this, PLAYER_LANT); }
CPlayerSiger::CPlayerSiger() { ApplyRosterRow(*this, PLAYER_SIGER); }
CPlayerEleano::CPlayerEleano() { ApplyRosterRow(*this, PLAYER_ELEANO); }
CPlayerSyou::CPlayerSyou() { ApplyRosterRow(*this, PLAYER_SYOU); }
CPlayerNiny::CPlayerNiny() { ApplyRosterRow(*this, PLAYER_NINY); }
CPlayerKazaha::CPlayerKazaha() { ApplyRosterRow(*this, PLAYER_KAZAHA); }
CPlayerEimy::CPlayerEimy() { ApplyRosterRow(*this, PLAYER_EIMY); }
CPlayerDihalt::CPlayerDihalt() { ApplyRosterRow(*this, PLAYER_DIHALT); }
CPlayerMimi::CPlayerMimi() { ApplyRosterRow(*this, PLAYER_MIMI); }
CPlayerAlno::CPlayerAlno() { ApplyRosterRow(*this, PLAYER_ALNO); }
CPlayerBell::CPlayerBell() { ApplyRosterRow(*this, PLAYER_BELL); }
CPlayerRolen::CPlayerRolen() { ApplyRosterRow(*this, PLAYER_ROLEN); }

void CreatePlayerParty() {
  // The roster is made once; a second call keeps the characters it has.
  if (!g_BattleField.players.empty()) return;
  // Units are appended in id order, so on the first build players[id] is the character with that
  // id.
  for (int32_t id = 0; id < kRosterSize; ++id) {
    CPlayerCharacter* unit = NewRosterMember(id);
    if (!InStartingParty(id)) {
      // Characters outside the starting three leave the party and are not deployed.
      unit->inParty = 0;
      unit->deployed = 0;
    }
    g_BattleField.players.push_back(unit);
  }
}

void InitPartyStats() {
  for (CPlayerCharacter* unit : g_BattleField.players) {
    if (unit == nullptr) continue;
    // Every inventory slot is emptied; items given back later go through AddItem.
    for (int32_t& slot : unit->inventory) slot = 0;
    unit->dead = 0;
    unit->acted = kActedReady;
    unit->status = kStatusFree;
    unit->spareStatus = 0;
    const int32_t id = unit->id;
    // Only these five characters get their row's starting stats back; the others keep the stats
    // they already have.
    if (id == PLAYER_GRITS || id == PLAYER_RIA || id == PLAYER_LANT || id == PLAYER_NINY ||
        id == PLAYER_MIMI) {
      if (const RosterRow* row = FindRosterRow(id)) ApplyStartingStats(*unit, *row);
    }
    // A new game starts with exactly the starting party deployed, whatever
    // a slot played before had sent out.
    const bool starting = InStartingParty(id);
    unit->deployed = starting ? 1 : 0;
    unit->inParty = starting ? 1 : 0;
  }
}
