// The slot files "save0<n>.dat": new game, load, write and the slot scan.
// A slot file holds one game: chapter progress, the scene to resume, the
// fourteen player characters, the party's items and the inventories.
#pragma once

#include <cstdint>
#include <string>

class SaveLineReader;

// Writes the current slot's file on its own (temporary file, then rename).
// False, with the old file left whole, when it could not be written.
bool WriteSlotFile();
// Opens the chosen slot's file and continues with its stored scene; a slot
// without a file starts a new game there. Runs once per confirmed slot.
void LoadSlotFile();
void StartNewGameInSlot();
// Reads the summary of all twelve slots for the slot screen.
void ScanSaveSlots();

// File names of a slot: "save0<n>.dat" (slot 10 is save010.dat).
std::string SlotFileName(int32_t slot);

// The whole slot file of the live game, CR LF line breaks.
std::string BuildSlotFileText();
// Reads an open slot file into the live game: slot flag, chapter, scene,
// players, party items and inventories (item lists rebuilt from the file).
// The stored scene is not acted on here.
void ReadSlotFile(SaveLineReader& reader);
