// The slot files "save0<n>.dat": new game, load, write and the slot scan.
#pragma once

// Writes the current slot's file (the battle's suspend entry).
void WriteSlotFile();
// Opens the chosen slot's file and continues with its stored scene; a slot
// without a file starts a new game there.
void LoadSlotFile();
void StartNewGameInSlot();
// Reads the summary of all twelve slots for the slot screen.
void ScanSaveSlots();
