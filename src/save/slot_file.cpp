#include "save/slot_file.h"

// The slot file's reader and writer come with their own code.
void WriteSlotFile() {}
void LoadSlotFile() {}
void StartNewGameInSlot() {}
void ScanSaveSlots() {}
