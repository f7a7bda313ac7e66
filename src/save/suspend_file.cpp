#include "save/suspend_file.h"

// The mid-battle file's reader and writer come with their own code.
void WriteBattleSuspendFile() {}
void LoadBattleSuspendFile() {}
// Nothing is written until the writers exist.
bool WriteSuspendSaves() { return false; }
