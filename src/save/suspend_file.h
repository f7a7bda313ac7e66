// The mid-battle files "save0<n>chuukan.dat": what a battle changed since its
// stage was set up. Players, enemies, enemy items and obstacles are matched
// by position to the lists the stage set-up rebuilds; only traps are counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SaveLineReader;
struct BattleField;
struct ItemStore;

// Writes the current slot's mid-battle file on its own (temporary file, then
// rename). False, with the old file left whole, when it could not be written.
bool WriteBattleSuspendFile();
// Lays the current slot's mid-battle file over a battle just set up from
// its stage. A missing file leaves the battle as the stage set it up.
void LoadBattleSuspendFile();

// Writes the current slot's slot file and mid-battle file together: both are
// replaced, or neither is. False when either could not be written.
bool WriteSuspendSaves();

// File name of a slot's mid-battle file: "save0<n>chuukan.dat".
std::string BattleSuspendFileName(int32_t slot);
// The whole mid-battle file of a battle, CR LF line breaks.
std::string BuildBattleSuspendText(const BattleField& field, const ItemStore& store);
// Reads an open (or missing) mid-battle file over the battle's lists; every
// unit's pixel position follows its cell, every trap ends untriggered and
// hidden.
void ReadBattleSuspendFile(SaveLineReader& reader, BattleField& field, ItemStore& store);

// Both files of a suspend are written from the same characters, so each
// character's record (party and sortie flags, cell, the twelve numbers,
// acted) reads the same in both. Gives the first character, by list
// position, for which the mid-battle file holds a number that differs from
// the slot file's: the mid-battle file is then left from another suspend.
// -1 when they agree; a line or number that either file lacks decides
// nothing, so a short file and a missing slot file agree.
int32_t CharacterWhereSuspendFilesDisagree(SaveLineReader& slotFile, SaveLineReader& battleFile,
                                           size_t playerCount);

// Runs in WriteSuspendSaves after both new files are complete on disk and
// before either replaces the old one (null: nothing). A test can stop the
// program there.
extern void (*SuspendSavesBeforeCommit)();
